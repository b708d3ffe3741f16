#pragma once

#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"

namespace algorithm {

// Moves an operation that starts later than its routing predecessors allow:
// first back along its main resource's sequence (a trial with its present
// predecessor, then one place earlier each time), and only when nothing
// there was kept, forward. Trials are judged by the gap score
// (`EvaluationFunctionForHasGapWithPrevOperation`, weight 1.0, bound from
// the optimiser's own settings). Its validators are prepared for each run
// like every optimiser's.
class OptimizerForHasGapWithPrevOperation : public OptimizerBase {
 public:
  bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                double& best) const override;
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override;
};

}  // namespace algorithm
