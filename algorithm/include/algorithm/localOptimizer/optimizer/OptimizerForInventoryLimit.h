#pragma once

#include "algorithm/localOptimizer/optimizer/ProductNeighbourOptimizer.h"

namespace algorithm {

// Moves an operation of a plan that must respect inventory limits along its
// main resource's sequence: back from itself, then forward from itself
// again (`ProductNeighbourOptimizer` gives the neighbours and the walk),
// also for the first operation of a sequence. It asks no validator itself;
// the search does when it picks.
//
// Its own score is the inventory-limit score that a customer plug-in
// registers under "evaluationFunctionForInventoryLimit" in the
// "Evaluation Function Strategy" register; binding the optimiser without
// the plug-in prints "ERROR can not find class '...'" and fails the binding
// with "evaluationFunctionForInventoryLimit miss register". A trial is kept
// only when that score rises, so the plug-in's score must grow as the excess
// stock shrinks.
class OptimizerForInventoryLimit : public ProductNeighbourOptimizer {
 public:
  bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                double& best) const override;
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override;
};

}  // namespace algorithm
