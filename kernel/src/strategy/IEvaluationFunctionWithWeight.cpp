/*
 * Scores an operation as its unweighted score times a weight, which is 1 unless bound otherwise.
 */
#include "kernel/strategy/IEvaluationFunctionWithWeight.h"

#include <limits>

#include "kernel/obj/Operation.h"
#include "objweave/Binder.h"

namespace aps {

IEvaluationFunctionWithWeight::IEvaluationFunctionWithWeight() : weight(1.0) {}
IEvaluationFunctionWithWeight::~IEvaluationFunctionWithWeight() = default;

double IEvaluationFunctionWithWeight::getScore(const Operation* operation, const ApsContext* context) const {
  // An operation without a schedule gets the lowest finite double, unweighted, so no finite score
  // ranks below it.
  if (!operation->getSchedule()) return std::numeric_limits<double>::lowest();
  const double score = getScoreWithoutWeight(operation, context);
  // With weight 2, a score of 3 becomes 6.
  return getWeight(operation, context) * score;
}

void IEvaluationFunctionWithWeight::setBind(objweave::Binder* binder, bool) {
  binder->bind("weight", weight, &weight);
}

double IEvaluationFunctionWithWeight::getWeight(const Operation*, const ApsContext*) const { return weight; }

}  // namespace aps
