#pragma once

#include "algorithm/strategy/DirectedAssignStrategy.h"

namespace algorithm {

// "EarliestAvailable": the first feasible free time inside the request's
// window, from its earliest begin forwards or its latest end backwards. The
// assign helper always hands an operation schedule; anything else is a
// programming error and stops the program (assertion "operation_schedule").
class OperationAssignStrategy4FreeTime : public DirectedAssignStrategy {
 public:
  // Unusable until `init`.
  OperationAssignStrategy4FreeTime() = default;
  explicit OperationAssignStrategy4FreeTime(boost::shared_ptr<aps::DirectionEnum::Type> direction);

  bool assign(aps::OperationAssignParameter& parameter) const override;
};

}  // namespace algorithm
