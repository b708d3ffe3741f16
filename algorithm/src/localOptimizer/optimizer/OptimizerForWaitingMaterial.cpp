/*
 * Tries places further along the sequence for an operation that is adjustable and not at the head.
 * The operation is located first, then the forward range, its starting position and the numbered
 * sequence are prepared and given to the shared range walk.
 */
#include "algorithm/localOptimizer/optimizer/OptimizerForWaitingMaterial.h"

#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForWaitingMaterial.h"
#include "localOptimizer/optimizer/NeighbourWalks.h"

namespace algorithm {

bool OptimizerForWaitingMaterial::optimize(aps::Operation* operation, aps::ApsContext* context,
                                           aps::IEvaluationFunction* evaluation, double& best) const {
  const OperationWithContainer located = getOperationInfo(operation);
  // The head is refused although the walk goes forward, so the first operation of a sequence is
  // not moved from here.
  if (located.position == located.operations->begin()) return false;
  if (!adjustable(located.operation)) return false;
  const ForwardRange range = getIteratorRange(located);
  const Position first = getNextOperation(range, located.operation);
  const std::vector<aps::Operation*> sequence = numberSequence(located);
  // best is passed by reference: a kept move overwrites it with the new mean score, which later
  // trials must then beat.
  return neighbour_walks::tryAlongRange(*this, range, first, located.operation, true, context, sequence, best,
                                        evaluation);
}

boost::shared_ptr<aps::IEvaluationFunction> OptimizerForWaitingMaterial::genEvaluationFunction() const {
  return boost::make_shared<EvaluationFunctionForWaitingMaterial>();
}

OptimizerBase::ReverseRange OptimizerForWaitingMaterial::getReverseIteratorRange(
    const OperationWithContainer& located) const {
  return neighbour_walks::fromBlockingNeighbour(located);
}

}  // namespace algorithm
