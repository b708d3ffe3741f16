#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/IEvaluationFunction.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// The score the local search compares plans by: the sum of the configured
// scores ("evaluationFunctions", kinds of the "Evaluation Function Strategy"
// register, required), kept as a signed 32-bit whole number that drops the
// fraction after each child. Fractions below one point therefore never move
// a plan (a child's -0.9 adds nothing), and a sum that leaves the 32-bit
// range, or is not a number, becomes the lowest 32-bit value: an unplaced
// operation, which every weighted kind scores with the lowest double, ranks
// worst without the sum overflowing. No children score 0.
class EvaluationFunction : public aps::IEvaluationFunction {
 public:
  double getScore(const aps::Operation* operation, const aps::ApsContext* context) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;

  std::vector<boost::shared_ptr<aps::IEvaluationFunction>> evaluationFunctions;
};

}  // namespace algorithm
