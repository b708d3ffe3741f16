// Group "OperationBoundaryStrategies": the begin-time boundary counter, added
// to the "Counters" register after the library's other counters.
#include "registers/RegistrationGroups.h"

#include "algorithm/counters/OperationBoundaryForBeginTime.h"
#include "kernel/kernel/RegistersKey.h"

namespace algorithm {

OperationBoundaryStrategies::OperationBoundaryStrategies() {
  registersManager::printGroupStart("OperationBoundaryStrategies");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::COUNTERS);
  // row: operationBoundaryForBeginTime, through regist<T>
  aps::RegistersManager::regist<OperationBoundaryForBeginTime>(aps::RegistersKey::COUNTERS);
  registersManager::printGroupEnd("OperationBoundaryStrategies");
}

}  // namespace algorithm
