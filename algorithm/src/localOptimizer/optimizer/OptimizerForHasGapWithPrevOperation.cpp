/*
 * Sends an operation to the previous-then-next search with no condition of its own, and supplies a
 * scoring function for this goal, separate from the evaluation that the caller passes in.
 */
#include "algorithm/localOptimizer/optimizer/OptimizerForHasGapWithPrevOperation.h"

#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForHasGapWithPrevOperation.h"

namespace algorithm {

bool OptimizerForHasGapWithPrevOperation::optimize(aps::Operation* operation, aps::ApsContext* context,
                                                   aps::IEvaluationFunction* evaluation, double& best) const {
  return optimizerPrevThenNext(operation, context, best, evaluation);
}

boost::shared_ptr<aps::IEvaluationFunction> OptimizerForHasGapWithPrevOperation::genEvaluationFunction() const {
  return boost::make_shared<EvaluationFunctionForHasGapWithPrevOperation>();
}

}  // namespace algorithm
