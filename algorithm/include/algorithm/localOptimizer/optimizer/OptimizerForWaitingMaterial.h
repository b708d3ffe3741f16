#pragma once

#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"

namespace algorithm {

// Fills the idle time before an operation that waits (for its material) on
// its main resource by letting the operations after it run first: trials
// place it behind itself, then behind each later operation of the sequence,
// nearest first, locked ones included, at most "maxSearchCount" of them.
// The first operation of a sequence does not wait and is left alone, as is
// one a validator refuses. Trials are judged by the idle-time score
// (`EvaluationFunctionForWaitingMaterial`, weight 1.0).
//
// The reverse stretch it offers callers (its own walk does not use it)
// starts at the nearest element, from the operation back, that is a routing
// predecessor or begins after the operation's earliest start.
class OptimizerForWaitingMaterial : public OptimizerBase {
 public:
  bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                double& best) const override;
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override;
  ReverseRange getReverseIteratorRange(const OperationWithContainer& located) const override;
};

}  // namespace algorithm
