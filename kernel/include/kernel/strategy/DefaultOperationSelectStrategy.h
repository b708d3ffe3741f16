#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/DirectionEnum.h"
#include "kernel/strategy/CompareStrategy.h"

namespace objweave {
class Binder;
}

namespace aps {

struct OperationCompareParameter;

// Decides in which order a solver takes the backlog: its operation compare
// strategies are asked in list order and the first that prefers one
// operation decides. It plans the way the scheduling parameter says through
// a direction value it shares with the parameter and the assign strategy,
// so a direction change reaches every holder at once.
//
// This is the part the scheduling parameter needs: the settings and the
// shared direction. Ordering itself comes with the solvers.
class DefaultOperationSelectStrategy : public objweave::Object {
 public:
  typedef CompareStrategy<OperationCompareParameter> Strategy;

  // No direction until init; an empty strategy list; both flags false.
  DefaultOperationSelectStrategy();
  explicit DefaultOperationSelectStrategy(boost::shared_ptr<DirectionEnum::Type> direction);
  ~DefaultOperationSelectStrategy() override;

  // Keeps the shared direction (not a copy of its value).
  virtual void init(boost::shared_ptr<DirectionEnum::Type> direction);
  // "strategies" (one-member objects from the binder's current register;
  // absent or null: none), "inWorkOrder" and "checkNeighbor" (absent: kept).
  virtual void setBind(objweave::Binder* binder, bool decoding);

  const boost::shared_ptr<DirectionEnum::Type>& getDirection() const { return direction_; }

  std::vector<boost::shared_ptr<Strategy>> strategies;
  bool inWorkOrder = false;
  bool checkNeighbor = false;

 protected:
  boost::shared_ptr<DirectionEnum::Type> direction_;
};

}  // namespace aps
