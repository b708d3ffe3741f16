#pragma once

#include <cstdint>
#include <iosfwd>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <json/value.h>

#include "kernel/obj/Operation.h"
#include "kernel/obj/FailedReasonIndex.h"
#include "kernel/obj/PeekableWeakPtr.h"
#include "kernel/utility/DeepCopyPtr.h"

namespace aps {

class OperationImpl;

// The concrete run-time operation that solvers, assign helpers and modules
// move around while a plan is built. The static questions are answered by
// its static record, shared with its split children and its copies; on top
// of the record it keeps the run state of one planning pass: routing links,
// the current and the earlier placement, split children, candidates sorted
// into main and tool lists, status, failure reasons, capacity counters, tags
// and the current time window.
//
// What it owns and what it only points at is deliberate: the record, the
// schedules, the children, the candidate objects, the counters vector and
// the routing vectors are owned (the last three may be shared with children,
// copies or other holders); routing neighbours, plan unit, parent and
// customer orders belong to the scheduling context and are referred to by
// raw or weak pointers, so an operation never keeps its neighbours alive.
//
// No lock is taken: an operation is changed by one thread at a time, and
// parallel what-if passes work on copies. Breaking a precondition (a missing
// record, plan unit or parent where one is needed) is a programming error
// reported through the kernel's assertion handler.
class OperationWrapper : public Operation {
 public:
  typedef boost::shared_ptr<CandidateResource> Candidate;
  typedef boost::shared_ptr<std::vector<Operation*>> Neighbours;

  OperationWrapper();
  explicit OperationWrapper(const std::string& id);
  // The start of a what-if copy (see clone): what the copy shares with
  // `source` and its own routing lists, but neither the candidate lists nor
  // the placements, which clone gives the copy anew. Copies are made from
  // one source on several threads at once, and a member copied only to be
  // replaced would change a count of the source's on each of them.
  struct CopyForClone {};
  OperationWrapper(const OperationWrapper& source, CopyForClone);
  ~OperationWrapper() override;

  // ---- IOperation: answered from the record ------------------------------

  const std::string& getId() const override { return id_; }
  const std::string& getOperationType() const override;
  const std::string& getPartCapacityType() const override;
  const std::string& getCode() const override;
  int getPriority() const override;
  void setPriority(int priority) override;
  boost::shared_ptr<boost::posix_time::time_duration> getSetupDur() const override;
  boost::shared_ptr<boost::posix_time::time_duration> getProcessDur() const override;
  const boost::posix_time::time_duration& getMaxProcessDur() const override;
  boost::shared_ptr<boost::posix_time::time_duration> getCleanupDur() const override;
  double getQuantity() const override { return quantity_; }
  const std::list<Candidate>& getToolCandidateResources() const override { return candidates_->tool; }
  const std::list<Candidate>& getMainCandidateResources() const override { return candidates_->main; }
  const std::vector<Candidate>& getAllCandidateResources() const override { return candidates_->all; }
  // The plan unit's work order; the plan unit must exist.
  boost::shared_ptr<WorkOrder> getWorkOrder() const override;
  boost::shared_ptr<PlanUnit> getPlanUnit() const override { return plan_unit_.lock(); }
  WorkOrder* peekWorkOrder() const override;
  PlanUnit* peekPlanUnit() const override { return plan_unit_.peek(); }
  // The record's, or the extra earliest start when that is later.
  boost::posix_time::ptime getOriginalEarliestStart() const override;
  boost::posix_time::ptime getOriginalLatestEnd() const override;
  const std::vector<boost::shared_ptr<OutputProduct>>& getOutputItems() const override;
  const std::vector<boost::shared_ptr<InputProduct>>& getInputItems() const override;
  boost::shared_ptr<Product> getWorkOrderProduct() const override;
  // A candidate's own "connType" / "minTimeConstraint" wins over the
  // record's: the link to the predecessor may depend on the resource.
  ConnTypeEnum::Type getConnType(const CandidateResource* candidate) const override;
  boost::posix_time::time_duration getMinDurWithPrev(const CandidateResource* candidate) const override;
  void resetMinDurWithPrev() override;
  const boost::posix_time::time_duration& getMaxDurWithPrev() const override;
  // Rebuilds the main and tool lists from the candidate vector: candidates
  // without a resource or disabled take part in neither.
  void refresh() override;
  // Leaves out every candidate on a resource `resourceIds` names (a kind the
  // planner keeps no timeline for): from the record, of which clones take
  // their candidates, and from this operation's own lists. Answers what the
  // record left out, empty when an operation sharing the record did first.
  std::vector<Candidate> leaveOutCandidatesOn(const std::set<std::string>& resourceIds);
  boost::shared_ptr<utility::MinDurInfo> getMinProcessDur() const override;
  // The operation's own tags (a copy of the record's, extended by addTag).
  const std::set<std::string>& getTags() const override;
  const std::vector<Spec*>& getSpecs() const override;
  boost::shared_ptr<std::string> getGroup() const override;

  // ---- Operation -----------------------------------------------------------

  // A placed piece of frozen work keeps its quantity unless a permit covers
  // it (FrozenWorkViolation, FrozenWorkGuard.h).
  void setQuantity(double quantity) override;

  // Routing links. Adding one neighbour keeps the list free of two entries
  // with one key string; a missing list is created (pooled) on first use.
  void setPrev4Routing(Operation* operation) override;
  void setPrev4Routings(const Neighbours& prevs) override { prev4routing_ = prevs; }
  const Neighbours& getPrev4Routing() const override { return prev4routing_; }
  void setNext4Routing(Operation* operation) override;
  void setNext4Routings(const Neighbours& nexts) override { next4routing_ = nexts; }
  const Neighbours& getNext4Routing() const override { return next4routing_; }

  const boost::shared_ptr<OperationSchedule>& getSchedule() const override { return schedule_; }
  bool isAllAssigned() const override;
  // Stores (or, empty, clears) the placement. Only sub-operations are
  // expected to carry one; for another operation an ERROR is logged and the
  // placement is stored all the same.
  void setSchedule(boost::shared_ptr<OperationSchedule> schedule) override;

  void clearFailedReason() override;
  Json::Value getFailedReason() const override { return failed_reason_.valueOrEmpty(); }
  void setFailedReason(const Json::Value& reasons) override;
  // Adds the reason unless an equal one is held already.
  void appendFailedReason(const Json::Value& reason) override;
  // In place, through the index beside the held reasons: one serialisation
  // per reason of `more` once the index is built.
  void appendFailedReasons(const Json::Value& more) override;
  bool getPreOrNextUnScheduled() const override { return pre_or_next_unscheduled_; }
  void setPreOrNextUnScheduled(bool unscheduled) override { pre_or_next_unscheduled_ = unscheduled; }

  // Candidates on that resource / on those resources (by id, in the set's
  // order), each in vector order.
  std::vector<Candidate> getCandidateResources(const Resource* resource) const override;
  std::vector<Candidate> getCandidateResources(std::set<std::string> resourceIds) const override;

  boost::posix_time::ptime getEarliestStart() const override { return earliest_start_; }
  void setEarliestStart(const boost::posix_time::ptime& time) override { earliest_start_ = time; }
  boost::posix_time::ptime getLatestEnd() const override { return latest_end_; }
  void setLatestEnd(const boost::posix_time::ptime& time) override { latest_end_ = time; }
  const boost::shared_ptr<LastScheduleInfo>& getLastScheduledInfo() const override;
  void setLastScheduledInfo(const boost::shared_ptr<LastScheduleInfo>& info) override;
  const boost::shared_ptr<OperationSchedule>& getOrignalSchedule() const override;
  void setOrignalSchedule(boost::shared_ptr<OperationSchedule> schedule) override;
  // "anywhere" until binding says otherwise.
  TheWayToGetTimeBlockEnum::Type getTheWayToGetTimeBlock() const override {
    return static_cast<TheWayToGetTimeBlockEnum::Type>(the_way_to_get_time_block_);
  }
  // The units one batch takes on `resource`: 1 when no candidate is on it;
  // otherwise the candidate's rule for that kind of piece (process, setup or
  // cleanup; any other kind throws std::runtime_error), where a resource of
  // `schedule` listed in "unitBatchSizeWithResource" wins over
  // "unitBatchSize".
  int getUnitBatchSize(ScheduleTypeEnum::Type type, const Resource* resource,
                       boost::shared_ptr<OperationSchedule> schedule) const override;

  void updateTimeBound(const boost::posix_time::ptime& earliestStart,
                       const boost::posix_time::ptime& latestEnd) override;
  void updateEarliestStart(const boost::posix_time::ptime& time) override;
  void updateLatestEnd(const boost::posix_time::ptime& time) override;
  // Built through `writeRecords`, so the tree and the streamed text have
  // the same content.
  Json::Value dump(bool withSchedules, const Operation* caller) const override;
  void dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const override;
  void writeOwnRecord(JsonSink& out, bool withSchedules, const Operation* caller,
                      const RecordOverrides& overrides) const override;
  // The own record, then a root's children, each with "parentId".
  void writeRecords(JsonSink& out, bool withSchedules, const Operation* caller) const override;

  bool hasTag(const std::string& tag) const override { return seldom_ && seldom_->tags.count(tag) != 0; }
  void addTag(const std::string& tag) override { seldom().tags.insert(tag); }
  unsigned long getIndex() const override { return index_; }
  void setIndex(unsigned long index) override { index_ = index; }
  unsigned long getAssignedIndex() const override { return assigned_index_; }
  void setAssignedIndex(unsigned long index) override { assigned_index_ = index; }

  // Commits a placement: swaps the switch pieces it carries into their
  // owners, keeps it as the current placement, points it back here and
  // enters it into its resources' plans. The placement must be owned by a
  // shared pointer and have its candidate resources.
  void assign(OperationSchedule* schedule) override;

  boost::shared_ptr<Operation> split(double quantity) override;
  boost::shared_ptr<Operation> splitWithEffective(double quantity) override;
  bool updateSplit(const boost::shared_ptr<Operation>& child) override;
  void addSplitOperation(const boost::shared_ptr<Operation>& child, bool relink) override;
  // A root: its quantity less that of its effective children, never below
  // 0, and 0 once children are cut and less than the result's two decimals
  // can write is left. A sub-operation: its root's (the parent must be
  // alive).
  double getLeftQuantity() const override;
  void retrieveOperation(Operation* child, bool unlink) override;
  void retrieve(bool unlink) override;
  void makeTheSplitEffective(bool relink) override;
  const std::vector<boost::shared_ptr<Operation>>& getSplittedOperations() const override {
    return splitted_operations_;
  }
  const std::vector<boost::shared_ptr<Operation>>& getCancelledOperations() const override;
  void addCancelledOperation(boost::shared_ptr<Operation> operation) override;
  const boost::shared_ptr<std::string>& getParentOperation() const override { return parent_id_; }
  // A sub-operation's parent (empty when gone); a root answers itself and
  // must then be owned by a shared pointer.
  boost::shared_ptr<Operation> getParentOperationPtr() const override;
  // The plan unit must exist.
  const std::string& getPlanUnitId() const;
  Type getType() const override { return static_cast<Type>(type_); }
  void setSplittedOperations(const std::vector<boost::shared_ptr<Operation>>& children, bool relink) override;
  // A root: puts its effective child `child` right after its child `anchor`
  // in the list of children, so that `child` takes the share of the
  // quantity that follows `anchor`'s. Indices, ids and links stay.
  void moveSplitOperationAfter(const Operation* child, const Operation* anchor);
  // A root: links its effective child `child` anew by the share of the
  // quantity it holds in the list now. The piece leaves the lists of the
  // neighbours' pieces it was linked to and links both ways to those whose
  // share overlaps its own.
  void relinkSplitOperation(Operation* child);
  bool canSplit() const override { return type_ == ORIGINAL_OPERATION; }
  boost::shared_ptr<Operation> clone(const std::map<std::string, boost::shared_ptr<Solution>>& solutions,
                                     bool withSchedule) const override;
  void setPlanUnit(boost::shared_ptr<PlanUnit> planUnit) override { plan_unit_ = planUnit; }
  // Whether the operation was read from the input (not made by splitting).
  bool isOriginalOperation() const override { return is_original_; }
  // Of this operation's first customer order and those of the last
  // operations reachable over its successors, the one due first.
  boost::shared_ptr<CustomerOrder> getTopCustomerOrder() const override;
  // Of this operation's work order and those of the last operations
  // reachable over its successors, the one due last.
  boost::shared_ptr<WorkOrder> getTopWorkOrder() const override;

  // Link `target`, a piece of the operation whose neighbour list `links` is,
  // to the pieces of those neighbours whose share of the routing quantity
  // overlaps the piece's share (`offset` is the quantity that lies before
  // the piece). With `linkBack` the neighbours' pieces link back to
  // `target`; with `samePlanUnitOnly` neighbours of another plan unit are
  // passed over. Only `target` and the neighbours' pieces change.
  void bindPrevRelation(Operation* target, const Neighbours& links, double offset, bool linkBack,
                        bool samePlanUnitOnly) const override;
  void bindNextRelation(Operation* target, const Neighbours& links, double offset, bool linkBack,
                        bool samePlanUnitOnly) const override;

  // Replaces, slot by slot, each candidate whose resource id a candidate of
  // `candidates` has (the replacement stands for the same
  // operation-on-resource record), then refreshes the lists.
  void updateCandidateResources(const std::vector<Candidate>& candidates) override;
  std::vector<Candidate>& getCandidateResource() override;
  void setCandidateResource(const std::vector<Candidate>& candidates) override;
  StatusEnum::Type getStatus() const override { return static_cast<StatusEnum::Type>(status_); }
  void setStatus(StatusEnum::Type status) override { status_ = static_cast<std::uint8_t>(status); }
  bool getOutputStatus() const override { return output_status_; }
  void setOutputStatus(bool output) override { output_status_ = output; }
  // Kept sorted by due date, earliest first.
  void addCustomerOrder(const boost::shared_ptr<CustomerOrder>& order) override;
  // An order that no longer exists gives an empty entry.
  std::vector<boost::shared_ptr<CustomerOrder>> getCustomerOrders() const override;
  // The work order's due date, or the first customer order's when earlier.
  boost::posix_time::ptime getEarlistDueDate() const override;
  std::unordered_set<utility::TimeSlot::Tag> getBreakLimitTags() const override;
  void setBreakLimitTags(const std::unordered_set<utility::TimeSlot::Tag>& tags) override;
  // An additional lower bound on the original earliest start; empty clears.
  void setExtraEarlistStart(const boost::shared_ptr<boost::posix_time::ptime>& time) override;
  // Empty when none is set; a caller that changes it for a while gives it back with the setter.
  const boost::shared_ptr<boost::posix_time::ptime>& getExtraEarlistStart() const;
  // Every predecessor is in `assigned` or fully placed (true without a
  // predecessor list).
  bool isPrevAssigned(const std::set<const Operation*>& assigned) const override;
  // Something is left to place and every predecessor is placed.
  bool needSchedule() const override;
  void clearSplittedOperations() override;

  const std::vector<boost::shared_ptr<kernel::ICounter>>& getCounters() const override;
  // A new shared vector, which the effective children share too; children
  // placed already are counted on it at once.
  void setCounters(const std::vector<boost::shared_ptr<kernel::ICounter>>& counters) override;
  const bool& getRoundEarliestBegin() const override { return round_earliest_begin_; }
  Operation* splitSubOperation(double quantity) override;
  // The counters whose effective period overlaps [begin, end] are asked (or
  // told) about the one-slot block from begin to end with the current
  // placement. The counters vector is expected to ascend by effective end.
  boost::shared_ptr<kernel::ICounter> getFirstIllegalCounter(const boost::posix_time::ptime& begin,
                                                             const boost::posix_time::ptime& end) const override;
  void increaseCounter(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) override;
  void decreaseCounter(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) override;
  // A locked operation may be placed into frozen calendar slots; callers
  // re-run this after a status change.
  void updateBreakLimitTags() override;
  // A root: the quantity of its effective children; a sub-operation: 0.
  double getSplittedQuantity() const override;
  std::pair<boost::posix_time::ptime, boost::posix_time::ptime> getNextEarliest(
      const Operation* next, CandidateResources* nextCandidates) const override;
  boost::posix_time::time_duration getGap(const Operation* next, CandidateResources* nextCandidates,
                                          bool transportOnly) const override;
  std::pair<boost::posix_time::ptime, boost::posix_time::ptime> getPrevLatest(
      const Operation* prev, CandidateResources* candidates) const override;
  boost::shared_ptr<OperationAssignStrategy> getAssignStrategy() const override;
  void setAssignStrategy(boost::shared_ptr<OperationAssignStrategy> strategy) override;

  // Reads one operation of the operation input file: the static record's
  // keys, then "lastScheduled", "parentId", "status" (default "unplanned")
  // and "theWayToGetTimeBlock" (default "anywhere"). The record's routing
  // ids become placeholder operations carrying only the id, which the data
  // loader replaces. A root owned by a shared pointer joins its plan unit.
  void setBind(objweave::Binder* binder, bool mode);
  // The loader has swapped in the real neighbours; the placeholders go.
  void releaseRoutingPlaceholders();

  // ---- routing of split pieces ----------------------------------------------

  // Gives a sub-operation its own routing lists, linked (one way) to the
  // pieces of its parent's neighbours that overlap the share it would take
  // after the parent's effective children. On an original operation it
  // logs an ERROR and changes nothing.
  void setNeighbors();

  // "SSEE" when any main candidate of `operation` says so, otherwise the
  // operation's own connection type. Asks nothing of this object.
  static ConnTypeEnum::Type getMainCandidateResConn(const Operation* operation);

  // One side of an original operation's window from the placed pieces of
  // its neighbours, never widening it past its own bound or `time`.
  void processPre(const boost::posix_time::ptime& time);
  void processNext(const boost::posix_time::ptime& time);

 protected:
  // setBind for a kind whose record is not made for a work order of its
  // own (OperationImpl::setBindWithoutWorkOrder).
  void setBindWithoutWorkOrder(objweave::Binder* binder, bool mode);

  // The record answers the static questions; a missing one is a
  // programming error.
  const OperationImpl& record() const;
  OperationImpl& record();
  // Another operation's record, for kinds that stand in for other
  // operations and answer the static questions with their record.
  static const boost::shared_ptr<OperationImpl>& sharedRecordOf(const OperationWrapper& operation) {
    return operation.impl_;
  }

  // Every member below is listed in the CopyForClone constructor
  // (OperationWrapperClone.cpp) too: one added here and not there starts
  // each what-if copy at its default instead of the source's value.
  //
  // The flags and small enumerations sit together, a byte each, in one
  // word: an operation is held twice per placed piece, and padding between
  // them added up.
  std::uint8_t type_ = ORIGINAL_OPERATION;
  std::uint8_t status_ = StatusEnum::unplanned;
  std::uint8_t the_way_to_get_time_block_ = TheWayToGetTimeBlockEnum::anywhere;
  bool is_original_ = true;
  bool output_status_ = true;
  bool pre_or_next_unscheduled_ = true;
  bool round_earliest_begin_ = false;
  unsigned long index_ = 0;
  unsigned long assigned_index_ = 0;
  double quantity_ = 0;
  std::string id_;
  boost::shared_ptr<OperationImpl> impl_;
  // Only copies made for a what-if pass keep the placement they were made
  // from; null otherwise.
  DeepCopyPtr<boost::shared_ptr<OperationSchedule>> orignal_schedule_;
  boost::shared_ptr<OperationSchedule> schedule_;
  // Peekable: the operation sort reads the work order through it for every
  // comparison.
  PeekableWeakPtr<PlanUnit> plan_unit_;
  boost::weak_ptr<Operation> parent_operation_;
  boost::shared_ptr<std::string> parent_id_;
  Neighbours prev4routing_;
  Neighbours next4routing_;
  // An operation's candidates with the main and tool lists drawn from them.
  // Pieces cut from an operation share their source's lists until either
  // side changes them: the placement search cuts a piece per alternate, and
  // a copy of the lists per piece would cost the square of the alternates.
  struct CandidateLists {
    std::vector<Candidate> all;
    std::list<Candidate> main;
    std::list<Candidate> tool;
    // The main and tool lists were drawn from `all` as it stands.
    bool drawn = false;
    // Where each resource's first candidate stands in `all`, drawn with the
    // lists for long lists only: batch sizes are asked per candidate, and a
    // scan each time would cost the square of the alternates.
    // Null for short lists.
    DeepCopyPtr<std::unordered_map<std::string, std::size_t>> firstOnResource;
  };
  // Never null.
  boost::shared_ptr<CandidateLists> candidates_;
  // The lists a new operation starts with, shared by all until one of them
  // changes its own: binding and cutting replace them at once, so a fresh
  // pair of lists per operation was made only to be freed.
  static const boost::shared_ptr<CandidateLists>& noCandidates();
  // Takes the lists of the operation this one is cut from.
  void shareCandidatesOf(const OperationWrapper& source);
  // Gives the piece `child` fresh routing lists, linked to the pieces of
  // this operation's neighbours that overlap its share (`offset` units lie
  // before it).
  void linkPiece(OperationWrapper* child, double offset) const;
  // The lists, made this operation's own first if they are shared.
  CandidateLists& ownCandidates();
  // Takes `all` as the candidates and draws the main and tool lists.
  void setCandidates(std::vector<Candidate> all);
  std::vector<boost::shared_ptr<Operation>> splitted_operations_;
  boost::posix_time::ptime earliest_start_;
  boost::posix_time::ptime latest_end_;
  // Null until a reason (or an explicit value) is stored: most operations
  // are placed at the first try, and a held value costs every operation and
  // every placed piece a JSON value. Read through valueOrEmpty(), a null
  // value when none is held.
  DeepCopyPtr<Json::Value> failed_reason_;
  // Kept in step with failed_reason_ by every member that changes it.
  FailedReasonIndex failed_reason_index_;
  boost::shared_ptr<std::vector<boost::shared_ptr<kernel::ICounter>>> counters_;
  // What most operations never carry, held apart so that the ones without
  // it pay one pointer: an operation and its placed piece are both alive for
  // the whole run, and these members were a third of each.
  struct Seldom {
    std::unordered_set<utility::TimeSlot::Tag> breakLimitTags;
    std::set<std::string> tags;
    std::vector<boost::weak_ptr<CustomerOrder>> customerOrders;
    std::vector<boost::shared_ptr<Operation>> cancelledOperations;
    boost::shared_ptr<LastScheduleInfo> lastScheduledInfo;
    boost::shared_ptr<boost::posix_time::ptime> extraEarliestStart;
    boost::shared_ptr<OperationAssignStrategy> assignStrategy;
  };
  // Null while every member of it would be empty.
  DeepCopyPtr<Seldom> seldom_;
  // Made on first write.
  Seldom& seldom();
  // A new operation takes these over from the one it is cut from.
  void copySeldomOf(const OperationWrapper& source);
  // Takes the source's customer orders (none when it has none).
  void takeCustomerOrdersOf(const OperationWrapper& source);
  // Owners of the id-only neighbours that binding puts into the routing
  // lists until the loader links the real operations; null after that.
  DeepCopyPtr<std::vector<boost::shared_ptr<Operation>>> routing_placeholders_;

 private:
  void bindWithRecord(objweave::Binder* binder, bool mode, bool ownWorkOrder);
  // The counters (from the first whose period ends after `begin`) whose
  // period begins before `end`.
  std::vector<boost::shared_ptr<kernel::ICounter>> countersOver(const boost::posix_time::ptime& begin,
                                                                const boost::posix_time::ptime& end) const;
};

}  // namespace aps
