#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include "kernel/strategy/OperationAssignStrategy.h"

namespace algorithm {

// "fixedProcessTime": work reported with its real begin and end. With no
// quantity left the process piece occupies exactly the reported window,
// whatever the calendars and plans say, because it already happened. With
// quantity left the remaining work goes to the first free time at or after
// the reported end and the process piece spans from the reported begin to
// the end of that work; its fixed duration is the length of that extended
// block, the window counted once. Setup and cleanup become one-microsecond
// markers touching the window. A window that ends before it begins, or
// that overlaps the work found after it, cannot be written and gives false.
// With quantity left the placement is also refused (false) when the plans
// of the combination would not take it as it stands, for example a window
// over work already planned or a heat a furnace holds that it would overlap
// without coinciding: the answer true always means a placement that can be
// committed whole. Nothing here throws on placement data. Given a time the
// resource is taken from (the begin of work reported next on it, which is
// not on the plan yet), a cleanup marker that would reach past it is the
// instant it touches, as beside work already planned.
//
// A request no report stands behind (a solver that names this strategy)
// places work that has not happened: the window begins no earlier than the
// operation's release and its placed predecessors allow, takes only the
// working time of every resource of the combination that takes process
// pieces, and must find the plans free, with or without work left.
class OperationAssignStrategy4FixedTime : public aps::OperationAssignStrategy {
 public:
  OperationAssignStrategy4FixedTime() = default;
  explicit OperationAssignStrategy4FixedTime(const boost::posix_time::ptime& takenFrom) : takenFrom_(takenFrom) {}
  bool assign(aps::OperationAssignParameter& parameter) const override;

 private:
  boost::posix_time::ptime takenFrom_;
};

// A variant of the above for one customer's feedback, created by nothing
// in the system and registered under no name: the remaining work is moved
// to the first free time at or after the parameter's first extra bound when
// that bound lies before the end of the work found, and the window is joined
// to the work as reported, [begin, end].
class OperationAssignStrategy4FixedTime4LunMar : public aps::OperationAssignStrategy {
 public:
  bool assign(aps::OperationAssignParameter& parameter) const override;
};

}  // namespace algorithm
