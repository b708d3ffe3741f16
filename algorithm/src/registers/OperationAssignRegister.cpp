// Group "SplitStrategy": the two operation assign helpers a solver's
// "assignHelper" setting chooses between.
#include "registers/RegistrationGroups.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"

namespace registersManager {

SplitStrategy::SplitStrategy() {
  printGroupStart("SplitStrategy");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::ASSIGN_HELPER);
  registerClass<aps::OperationAssignHelperWithSplit>(aps::RegistersKey::ASSIGN_HELPER, "withSplit");
  registerClass<aps::OperationAssignHelperWithoutSplit>(aps::RegistersKey::ASSIGN_HELPER, "withoutSplit");
  printGroupEnd("SplitStrategy");
}

}  // namespace registersManager
