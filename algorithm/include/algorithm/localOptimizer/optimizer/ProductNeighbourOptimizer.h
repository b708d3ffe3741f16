#pragma once

#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"

namespace algorithm {

// The neighbour rule and walk the switch-task and inventory-limit
// optimisers share. A neighbour qualifies when neither it nor the operation
// is locked and the operation's work order makes a product (`canSwap`; an
// operation without work order or product never qualifies), so a locked
// operation is never moved. The walk goes back along the operation's main
// resource sequence (a trial behind itself, then behind each earlier
// qualifying operation, nearest first), then, when nothing was kept,
// forward (from itself, then behind each later qualifying operation); each
// phase visits at most "maxSearchCount" positions.
class ProductNeighbourOptimizer : public OptimizerBase {
 public:
  bool canSwap(const boost::shared_ptr<aps::Operation>& candidate, const boost::shared_ptr<aps::Operation>& reference,
               const boost::shared_ptr<aps::Operation>& current) const override;
  // From the operation itself back to the first of its sequence.
  ReverseRange getReverseIteratorRange(const OperationWithContainer& located) const override;

 protected:
  // The walk above over the numbered sequence. Without `walkBack` only the
  // forward phase runs; with it, an operation that does not qualify as its
  // own first neighbour ends the walk at once. With `tryItselfForward`
  // false the forward phase visits the operation's own position without a
  // trial (the visit still counts). True when a trial was kept.
  bool walkBackThenForward(const OperationWithContainer& located, bool walkBack, bool tryItselfForward,
                           aps::ApsContext* context, double& best, aps::IEvaluationFunction* evaluation) const;
};

}  // namespace algorithm
