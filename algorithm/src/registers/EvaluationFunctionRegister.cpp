// Group "EvaluationFunctionStrategies": the score functions the local search
// and the greedy solver create by name.
#include "registers/RegistrationGroups.h"

#include "kernel/kernel/RegistersKey.h"

namespace algorithm {

EvaluationFunctionStrategies::EvaluationFunctionStrategies() {
  registersManager::printGroupStart("EvaluationFunctionStrategies");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY);
  // rows: the nine evaluation functions, in their table order
  registersManager::printGroupEnd("EvaluationFunctionStrategies");
}

}  // namespace algorithm
