#pragma once

#include "kernel/strategy/ScheduleComparator.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "earlistBeginTime": prefers the placement that begins earlier. Begins less
// than one second apart count as equal, so sub-second rounding of calendars
// and durations never decides between candidates and the first one found
// stays. A probe placement (set as a placeholder by a selection strategy
// that compares trial schedules) is equal to anything; a missing second
// placement loses. No settings, no state.
class ScheduleComparatorForEarlistBeginTime : public aps::IScheduleComparator {
 public:
  int compare(const aps::ScheduleComparatorParameter& parameter) const override;
  void setBind(objweave::Binder*, bool) {}
};

}  // namespace algorithm
