#include "algorithm/localOptimizer/optimizer/OptimizerForInventoryLimit.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/IEvaluationFunction.h"
#include "localOptimizer/optimizer/NeighbourWalks.h"

namespace algorithm {

bool OptimizerForInventoryLimit::optimize(aps::Operation* operation, aps::ApsContext* context,
                                          aps::IEvaluationFunction* evaluation, double& best) const {
  const OperationWithContainer located = getOperationInfo(operation);
  const boost::shared_ptr<aps::Operation>& self = located.operation;
  const std::vector<aps::Operation*> sequence = numberSequence(located);

  const ReverseRange back = getReverseIteratorRange(located);
  const ReversePosition first = getPrevOperation(back, self);
  if (!neighbour_walks::isOperationItself(first, back.end, *self)) return false;
  if (neighbour_walks::tryAlongRange(*this, back, first, self, true, context, sequence, best, evaluation)) return true;
  const ForwardRange forward = getIteratorRange(located);
  return neighbour_walks::tryAlongRange(*this, forward, getNextOperation(forward, self), self, true, context, sequence,
                                        best, evaluation);
}

boost::shared_ptr<aps::IEvaluationFunction> OptimizerForInventoryLimit::genEvaluationFunction() const {
  return aps::RegistersManager::createObj<boost::shared_ptr<aps::IEvaluationFunction>>(
      aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY, "{ \"evaluationFunctionForInventoryLimit\":{}}");
}

bool OptimizerForInventoryLimit::canSwap(const boost::shared_ptr<aps::Operation>& candidate,
                                         const boost::shared_ptr<aps::Operation>& reference,
                                         const boost::shared_ptr<aps::Operation>& current) const {
  return neighbour_walks::unlockedWithSameProduct(*candidate, *reference, *current);
}

OptimizerBase::ReverseRange OptimizerForInventoryLimit::getReverseIteratorRange(
    const OperationWithContainer& located) const {
  return neighbour_walks::toHead(located);
}

}  // namespace algorithm
