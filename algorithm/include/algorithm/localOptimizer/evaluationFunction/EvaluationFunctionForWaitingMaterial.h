#pragma once

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"

namespace algorithm {

// How long the main resource stands idle before an operation, typically
// waiting for its material: minus the whole seconds from the end of the
// piece just before the operation's first piece on the plan to the
// operation's begin (0 for the first operation of a plan or one that follows
// without gap).
//
// Only single resources with finite capacity idle in this sense: on other
// kinds, on one marked "infinity", or without main resource the score is 0.
// Unplaced, missing from its main resource's plan, or a gap that is not a
// duration: MIN_SCORE. Keys: the base's.
class EvaluationFunctionForWaitingMaterial : public EvaluationFunctionWithWeight {
 public:
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;
};

}  // namespace algorithm
