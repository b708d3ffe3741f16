#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

namespace kernel {
class SchedulesContainer;
}

namespace aps {

class Resource;
class Schedule;

// One resource's current plan: the timeline of what is placed on it and the
// free time left of its calendar. It keeps one invariant: free time equals
// the calendar minus, for every piece on the timeline, the piece's interval
// with the units the resource counts for it. Placing and removing keep it
// piece by piece (one cut or one merge each) instead of recomputing, and a
// piece that does not fit the free time is refused whole, so the timeline
// never lists work whose capacity was not taken. Only the work pieces of a
// placement that the resource takes (its sub-task types) are entered.
//
// The plan refers to its resource and never owns it; its timeline holds the
// schedules by plain pointer. One thread at a time changes a plan; copies
// (`clone`) are independent of the original.
//
// Every change of the free time gives the plan a new revision, unique in the
// process. Searches share the free time itself; a change while a search
// still holds it edits a copy (copy on write), so a busy plan is not copied
// once per change, which made placement quadratic in the schedules a
// resource carries.
class Solution {
 public:
  typedef utility::TimeBlockV2<utility::TimeSlotWithEfficiency> Block;

  // Whether `block` offers `units` everywhere in [begin, end], without
  // holes: what entering a piece over that time asks of the free time.
  static bool holds(const Block& block, const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                    unsigned long units);

  Solution();
  // With `initialise`, init() at once.
  Solution(Resource* resource, bool initialise);
  Solution(const Solution&) = delete;
  Solution& operator=(const Solution&) = delete;
  // The free slots go before the timeline.
  ~Solution();

  // The timeline becomes a copy of the resource's fixed timeline and the
  // free time is computed from scratch.
  void init();
  // Free time from scratch: the calendar minus every piece on the timeline.
  // A piece that needs more units than are left somewhere (fixed work over
  // the resource's capacity) takes all that is left there, with a WARN, so
  // no other work joins it; taken down, it gives back nothing where the
  // calendar offers fewer units than it counts.
  void resetTimeBlocks();

  // Enters the pieces of `schedule` the resource takes (`assign`: records
  // the resource on the schedule first). Answers false, logs an ERROR and
  // changes nothing when a piece does not fit the free time.
  bool addSchedule(Schedule* schedule, bool assign);
  // Whether addSchedule would take `schedule` now: every piece the resource
  // takes fits the free time left by the pieces before it. Changes nothing.
  bool fits(Schedule* schedule) const;
  // Takes the pieces back out (`release`: forgets the resource on the
  // schedule) and gives their time back; false when a piece was not listed.
  bool removeSchedule(Schedule* schedule, bool release);

  void copy(boost::shared_ptr<Solution>& target) const;
  boost::shared_ptr<Solution> clone() const;

  boost::optional<boost::posix_time::ptime> getSchedulesBegin() const;
  boost::optional<boost::posix_time::ptime> getSchedulesEnd() const;
  // The begin of the last schedule whose operation is not locked: the
  // earliest start for work placed behind what may still move. On the
  // kernel's timelines O(1) plus the locked schedules at the end; on others
  // the cost of their getSchedules.
  boost::optional<boost::posix_time::ptime> getBackScheduleBegin() const;
  std::string dumpSummaryInfo(bool withFreeTime) const;

  const std::vector<Schedule*>& getAllSchedules() const;
  bool isBlockAvailable(const Block& block, const Schedule& schedule) const;
  Block getNextTimeBlock(const boost::posix_time::ptime& t, const Block& free, const Schedule* schedule) const;
  Block getPrevTimeBlock(const boost::posix_time::ptime& t, const Block& free, const Schedule* schedule) const;
  Block getTimeBlockByBegin(const boost::posix_time::ptime& t, const Block& free, const Schedule* schedule) const;
  Block getTimeBlockByEnd(const boost::posix_time::ptime& t, const Block& free, const Schedule* schedule) const;

  Resource* getResource() const { return resource_; }
  const Block& getFreeTime() const { return *free_; }
  // The free time as it is now, never changed while it is held: the plan
  // edits a copy instead. Not for concurrent readers.
  boost::shared_ptr<const Block> getFreeTimeShared() const { return free_; }
  std::uint64_t getRevision() const { return revision_; }
  kernel::SchedulesContainer* getSchedulesContainer() const { return timeline_.get(); }

 private:
  friend class PlanSnapshot;

  // Puts a kept timeline and free time in place, unchecked, with a new
  // revision: what PlanSnapshot restores.
  void restoreState(std::unique_ptr<kernel::SchedulesContainer> timeline, boost::shared_ptr<Block> free);

  // The pieces of `schedule` this resource takes, in entry order.
  std::vector<Schedule*> piecesOf(Schedule* schedule) const;
  // Takes the piece's units out of the free time; false (nothing changed)
  // when the free time does not hold them over the whole interval.
  bool cut(const Schedule& piece);
  // Gives the piece's units back from the calendar.
  void giveBack(const Schedule& piece);
  bool removePiece(Schedule* piece, bool release);

  // The free time is about to change: a new revision, and a block that a
  // search still holds is left to it.
  Block& editFree();

  std::unique_ptr<kernel::SchedulesContainer> timeline_;
  Resource* resource_ = nullptr;
  boost::shared_ptr<Block> free_;
  std::uint64_t revision_;
};

}  // namespace aps
