// Group "PostProcessStrategy" of the algorithm library: its schedule
// post-processors, beside the kernel's own steps.
#include "registers/RegistrationGroups.h"

#include "algorithm/strategies/postProcessors/PostProcessForReduceInventory.h"
#include "algorithm/strategies/postProcessors/TimeBoundaryValidator.h"
#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

PostProcessStrategy::PostProcessStrategy() {
  printGroupStart("PostProcessStrategy");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::POST_PROCESS);
  // rows: the six schedule post-processors, in their table order
  registerClass<algorithm::TimeBoundaryValidator>(aps::RegistersKey::POST_PROCESS, "TimeBoundaryValidator");
  registerClass<algorithm::PostProcessForReduceInventory>(aps::RegistersKey::POST_PROCESS, "reduceInventory");
  printGroupEnd("PostProcessStrategy");
}

}  // namespace registersManager
