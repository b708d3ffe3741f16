// Group "OperationAssignStrategy_": the strategies that choose the time of a
// placement ("assignStrategyForOperation" names one).
#include "registers/RegistrationGroups.h"

#include "kernel/kernel/RegistersKey.h"

namespace algorithm {

OperationAssignStrategy_::OperationAssignStrategy_() {
  registersManager::printGroupStart("OperationAssignStrategy_");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::ASSIGN_STRATEGY);
  // rows, in this order: Last, EarliestAvailable, fixedProcessBeginTime, fixedProcessTime
  registersManager::printGroupEnd("OperationAssignStrategy_");
}

}  // namespace algorithm
