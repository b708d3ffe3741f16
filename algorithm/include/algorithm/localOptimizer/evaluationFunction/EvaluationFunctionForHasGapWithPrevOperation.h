#pragma once

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"

namespace algorithm {

// How long an operation waits after its routing predecessors would let it
// start: minus the seconds from its earliest begin to its begin (and, for a
// placement that reports an earliest end, the larger of that and the wait
// of its end). An operation without routing predecessors scores 1.0, above
// every operation that has some, so the search leaves it alone; an unplaced
// one scores MIN_SCORE_NOT_ASSIGNED when asked directly.
//
// The earliest begin is the one the placement's forward properties hold:
// the local search refreshes them before it scores, and the score only
// reads. Keys: the base's ("weight", "timesWeightForDayInterval").
class EvaluationFunctionForHasGapWithPrevOperation : public EvaluationFunctionWithWeight {
 public:
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;
};

}  // namespace algorithm
