#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/strategy/ScheduleComparator.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// The changeover comparators: each asks the main resource's changeover
// tables what lies between a candidate and its neighbours. A resource with
// static changeovers, or without tables, is asked through empty tables. A
// candidate probed at the end of the timeline (its placeholder mark) is
// measured at the end of what the resource already holds, so the probe
// ranks by what would follow the last schedule.

// Prefers the smaller total changeover (both sides of the candidate). With
// "toleranceDur", candidates whose begins lie further apart than it are
// not compared at all: a much later start is not worth a shorter changeover.
class ScheduleComparatorForSwitchDurMinimize : public aps::IScheduleComparator {
 public:
  int compare(const aps::ScheduleComparatorParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<boost::posix_time::time_duration> toleranceDur;
  int priority = 1;
};

// Prefers the candidate that brings fewer cleaning-and-disinfection
// changeovers: the one before it and its own setup and cleanup pieces.
class ScheduleComparatorForResourceTagMinimize : public aps::IScheduleComparator {
 public:
  int compare(const aps::ScheduleComparatorParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  int priority = 1;
};

}  // namespace algorithm
