#pragma once

#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace utility {
class TimeSlotWithEfficiency;
}

namespace aps {

struct TimeRange;
struct TimeRangeRecord;

// Builds working calendars. A bound calendar may list slots that overlap,
// nest or leave holes; timelines need the opposite: slots in time order that
// neither overlap nor leave holes, with the holes kept as invalid slots so a
// search can still walk across them. The first slot to cover a moment owns
// it, so an overlapping later slot only adds the time after the earlier one.
// Slots of one shift share one parent slot that spans the whole shift, which
// is how shift-aware rules find where a shift begins and ends.
//
// Day templates and daily windows become slots on a given day; they carry
// unlimited units and nominal efficiency because the resource they are laid
// on decides capacity.
class WorkingTime {
 public:
  typedef std::vector<utility::TimeSlotWithEfficiency> Slots;

  WorkingTime() = delete;

  // The calendar of `slots` (sorted here by begin, then end, if they are not
  // already), each slot offering at least `maxBatchSize` units.
  static Slots normalize(const Slots& slots, unsigned long maxBatchSize);

  // Appends one day template laid on the date of `day`. A kind other than
  // "valid" or "invalid" is reported on standard output and skipped.
  static void gainSlots(const std::vector<TimeRangeRecord>& records, Slots& out, boost::posix_time::ptime day);

  // Appends the working window [windowBegin, windowEnd) of the date of `day`
  // split by `ranges` (sorted by begin, apart, each beginning before
  // 24:00:00): time inside a range is valid, the rest of the window invalid.
  // Cases the split does not define (overlapping ranges, a range running
  // past the window) are clipped to the window and never produce a slot
  // that ends before it begins.
  static void gainSlots(boost::posix_time::time_duration windowBegin, boost::posix_time::time_duration windowEnd,
                        const std::vector<TimeRange>& ranges, Slots& out, boost::posix_time::ptime day);
};

}  // namespace aps
