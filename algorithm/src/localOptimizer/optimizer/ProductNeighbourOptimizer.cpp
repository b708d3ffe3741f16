/*
 * Shared search for optimisers that move an operation among neighbours of the same product.
 * walkBackThenForward first tries the range towards the head, then the forward range if that
 * brought nothing, and stops at the first success. canSwap is the rule for which neighbours may
 * change places.
 */
#include "algorithm/localOptimizer/optimizer/ProductNeighbourOptimizer.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/WorkOrder.h"
#include "localOptimizer/evaluationFunction/WorkOrderSpan.h"
#include "localOptimizer/optimizer/NeighbourWalks.h"

namespace algorithm {

namespace {

// Null when the operation has no work order or the order has no product; canSwap reads both cases
// as no match.
const aps::Product* productOfNeighbour(const aps::Operation& operation) {
  const boost::shared_ptr<aps::WorkOrder> order = workOrderOfScored(operation);
  return order ? order->product.get() : nullptr;
}

}  // namespace

// The candidate is checked only for its lock; the products compared are those of the reference and
// the current operation.
bool ProductNeighbourOptimizer::canSwap(const boost::shared_ptr<aps::Operation>& candidate,
                                        const boost::shared_ptr<aps::Operation>& reference,
                                        const boost::shared_ptr<aps::Operation>& current) const {
  if (reference->getStatus() == aps::Operation::StatusEnum::locked) return false;
  if (candidate->getStatus() == aps::Operation::StatusEnum::locked) return false;
  const aps::Product* referenceProduct = productOfNeighbour(*reference);
  const aps::Product* currentProduct = productOfNeighbour(*current);
  // Products are compared by id, not by pointer. A missing product refuses the swap, so two
  // operations without a product do not count as alike.
  return referenceProduct && currentProduct && referenceProduct->productId == currentProduct->productId;
}

OptimizerBase::ReverseRange ProductNeighbourOptimizer::getReverseIteratorRange(
    const OperationWithContainer& located) const {
  return neighbour_walks::toHead(located);
}

bool ProductNeighbourOptimizer::walkBackThenForward(const OperationWithContainer& located, bool walkBack,
                                                    bool tryItselfForward, aps::ApsContext* context, double& best,
                                                    aps::IEvaluationFunction* evaluation) const {
  const boost::shared_ptr<aps::Operation>& self = located.operation;
  // Numbered once, before the first trial, so both walks work with the same list.
  const std::vector<aps::Operation*> sequence = numberSequence(located);
  if (walkBack) {
    const ReverseRange back = getReverseIteratorRange(located);
    const ReversePosition first = getPrevOperation(back, self);
    // The walk back must start at the operation itself. If it is not found there, the whole search
    // ends with false and the forward walk is not tried either.
    if (first == back.end || (*first)->getId() != self->getId()) return false;
    // One kept move ends the search; the ranges were taken for the order before it.
    if (neighbour_walks::tryAlongRange(*this, back, first, self, true, context, sequence, best, evaluation)) {
      return true;
    }
  }
  const ForwardRange forward = getIteratorRange(located);
  return neighbour_walks::tryAlongRange(*this, forward, getNextOperation(forward, self), self, tryItselfForward,
                                        context, sequence, best, evaluation);
}

}  // namespace algorithm
