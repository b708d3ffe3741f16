/*
 * Supplies evaluation functions with an empty binding and a plain average of their scores.
 */
#include "kernel/strategy/IEvaluationFunction.h"

#include "kernel/obj/Operation.h"

namespace aps {

IEvaluationFunction::~IEvaluationFunction() = default;

void IEvaluationFunction::setBind(objweave::Binder*, bool) {}

double IEvaluationFunction::getScoreMean(const std::list<boost::shared_ptr<Operation>>& operations,
                                         const ApsContext* context) const {
  double sum = 0.0;
  for (const boost::shared_ptr<Operation>& operation : operations) sum += getScore(operation.get(), context);
  // Scores 2 and 4 give 3. The count is the divisor, so the list must not be empty.
  return sum / static_cast<double>(operations.size());
}

}  // namespace aps
