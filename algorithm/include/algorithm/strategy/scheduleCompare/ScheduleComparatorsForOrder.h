#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/strategy/ScheduleComparator.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Comparators that read one plain figure of each candidate. They keep
// "toleranceDur" and "priority" only so that configurations written for the
// whole family load; neither takes part in a comparison.

// Prefers the candidate whose work order is due first. A candidate without
// a work order has no due date and ranks after every dated one.
class ScheduleComparatorForDueDate : public aps::IScheduleComparator {
 public:
  int compare(const aps::ScheduleComparatorParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<boost::posix_time::time_duration> toleranceDur;
  int priority = 1;
};

// Prefers the shorter process piece, so the faster line of several takes
// the work; a candidate without a process piece ranks last.
class ScheduleComparatorForMinProcessDur : public aps::IScheduleComparator {
 public:
  int compare(const aps::ScheduleComparatorParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<boost::posix_time::time_duration> toleranceDur;
  int priority = 1;
};

}  // namespace algorithm
