/*
 * Runs the back-then-forward walk for an operation with both flags set, so the walk back is not
 * skipped even for the head of the sequence.
 */
#include "algorithm/localOptimizer/optimizer/OptimizerForInventoryLimit.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/IEvaluationFunction.h"

namespace algorithm {

bool OptimizerForInventoryLimit::optimize(aps::Operation* operation, aps::ApsContext* context,
                                          aps::IEvaluationFunction* evaluation, double& best) const {
  return walkBackThenForward(getOperationInfo(operation), true, true, context, best, evaluation);
}

boost::shared_ptr<aps::IEvaluationFunction> OptimizerForInventoryLimit::genEvaluationFunction() const {
  // Built through the registry from a JSON text whose single key selects the strategy, so that key
  // must be registered before this is called.
  return aps::RegistersManager::createObj<boost::shared_ptr<aps::IEvaluationFunction>>(
      aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY, "{ \"evaluationFunctionForInventoryLimit\":{}}");
}

}  // namespace algorithm
