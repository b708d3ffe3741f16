#pragma once

#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"

namespace algorithm {

// Lowers the changeover time around an operation by moving it along its
// main resource's sequence: first back (a trial behind itself, then behind
// each earlier qualifying operation, nearest first), then, when nothing was
// kept, forward (its own position visited without a trial, then behind each
// later qualifying operation). Each phase visits at most "maxSearchCount"
// positions. Only resources with a changeover table are worth it; an
// operation a validator refuses is left alone. Trials are judged by the
// changeover score (`EvaluationFunctionForSwitchTask`, weight 1.0).
//
// A neighbour qualifies when neither it nor the operation is locked and the
// operation's work order makes a product (`canSwap`): a locked operation is
// therefore never moved, and the first operation of a sequence goes
// straight to the forward phase.
class OptimizerForSwitchTask : public OptimizerBase {
 public:
  bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                double& best) const override;
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override;
  bool canSwap(const boost::shared_ptr<aps::Operation>& candidate, const boost::shared_ptr<aps::Operation>& reference,
               const boost::shared_ptr<aps::Operation>& current) const override;
  // From the operation itself back to the first of its sequence.
  ReverseRange getReverseIteratorRange(const OperationWithContainer& located) const override;
};

}  // namespace algorithm
