#pragma once

#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"

namespace algorithm {

// Moves a late operation earlier: walks back along its main resource's
// sequence (a trial with its present predecessor, then one place earlier
// each time, then once at the start of the resource), never forward, and
// leaves the first operation of a sequence alone. Trials are judged by the
// lateness score (`EvaluationFunctionForDueDate`, weight 1.0, "kpiForDay"
// and the weights bound from the optimiser's own settings).
//
// Only an operation that could start earlier than it does (its earliest
// begin, as the search last refreshed it, lies before its begin) is worth
// the walk; `adjustable` asks that after the validators and only reads.
// The reverse stretch it offers callers starts at the nearest element, from
// the operation back, that is a routing predecessor or begins after the
// operation's earliest start.
class OptimizerForDueDate : public OptimizerBase {
 public:
  bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                double& best) const override;
  bool adjustable(const boost::shared_ptr<aps::Operation>& operation) const override;
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override;
  ReverseRange getReverseIteratorRange(const OperationWithContainer& located) const override;
};

}  // namespace algorithm
