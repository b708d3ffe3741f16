#pragma once

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"

namespace algorithm {

// The changeover time around an operation on its main resource: its own
// setup and cleanup pieces, the setup piece of the next other operation's
// first piece when that directly follows, and the cleanup piece of the
// nearest earlier other operation when that directly precedes; minus the
// whole seconds of the total. A neighbour's switch counts because moving the
// operation is what creates or removes it.
//
// Only resources with a changeover table take part: without one, without
// placement or without a main resource the score is 0. A plan that does not
// hold the operation's pieces, or a total that is not a duration, scores
// MIN_SCORE (a broken placement is never the best). Keys: the base's.
class EvaluationFunctionForSwitchTask : public EvaluationFunctionWithWeight {
 public:
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;
};

}  // namespace algorithm
