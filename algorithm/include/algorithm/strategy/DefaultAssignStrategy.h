#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/OperationAssignStrategy.h"

namespace algorithm {

// A decorator that forwards direction and placement to the strategy it
// wraps, so callers (the greedy solver, feedback) can hold a strategy of
// their own around a configured one. Decorators chain: a call travels down
// to the first strategy that is not one. Binds what the base binds.
class DefaultAssignStrategy : public aps::OperationAssignStrategy {
 public:
  explicit DefaultAssignStrategy(const boost::shared_ptr<aps::OperationAssignStrategy>& wrapped);

  void init(boost::shared_ptr<aps::DirectionEnum::Type> direction) override;
  bool assign(aps::OperationAssignParameter& parameter) const override;

 private:
  boost::shared_ptr<aps::OperationAssignStrategy> wrapped_;
};

}  // namespace algorithm
