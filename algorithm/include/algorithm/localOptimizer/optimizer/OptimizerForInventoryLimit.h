#pragma once

#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"

namespace algorithm {

// Moves an operation of a plan that must respect inventory limits along its
// main resource's sequence: back (a trial behind itself, then behind each
// earlier qualifying operation, nearest first), then forward (behind itself
// again, then behind each later qualifying operation); each phase makes at
// most "maxSearchCount" trials. Neighbours qualify as for the switch-task
// optimiser: nothing locked, and the operation's work order makes a
// product. It asks no validator itself; the search does when it picks.
//
// Its own score is the inventory-limit score that a customer plug-in
// registers under "evaluationFunctionForInventoryLimit" in the
// "Evaluation Function Strategy" register; binding the optimiser without
// the plug-in prints "ERROR can not find class '...'" and fails with the
// register's missing-class error. A trial is kept only when that score
// rises, so the plug-in's score must grow as the excess stock shrinks.
class OptimizerForInventoryLimit : public OptimizerBase {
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
