#pragma once

#include "algorithm/localOptimizer/optimizer/ProductNeighbourOptimizer.h"

namespace algorithm {

// Lowers the changeover time around an operation by moving it along its
// main resource's sequence: back from itself, then forward, where the
// forward phase visits the operation's own position without a trial
// (`ProductNeighbourOptimizer` gives the neighbours and the walk). The
// first operation of a sequence goes straight to the forward phase. Only
// resources with a changeover table are worth it, and an operation a
// validator refuses is left alone. Trials are judged by the changeover
// score (`EvaluationFunctionForSwitchTask`, weight 1.0).
class OptimizerForSwitchTask : public ProductNeighbourOptimizer {
 public:
  bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                double& best) const override;
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override;
};

}  // namespace algorithm
