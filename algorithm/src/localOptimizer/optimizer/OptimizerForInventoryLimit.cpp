#include "algorithm/localOptimizer/optimizer/OptimizerForInventoryLimit.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/IEvaluationFunction.h"
#include "objweave/ParseErrorException.h"

namespace algorithm {

bool OptimizerForInventoryLimit::optimize(aps::Operation* operation, aps::ApsContext* context,
                                          aps::IEvaluationFunction* evaluation, double& best) const {
  return walkBackThenForward(getOperationInfo(operation), true, true, context, best, evaluation);
}

boost::shared_ptr<aps::IEvaluationFunction> OptimizerForInventoryLimit::genEvaluationFunction() const {
  try {
    return aps::RegistersManager::createObj<boost::shared_ptr<aps::IEvaluationFunction>>(
        aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY, "{ \"evaluationFunctionForInventoryLimit\":{}}");
  } catch (const objweave::ClassMissRegException& missing) {
    // A lenient decoding (that of "conf.json") takes a missing class for a
    // misspelt list element and drops it: as a plain binding error the
    // missing score fails the run under its own name, not the optimiser's.
    throw objweave::ParseErrorException(missing);
  }
}

}  // namespace algorithm
