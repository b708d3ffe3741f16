/*
 * Adds up the scores of the child functions as a 32-bit integer and binds the list of children
 * from the configuration.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunction.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "objweave/Binder.h"

namespace algorithm {

double EvaluationFunction::getScore(const aps::Operation* operation, const aps::ApsContext* context) const {
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  std::int32_t sum = 0;
  for (const boost::shared_ptr<aps::IEvaluationFunction>& child : evaluationFunctions) {
    // The fraction is cut after each addition, not at the end: two children scoring 0.6 each give
    // 0, not 1. A total outside the 32-bit range, on either side, becomes the lowest value, and
    // the next child is added to that.
    const double whole = std::trunc(child->getScore(operation, context) + sum);
    // Negated so that not-a-number falls here too.
    sum = !(whole >= lowest && whole <= highest) ? std::numeric_limits<std::int32_t>::min()
                                                 : static_cast<std::int32_t>(whole);
  }
  return sum;
}

void EvaluationFunction::setBind(objweave::Binder* binder, bool) {
  // Declared outside the if so that the backup lives until the children have been bound, not just
  // to the end of the block.
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY));
  }
  binder->bindDynamicTypeImp("evaluationFunctions", evaluationFunctions, static_cast<const Json::Value*>(nullptr));
}

}  // namespace algorithm
