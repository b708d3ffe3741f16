#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/OperationAssignStrategy.h"

namespace fakes {

// An assign strategy that only remembers every direction it was handed, so
// tests can see who re-initialised it and with which shared direction.
class RecordingAssignStrategy : public aps::OperationAssignStrategy {
 public:
  void init(boost::shared_ptr<aps::DirectionEnum::Type> direction) override { directions.push_back(direction); }

  std::vector<boost::shared_ptr<aps::DirectionEnum::Type>> directions;
};

}  // namespace fakes
