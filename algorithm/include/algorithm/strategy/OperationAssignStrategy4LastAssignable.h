#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include "algorithm/strategy/DirectedAssignStrategy.h"

namespace aps {
class Resource;
}

namespace algorithm {

// "Last": appends work behind what the main resource already runs. Forwards
// it never starts before the last schedule there that is not locked (locked,
// fed-back work behind it does not count); backwards it ends no later than
// the first schedule there, stacking new work in front. Gaps are left
// unfilled on purpose, so the order of dispatch is the order on the
// resource. A parameter without an operation schedule is refused (false).
class OperationAssignStrategy4LastAssignable : public DirectedAssignStrategy {
 public:
  // Unusable until `init`.
  OperationAssignStrategy4LastAssignable() = default;
  explicit OperationAssignStrategy4LastAssignable(boost::shared_ptr<aps::DirectionEnum::Type> direction);

  bool assign(aps::OperationAssignParameter& parameter) const override;

  // The latest of the calendar's begin and the ends of the last schedules of
  // the current plan and of the fixed timeline.
  boost::posix_time::ptime getLastAssignTime(aps::Resource& resource) const;
  // The earliest of the calendar's begin and the begins of the first ones.
  boost::posix_time::ptime getFirstAssignTime(aps::Resource& resource) const;
};

}  // namespace algorithm
