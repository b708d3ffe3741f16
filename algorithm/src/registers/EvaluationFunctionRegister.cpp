// Group "EvaluationFunctionStrategies": the score functions the local search
// and the greedy solver create by name.
#include "registers/RegistrationGroups.h"

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForDueDate.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForHasGapWithPrevOperation.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForInventory.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForPersonalOrDeviceUtilizationRate.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForProductionCycle.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForResidenceTime.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSpecBoundaries.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSwitchTask.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForWaitingMaterial.h"
#include "kernel/kernel/RegistersKey.h"

namespace algorithm {

// Makes sure the register exists and then adds one class per name, all under the same key. The
// string beside each class is the name it is created by, so changing a string breaks callers that
// still use the old one, whereas renaming a class does not.
EvaluationFunctionStrategies::EvaluationFunctionStrategies() {
  using registersManager::registerClass;
  // One key for all rows keeps the functions in a single register.
  const std::string& key = aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY;
  registersManager::printGroupStart("EvaluationFunctionStrategies");
  // Called for its effect alone; the rows below reach the register again through the key.
  aps::RegistersManager::getOrCreateRegister(key);
  // rows: the nine evaluation functions, in their table order
  registerClass<EvaluationFunctionForDueDate>(key, "evaluationFunctionForDueDate");
  registerClass<EvaluationFunctionForSwitchTask>(key, "evaluationFunctionForSwitchTask");
  registerClass<EvaluationFunctionForWaitingMaterial>(key, "evaluationFunctionForWaitingMaterial");
  registerClass<EvaluationFunctionForHasGapWithPrevOperation>(key, "evaluationFunctionForHasGapWithPrevOperation");
  registerClass<EvaluationFunctionForInventory>(key, "evaluationFunctionForInventory");
  // From here on the names drop the common prefix: this class is found as "productionCycle", not
  // as "evaluationFunctionForProductionCycle", unlike the rows above.
  registerClass<EvaluationFunctionForProductionCycle>(key, "productionCycle");
  registerClass<EvaluationFunctionForPersonalOrDeviceUtilizationRate>(key, "personalOrDeviceUtilizationRate");
  registerClass<EvaluationFunctionForResidenceTime>(key, "residenceTime");
  registerClass<EvaluationFunctionForSpecBoundaries>(key, "specBoundaries");
  registersManager::printGroupEnd("EvaluationFunctionStrategies");
}

}  // namespace algorithm
