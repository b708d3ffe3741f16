// Group "OperationAssignStrategy_": the strategies that choose the time of a
// placement ("assignStrategyForOperation" names one).
#include "registers/RegistrationGroups.h"

#include "algorithm/strategy/OperationAssignStrategy4FixedBeginTime.h"
#include "algorithm/strategy/OperationAssignStrategy4FixedTime.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "kernel/kernel/RegistersKey.h"

namespace algorithm {

OperationAssignStrategy_::OperationAssignStrategy_() {
  registersManager::printGroupStart("OperationAssignStrategy_");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::ASSIGN_STRATEGY);
  // One reference serves the four rows, so they cannot drift to different keys when one of them is
  // edited.
  const std::string& key = aps::RegistersKey::ASSIGN_STRATEGY;
  registersManager::registerClass<OperationAssignStrategy4LastAssignable>(key, "Last");
  // The name shares no word with FreeTime, so this row is the place to look up which class
  // "EarliestAvailable" selects.
  registersManager::registerClass<OperationAssignStrategy4FreeTime>(key, "EarliestAvailable");
  // This name and "fixedProcessTime" differ by one word but select different classes. Swapping the
  // two strings would still compile.
  registersManager::registerClass<OperationAssignStrategy4FixedBeginTime>(key, "fixedProcessBeginTime");
  registersManager::registerClass<OperationAssignStrategy4FixedTime>(key, "fixedProcessTime");
  registersManager::printGroupEnd("OperationAssignStrategy_");
}

}  // namespace algorithm
