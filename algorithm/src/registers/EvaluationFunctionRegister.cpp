// Group "EvaluationFunctionStrategies": the score functions the local search
// and the greedy solver create by name.
#include "registers/RegistrationGroups.h"

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForPersonalOrDeviceUtilizationRate.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForProductionCycle.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForResidenceTime.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSpecBoundaries.h"
#include "kernel/kernel/RegistersKey.h"

namespace algorithm {

EvaluationFunctionStrategies::EvaluationFunctionStrategies() {
  using registersManager::registerClass;
  const std::string& key = aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY;
  registersManager::printGroupStart("EvaluationFunctionStrategies");
  aps::RegistersManager::getOrCreateRegister(key);
  // rows: the nine evaluation functions, in their table order
  registerClass<EvaluationFunctionForProductionCycle>(key, "productionCycle");
  registerClass<EvaluationFunctionForPersonalOrDeviceUtilizationRate>(key, "personalOrDeviceUtilizationRate");
  registerClass<EvaluationFunctionForResidenceTime>(key, "residenceTime");
  registerClass<EvaluationFunctionForSpecBoundaries>(key, "specBoundaries");
  registersManager::printGroupEnd("EvaluationFunctionStrategies");
}

}  // namespace algorithm
