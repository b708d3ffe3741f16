#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/ResourceTypeEnum.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/TheWayToGetTimeBlockEnum.h"
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "objweave/EnumHelper.h"
#include "objweave/ForeignKeyTraits.h"
#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace kernel {
class SchedulesContainer;
}

namespace aps {

class Operation;
class Schedule;
class Solution;
class Spec;
class SpecKey;
class SpecReq;
class SwitchDur;
class ApsContext;
class CandidateResource;
class Operation;
struct TimeRange;
struct TimeRangeRecord;

// A machine, line, tool or person that operations are placed on. It holds
// what its record says (identity, grouping, line, tags, calendar, capacity
// rule, duration rules, specs, fixed placements) and owns its timelines: the
// fixed one with the placements that may not move, and the current plan that
// every placement engine reads and writes.
//
// It decides how many capacity units a schedule takes on it (by task count
// or by quantity, none at all when it is infinite) and which kinds of work
// piece it takes at all; plans rely on both. Its calendar is normalised while
// binding, so every plan can start from an ordered, gap-free block in which
// every slot offers at least `maxBatchSize` units.
//
// Binding errors carry the key; the fixed placements it brings are owned
// here, so they live as long as the timelines that point to them. Nothing
// here locks: a resource is changed by the thread that runs the module.
class Resource : public boost::enable_shared_from_this<Resource>,
                 public objweave::Object,
                 private boost::noncopyable {
 public:
  typedef utility::TimeBlockV2<utility::TimeSlotWithEfficiency> Block;
  // How a duration is chosen among the candidates of an operation.
  typedef unsigned int DurationLogic;
  enum DurationLogicValue : DurationLogic {
    Max = 0,
    Min = 1,
    Average = 2,
    MainResource = 3,
    ToolResource = 4,
    Dynamic = 5,
    Static = 6,
  };
  enum OverlapType : unsigned int { TASK_NUM_LIMIT = 0, SUM_LIMIT = 1 };
  // The kind codes getType answers; the timeline a resource gets follows its
  // kind. A plain resource answers the single kind.
  enum Kind : int { SINGLE = 0, CONTINUOUS = 1, MULTIPLE = 2, FURNACE = 3 };

  // A continuous run and the switch that must follow it.
  struct ContinuousProductionCycle {
    boost::posix_time::time_duration continuousProductionDur;
    boost::posix_time::time_duration switchDur;
    boost::posix_time::time_duration toleranceDur;
    void setBind(objweave::Binder* binder, bool decoding);
  };

  explicit Resource(bool dummy);
  ~Resource() override;

  virtual int getType() const;

  // Starts a fresh pooled plan; with `initialise` it copies the fixed
  // timeline and computes free time at once.
  void init(bool initialise);
  void setBind(objweave::Binder* binder, bool decoding);

  const boost::shared_ptr<Solution>& getCurentSolution() const { return solution_; }
  // Throws FrozenWorkViolation (FrozenWorkGuard.h), changing nothing, when
  // the new plan lacks a piece of the fixed timeline that no permit covers.
  void setCurentSolution(const boost::shared_ptr<Solution>& solution);
  // The fixed timeline becomes a copy of the current plan's timeline; the
  // same refusal as setCurentSolution when that would drop a fixed piece.
  void setSolutionAsFixed();
  // The fixed timeline: the placements that may not move, frozen input and
  // the shop floor's reports. Null until the record is bound.
  const kernel::SchedulesContainer* getFixedSchedulesContainer() const { return fixed_.get(); }
  // The fixed timeline to change, for the steps that own it: only under a
  // FrozenWorkPermit for every piece (FrozenWorkViolation otherwise).
  kernel::SchedulesContainer* editFixedSchedules();
  const std::vector<boost::shared_ptr<Schedule>>& getFixedSchedules() const { return fixedSchedules; }
  // Whether `piece` belongs to work frozen here: it, or another piece of its
  // operation's current placement, stands on the fixed timeline. O(1) while
  // the fixed timeline is empty, else O(log f) per piece of the placement.
  bool holdsFrozen(const Schedule& piece) const;
  // Whether `piece` is a setup or cleanup that the input fixed on this
  // resource (a "setupSchedule" or "cleanupSchedule" of its record) and that
  // still stands on the fixed timeline: like the frozen process it stays as
  // given, and a neighbour's changeover is fitted beside it. The zero-length
  // pieces the loader adds beside fixed work are none of these and follow
  // their neighbours. O(1) on a resource without such pieces, else O(log f).
  bool holdsFixedSwitch(const Schedule& piece) const;
  // Marks `piece`, a setup or cleanup among the record's fixed schedules,
  // as given by the input (the loader's business).
  void markFixedSwitch(const Schedule& piece);

  void setIsInfinity(bool infinite);
  bool isInfinity() const { return infinity; }
  bool isDummy() const { return dummy; }
  bool takes(ScheduleTypeEnum::Type type) const;

  // Capacity units `schedule` takes here; needs the schedule's operation.
  std::size_t getCount(const Schedule& schedule) const;
  // Takes the schedule off this resource and out of the current plan;
  // frozen work only under a permit (FrozenWorkViolation otherwise).
  void removeSchedule(Schedule* schedule);

  // Adjusting a finished plan: operations are taken off the fixed timeline
  // and the plan, the first removal saving the fixed timeline so that
  // rollbackAdjust can restore it and start the plan afresh from it. A
  // removal checks that the plan holds the operation before it changes
  // anything and throws std::runtime_error otherwise, and FrozenWorkViolation
  // for frozen work that no permit covers; a rollback without a saved
  // timeline throws std::runtime_error.
  // A removal costs O(p log r) for p pieces on a timeline of r schedules
  // (the check finds each piece by its times), besides giving the pieces'
  // time back to the free time; the first one also copies the fixed
  // timeline, O(r). Taking a whole sequence off costs O(r log r).
  bool removeOperation(Operation* operation);
  void rollbackAdjust();
  // The begin of the operation placed just before the one with that id
  // (1991-01-01 01:01:01 when none is).
  boost::posix_time::ptime getCurBeginTime(boost::shared_ptr<std::string> operationId) const;
  // The operations after the one with that id (from the first without an
  // id), each once in timeline order; locked ones only with `withLocked`.
  std::vector<Operation*> getOperations(boost::shared_ptr<std::string> operationId, bool withLocked) const;
  // The operations of the schedules beginning at or after `time`, each once.
  std::vector<Operation*> getOperations(const boost::posix_time::ptime& time) const;
  // The spec requests with the key's name and key part, in sorted order.
  std::vector<SpecReq*> findSpecs(const SpecKey& key) const;

  std::string resourceId;
  std::string resourceCode;
  std::string groupId;
  std::string line;
  boost::posix_time::time_duration bufferTimeAfter;
  boost::posix_time::time_duration bufferTimeBefore;
  DurationLogic processDurationLogic = MainResource;
  DurationLogic dynamicSetupandCleanupDurationLogic = Static;
  DurationLogic setupandCleanupDurationLogic = MainResource;
  std::vector<ContinuousProductionCycle> continuousProductionCycles;
  std::set<objweave::EnumHelper<ScheduleTypeEnum>> subTaskTypes;
  Block availableTimes;
  std::vector<SpecReq*> specReqs;
  ResourceTypeEnum::Type resourceType = ResourceTypeEnum::mainResource;
  boost::shared_ptr<SwitchDur> switchDur;
  std::set<std::string> tags;
  unsigned long maxBatchSize = 1;
  bool variableWorkingHours = false;
  bool available = true;
  bool infinity = false;
  bool bottleneckResource = false;
  bool observeLineRules = true;
  const bool dummy;
  unsigned int overlapType = TASK_NUM_LIMIT;
  TheWayToGetTimeBlockEnum::Type theWayToGetTimeBlock = TheWayToGetTimeBlockEnum::anywhere;
  std::vector<Spec*> specs;
  std::vector<boost::shared_ptr<Schedule>> fixedSchedules;

  // Numbers dummy resources, process-wide. Atomic because placements on
  // several threads make dummy resources at once and ids must stay unique.
  static std::atomic<unsigned long> index;

  // A tool resource made at run time whose calendar is valid only inside
  // the given times of day (a range ending before it begins runs across
  // midnight) on every day of the horizon, and a candidate for it. The
  // horizon is the context's or, without one, the span of the calendars of
  // `op`'s candidates; `op` needs a main candidate. The dummy is owned by the
  // candidate only: it is in no context and its plan never takes pieces.
  static boost::shared_ptr<CandidateResource> genDummyResource(
      ApsContext* context, const std::vector<TimeRange>& ranges, Operation* op,
      std::set<objweave::EnumHelper<ScheduleTypeEnum>> subTaskTypes);
  // The same for one range, taking process, setup and cleanup pieces.
  static boost::shared_ptr<CandidateResource> genDummyResource(ApsContext* context, TimeRange range, Operation* op);

  // The calendar builders under the resource's own names, for code that
  // lays day templates and daily windows through the resource; they are
  // WorkingTime::gainSlots.
  typedef aps::TimeRangeRecord TimeRangeRecord;
  static void gain_slots(const std::vector<TimeRangeRecord>& records,
                         std::vector<utility::TimeSlotWithEfficiency>& out, boost::posix_time::ptime day);
  static void gain_slots(boost::posix_time::time_duration windowBegin, boost::posix_time::time_duration windowEnd,
                         std::vector<TimeRange> ranges, std::vector<utility::TimeSlotWithEfficiency>& out,
                         boost::posix_time::ptime day);

 protected:
  // Keeps and puts back the timelines below and the current plan.
  friend class PlanSnapshot;

  std::unique_ptr<kernel::SchedulesContainer> fixed_;
  std::unique_ptr<kernel::SchedulesContainer> backup_;

 private:
  boost::shared_ptr<Solution> solution_;
  // The input's fixed setups and cleanups, owned by `fixedSchedules`.
  std::set<const Schedule*> fixedSwitches_;
};

}  // namespace aps

// Counters and other records name their resource by its id.
template <>
struct objweave::ForeignKeyTraits<aps::Resource> {
  static std::string keyOf(const aps::Resource& resource) { return resource.resourceId; }
};
