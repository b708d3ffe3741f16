#pragma once

#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/IOperation.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/ScheduleTypeEnum.h"

namespace Json {
class Value;
}

namespace libkestrel {
struct StringIndent;
}

namespace aps {

class CandidateResource;
class CandidateResources;
class CleanupSchedule;
class Operation;
class ProcessSchedule;
class Resource;
class SetupSchedule;
class TimeBlock4FixedDur;
class WorkSchedule;

// One placement, or one candidate placement, of one operation: the chosen
// combination of a main candidate with its tool candidates, and up to three
// work pieces (setup, process, cleanup) that carry the time. The placement
// itself keeps no time of its own once initialised: its begin, end, duration
// and time block are read from its pieces, so that the engine can size and
// move the pieces independently (a switch-over changes only a setup or a
// cleanup piece).
//
// The resources of a placement are recorded twice on purpose: each piece
// records the resources that take its kind (a resource's "subTaskTypes"),
// and the placement records every resource of its combination; plans enter
// the pieces, while the placement answers which resources it stands on.
//
// A placement can carry new switch pieces into neighbouring placements on a
// shared resource (`carried_*`): committing swaps them in for the
// neighbours' current ones (which those neighbours keep as `replaced_*`),
// rolling back swaps the neighbours' previous pieces back. The swap of one
// piece touches every plan of the owner that takes its kind, or none of
// them: a swap that cannot take the current piece out of some plan undoes
// the plans it had already changed, so plans and owner never disagree.
//
// Always owned by a shared pointer (pooled, TBQ_SharedNew); the operations
// that hand the placement or its pieces a link back to it raise
// boost::bad_weak_ptr otherwise.
class OperationSchedule : public Schedule {
 public:
  typedef boost::shared_ptr<CandidateResource> Candidate;

  // Every member empty, zero or false.
  explicit OperationSchedule(Operation* op);
  // With that combination; it, its main candidate and that candidate's
  // resource must exist. The buffers are copied from that resource.
  OperationSchedule(Operation* op, const boost::shared_ptr<CandidateResources>& candidates);
  // With a pooled combination of `main` and `tools`.
  OperationSchedule(Operation& op, Candidate main, std::vector<Candidate> tools);
  ~OperationSchedule() override;

  // ---- Schedule ------------------------------------------------------------

  // Setup piece's begin, else process piece's, else cleanup piece's; with no
  // piece at all an assertion ("false").
  const boost::posix_time::ptime& beginTime() const override;
  // Cleanup piece's end, else process piece's, else setup piece's.
  const boost::posix_time::ptime& endTime() const override;
  // First bounded earliest begin of setup, process, cleanup; 1991-01-01
  // when none is bounded.
  boost::posix_time::ptime getEarlistBeginTime() const override;
  // First bounded latest end of cleanup, process, setup; 9999-01-01 when
  // none is bounded.
  boost::posix_time::ptime getLatestEndTime() const override;
  // Always not-a-date-time.
  boost::posix_time::ptime getEarlistEndTime() const override;
  boost::posix_time::ptime getLatestBeginTime() const override;
  // Each piece whose kind `resource` takes, then this placement's own set
  // (which throws std::runtime_error when `resource` is already there).
  void assign2Resource(Resource* resource) override;
  // The same walk taking the resource out; logs when it is absent.
  void removeResource(Resource* resource) override;
  // The property calculator creates and sizes the pieces, the operation gets
  // this placement, the owner link points here, the own time block goes.
  void init() override;
  ScheduleTypeEnum::Type type() const override { return ScheduleTypeEnum::operationSchedule; }
  // Not supported (assertion "false"); use clonePtr.
  boost::shared_ptr<Schedule> clone() const override;
  // Sum of the pieces' durations.
  boost::posix_time::time_duration getDur() const override;
  // The placement record.
  Json::Value dump() const override;
  // "\n" then the indented text dump with an empty indentation.
  std::string dumpAsRaw() const override;
  void dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const override;
  // A new block made of the pieces' blocks (setup, process, cleanup); empty
  // with no piece.
  boost::shared_ptr<TimeBlock4FixedDur> getTimeBlock() const override;
  // Union of the pieces' resources (not this placement's own set).
  std::set<Resource*> getAssignedResources() const override;
  bool hasAssignedResources() const override;
  // The process piece's quantity, rounded (and the process piece resized to
  // the main candidate's duration for it) when the operation's
  // minimum-duration rule splits by shift: at least one unit (or all it has,
  // when less) for a piece with work, and for a piece cut from an operation
  // never more than that operation still has to place. Needs the process
  // piece.
  double getQuantity() const override;
  // The pieces that exist, in the order setup, process, cleanup.
  std::vector<WorkSchedule*> getWorkSchedules() const override;

  // ---- identity ------------------------------------------------------------

  // This placement through its shared-ownership record (boost::bad_weak_ptr
  // when none).
  boost::shared_ptr<OperationSchedule> getShared();
  boost::shared_ptr<const OperationSchedule> getShared() const;
  // Sets the operation, the owner link to itself and, on every piece, the
  // owner link and the operation. Hides Schedule::setOperation.
  void setOperation(Operation* op);

  // ---- pieces --------------------------------------------------------------

  // 3 process, 4 setup, 5 cleanup; null for another type or an absent piece.
  WorkSchedule* getSchedule(ScheduleTypeEnum::Type type) const;
  // Create a pooled piece of that duration (one must not exist yet), store
  // and link it. Setup and cleanup take their static duration from the
  // property calculator.
  SetupSchedule* setupSchedule(const boost::posix_time::time_duration& dur);
  ProcessSchedule* processSchedule(const boost::posix_time::time_duration& dur);
  CleanupSchedule* cleanupSchedule(const boost::posix_time::time_duration& dur);
  // Adopt an existing piece in place of the current one of its kind (sharing
  // its ownership when it has one, otherwise owning it with `delete`), link
  // it and return it.
  SetupSchedule* setupSchedule(SetupSchedule* piece);
  CleanupSchedule* cleanupSchedule(CleanupSchedule* piece);
  // Adopt a process piece the same way, without linking it.
  void processSchedule(ProcessSchedule* piece);
  // Store `piece` in the slot of its type (setup and cleanup keep the
  // previous piece as replaced), then link it to this placement. Another
  // type is linked but stored nowhere.
  void setSchedule(Schedule* piece);
  // Empty every slot holding `piece`.
  void removeSchedule(Schedule* piece);

  // ---- durations -----------------------------------------------------------

  // Static durations of adopted setup and cleanup pieces from the property
  // calculator; the setup piece's dynamic duration becomes its slots' total.
  void initDur();

  // ---- resources -----------------------------------------------------------

  // The combination (may be empty for a placement built from an operation
  // alone until processCandidateResource).
  const boost::shared_ptr<CandidateResources>& getCandidateResources() const { return candidate_resources_; }
  void setCandidateResources(const boost::shared_ptr<CandidateResources>& candidates) {
    candidate_resources_ = candidates;
  }
  // The combination's main candidate (possibly empty) and tools; the
  // combination must exist.
  const Candidate& mainResource() const;
  const std::vector<Candidate>& toolResources() const;
  // assign2Resource / removeResource with every candidate's resource, main
  // first.
  void selectResources();
  void unselectResources();
  // The main resource takes `type`, or else a tool resource that is no dummy.
  bool supportSubTask(ScheduleTypeEnum::Type type) const;
  // Rebuilds the combination of a fixed placement from the resources its
  // pieces stand on.
  void processCandidateResource();

  // The buffers of the combination's main resource, as a placement built on
  // the combination has them; nothing without a main resource.
  void takeBuffersOfMain();
  const boost::posix_time::time_duration& getBufferBefore() const { return buffer_before_; }
  const boost::posix_time::time_duration& getBufferAfter() const { return buffer_after_; }

  bool isPlaceholder() const { return placeholder_; }
  void setPlaceholder(bool placeholder) { placeholder_ = placeholder; }

  // ---- routing windows -----------------------------------------------------

  // The placements of the routing neighbours, one entry per neighbour that
  // is a sub-operation and one per split child of any other; a neighbour
  // without placement gives a null entry, which every user skips.
  std::vector<Schedule*> getPrev4Routing() const override;
  std::vector<Schedule*> getNext4Routing() const override;
  // The first placed neighbour of the same plan unit, or null.
  OperationSchedule* getPrevSchedule4Routing() const;
  OperationSchedule* getNextSchedule4Routing() const;
  // The main candidate's own link rule wins over the operation's, because
  // the link may depend on the resource. The argument is not consulted.
  IOperation::ConnTypeEnum::Type getConnType(const Candidate& ignored = Candidate()) const;
  boost::posix_time::time_duration getMinDurWithPrev() const;
  // Bounds that the neighbours' placements put on this one: the later of
  // `t` and what the predecessors allow, and the earlier of `t` and what the
  // successors allow. The latest start is never bounded.
  boost::posix_time::ptime getEarliestStart(const boost::posix_time::ptime& t) const;
  boost::posix_time::ptime getEarliestEnd(const boost::posix_time::ptime& t) const;
  boost::posix_time::ptime getLatestEnd(const boost::posix_time::ptime& t, bool withOperationBound) const;
  boost::posix_time::ptime getLatestStart(const boost::posix_time::ptime& t) const;
  // Whether this placement leaves too little time before a successor that
  // is already on the plan (frozen work, or a successor placed first): the
  // process piece must keep the link type and the gap to the successor's
  // process piece. Forward search never looks at successors, so this is how
  // a placement that would break the routing is told apart.
  bool breaksPlacedSuccessor() const;
  // Whether this placement begins (or, for a start-and-end link, ends) too
  // early for a predecessor piece already on the plan: frozen work, or work
  // that stays placed while a backward search places its successors.
  // Backward search never looks at predecessors, so this is how a placement
  // that would break the routing is told apart.
  bool breaksPlacedPredecessor() const;
  // Writes those bounds into the process piece before a placement.
  void updateForwardProperties();
  void updateBackwardProperties();

  // ---- copy ----------------------------------------------------------------

  // A pooled copy with its own copies of the pieces, which record no
  // resource; this placement is left unchanged.
  boost::shared_ptr<OperationSchedule> clonePtr() const;

  // ---- commit and rollback -----------------------------------

  // Sizes the quantity by the minimum-duration rule, lets the operation
  // assign this placement, and counts the process piece on its counters.
  // A placement committed again as its last commit left it (the process
  // piece on the same time, the operation still at the quantity that commit
  // gave it) carries that quantity and duration as they are: they were
  // sized for that time already, and sizing them again would take the share
  // a piece holds of its duration once more, so each undo that puts a piece
  // back would shrink or swell its work.
  // A main resource's plan without room for it logs the refusal and keeps
  // the rest (several heads of one main resource work at once); a tool's
  // plan without room logs it and the placement leaves every plan, keeping
  // its times and holding no resource (CandidateResources::setAssigned).
  void setAssigned();
  // Whether the placement stands as its last commit of an operation with a
  // minimum piece length left it: the operation then holds the piece's
  // units, already sized for its time.
  bool standsAsCommitted() const;
  // Uncounts, takes the placement out of the plans (the operation keeps it
  // as its previous placement), optionally detaches it from the operation,
  // and restores the neighbours' switch pieces it carried.
  void setUnAssigned(bool clearOperationSchedule);
  // Puts `piece` into the plans of its owner's resources that take its kind,
  // in place of the owner's current piece of that kind, and into the owner.
  // All plans or none: when one plan does not hold the current piece, every
  // plan already swapped is swapped back and the owner keeps its piece.
  // Returns whether the swap happened.
  static bool replaceSchedule(boost::shared_ptr<Schedule> piece);
  // Puts the replaced setup (4) or cleanup (5) piece back and forgets it;
  // any other type does nothing.
  void recoverySwitch(ScheduleTypeEnum::Type type);

  // Switch pieces of neighbouring placements this placement brings along.
  const boost::shared_ptr<Schedule>& getCarriedCleanup() const { return switchPiece(&SwitchPieces::carriedCleanup); }
  const boost::shared_ptr<Schedule>& getCarriedSetup() const { return switchPiece(&SwitchPieces::carriedSetup); }
  void setCarriedCleanup(const boost::shared_ptr<Schedule>& piece) {
    setSwitchPiece(&SwitchPieces::carriedCleanup, piece);
  }
  void setCarriedSetup(const boost::shared_ptr<Schedule>& piece) { setSwitchPiece(&SwitchPieces::carriedSetup, piece); }
  // The pieces this placement held before setSchedule replaced them.
  const boost::shared_ptr<Schedule>& getReplacedCleanup() const {
    return switchPiece(&SwitchPieces::replacedCleanup);
  }
  const boost::shared_ptr<Schedule>& getReplacedSetup() const { return switchPiece(&SwitchPieces::replacedSetup); }

 private:
  // Keeps and puts back the members below.
  friend class PlanSnapshot;

  // Carried and replaced switch pieces. Most placements never take part in
  // a switch, so the four pointers live out of line and only once a piece
  // is set; once made, the record stays until the placement goes.
  struct SwitchPieces {
    boost::shared_ptr<Schedule> carriedCleanup;
    boost::shared_ptr<Schedule> carriedSetup;
    boost::shared_ptr<Schedule> replacedCleanup;
    boost::shared_ptr<Schedule> replacedSetup;
  };
  typedef boost::shared_ptr<Schedule> SwitchPieces::*SwitchPieceMember;

  const boost::shared_ptr<Schedule>& switchPiece(SwitchPieceMember which) const;
  void setSwitchPiece(SwitchPieceMember which, const boost::shared_ptr<Schedule>& piece);

  // Owner link and operation of a piece.
  void link(Schedule* piece);
  // Shared pointer to `piece`: its own when it has one, else a new owning one.
  template <class T>
  static boost::shared_ptr<T> adopt(T* piece);

  // What the last commit of an operation with a minimum piece length made
  // of this placement: the quantity it gave the operation and the process
  // piece's time then. Only such operations are sized at commit, so the
  // record lives out of line and only once one is.
  struct CommittedWork {
    double quantity = 0.0;
    boost::posix_time::ptime begin, end;
    boost::posix_time::time_duration covered;
  };

  boost::shared_ptr<CandidateResources> candidate_resources_;
  boost::shared_ptr<SetupSchedule> setup_schedule_;
  boost::shared_ptr<ProcessSchedule> process_schedule_;
  boost::shared_ptr<CleanupSchedule> cleanup_schedule_;
  boost::posix_time::time_duration buffer_before_;
  boost::posix_time::time_duration buffer_after_;
  bool placeholder_ = false;
  std::unique_ptr<SwitchPieces> switches_;
  std::unique_ptr<CommittedWork> committed_;
};

}  // namespace aps
