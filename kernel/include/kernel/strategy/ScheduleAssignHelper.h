#pragma once

#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

namespace kernel {
class ICounter;
}

namespace aps {

class CandidateResource;
class OperationSchedule;
class Schedule;
class Solution;

// One schedule (a work piece, or a whole placement) over the plans of every
// resource it needs at the same moment: a main resource and its tools. It
// decides where the schedule may go on all of them at once and commits it to
// all of them together.
//
// The time free on every resource is intersected once, at construction;
// each resource keeps its own attributes (units, efficiency) on that common
// time. The searches then ask each plan's timeline in turn (round robin)
// until every plan proposes a block from the same time, so a timeline's own
// rules (units, batches, minimum durations) are honoured without
// intersecting whole blocks inside the loop. Plans that count work
// differently (one by its slots' efficiencies, another by the calendar)
// propose blocks of different lengths from that time; the schedule takes the
// longest, which holds every resource's work, when every plan can give it,
// and the last plan's otherwise. Free blocks are shared, never copied, while
// they are the same: a single plan's is the plan's own free time (the plan
// edits a copy while one is held), and the intersections over several plans
// are reused by the next helper on this thread over the same plans at the
// same revisions (the setup, process and cleanup of one placement); a helper
// copies a block only to change it. A process piece is also tested against its
// operation's capacity counters, with the placement being made as the
// candidate; an exceeded counter moves the search past the period it
// forbids (at least one second past the refused block, so a counter whose
// period does not lie ahead cannot hold the search in place).
//
// Every search ends. The round robin follows the schedule's bounds as it
// finds them, which may send it back to where it stood before (on a batch
// timeline the two directions judge joins differently): a state met twice is
// caught by cycle detection in as many proposals as the circle is long, and
// the search runs again from its start in a steady form that never steps
// back, so it finds a block or ends at the end of the free time, logging in
// one WARN line why there is none. `kMaxPasses` proposals remain a last
// bound (an ERROR). An empty block always means no such time; nothing here
// throws for it.
//
// The schedule and the plans are shared, not copied; the schedule must be
// owned by a shared pointer (boost::bad_weak_ptr otherwise). Helpers come
// from a pool and are used by one thread; the plans must not change under a
// search. A committed helper keeps its free blocks from before the commit;
// clearFromSolution brings them back up to date.
class ScheduleAssignHelper {
 public:
  typedef utility::TimeBlockV2<utility::TimeSlotWithEfficiency> TimeBlock;
  typedef std::vector<boost::shared_ptr<CandidateResource>> Candidates;

  // Rebuilds neighbouring switch pieces around an insertion and undoes it.
  class ScheduleAutoRollback;

  // Proposals a search may ask for before it gives up.
  static constexpr unsigned kMaxPasses = 100000;

  // A pooled helper over the plans of those candidates whose resource takes
  // the schedule's type; empty for a null schedule, no candidates, or when
  // no resource takes it.
  static boost::shared_ptr<ScheduleAssignHelper> genHelper(Schedule* schedule, const Candidates& candidates);

  ScheduleAssignHelper(Schedule* schedule, std::vector<boost::shared_ptr<Solution>>&& solutions);
  ~ScheduleAssignHelper();
  ScheduleAssignHelper(const ScheduleAssignHelper&) = delete;
  ScheduleAssignHelper& operator=(const ScheduleAssignHelper&) = delete;

  // Recomputes the free blocks from the plans.
  void init();

  void setTimeBlock(const TimeBlock& block);
  void setTimeBlock(TimeBlock&& block);

  // Earliest begin of the plans' first schedules; latest end of their last.
  boost::optional<boost::posix_time::ptime> getSchedulesBegin() const;
  boost::optional<boost::posix_time::ptime> getSchedulesEnd() const;
  // The schedule's duration; a zero one counts as one microsecond.
  boost::posix_time::time_duration calDur(const boost::posix_time::ptime& t) const;

  // Enters the schedule on every plan whose resource is no dummy. All or
  // nothing: when a plan refuses it, the plans already changed are undone
  // and the answer is false.
  bool setAssigned();
  // Takes the schedule off every plan and gives its time back to the free
  // blocks (rebuilt from the plans when a dummy resource takes part).
  void clearFromSolution();

  // The block if the schedule began (ended) exactly at t.
  TimeBlock getTimeBlockByBegin(const boost::posix_time::ptime& t) const;
  TimeBlock getTimeBlockByEnd(const boost::posix_time::ptime& t) const;
  // The earliest block all plans agree on beginning at or after t.
  TimeBlock getNextAvailableTimeBlockByBegin(const boost::posix_time::ptime& t) const;
  TimeBlock getNextAvailableTimeBlock(const boost::posix_time::ptime& t) const;
  // The latest block all plans agree on ending at or before t.
  TimeBlock getPrevAvailableTimeBlockByEnd(const boost::posix_time::ptime& t) const;
  TimeBlock getPrevAvailableTimeBlock(const boost::posix_time::ptime& t) const;

  const boost::shared_ptr<Schedule>& getSchedule() const { return schedule_; }
  const std::vector<boost::shared_ptr<Solution>>& getSolutions() const { return solutions_; }
  // Copies of the free blocks, one per plan.
  std::vector<TimeBlock> getFreeBlocks() const;

 private:
  bool isProcess() const;
  // The operation's first counter that the block would exceed, tested with
  // the placement that owns the schedule.
  boost::shared_ptr<kernel::ICounter> illegalCounter(const TimeBlock& block) const;
  // Where a forward (backward) search resumes after `counter` refused `block`.
  boost::posix_time::ptime resumeAfter(const kernel::ICounter& counter, const TimeBlock& block) const;
  boost::posix_time::ptime resumeBefore(const kernel::ICounter& counter, const TimeBlock& block) const;
  // Whether every plan can give `block` to the schedule, its counters
  // included: the test a plan's longer block passes before all take it.
  bool givenByAll(const TimeBlock& block) const;
  // The shortest block the plans answer from `at` (a begin forwards, an end
  // backwards), asked with the schedule as it stands, when every plan gives
  // it; else an empty block.
  TimeBlock narrowestAgreed(const boost::posix_time::ptime& at, bool forward) const;

  boost::shared_ptr<Schedule> schedule_;
  std::vector<boost::shared_ptr<Solution>> solutions_;
  std::vector<boost::shared_ptr<const TimeBlock>> free_blocks_;
};

}  // namespace aps
