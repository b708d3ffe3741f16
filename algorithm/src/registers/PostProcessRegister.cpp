// Group "PostProcessStrategy" of the algorithm library: its schedule
// post-processors, beside the kernel's own steps.
#include "registers/RegistrationGroups.h"

#include "algorithm/strategies/postProcessors/MinGapStrategyForPostSplit.h"
#include "algorithm/strategies/postProcessors/PostProcessForReduceInventory.h"
#include "algorithm/strategies/postProcessors/ScheduleTogether.h"
#include "algorithm/strategies/postProcessors/StrategyForCIPSplit.h"
#include "algorithm/strategies/postProcessors/StrategyForShiftSplit.h"
#include "algorithm/strategies/postProcessors/TimeBoundaryValidator.h"
#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

// Runs during static initialisation, after the operation-ordering group and before
// PreProcessStrategy. The kernel has steps of its own for the same purpose, so a name added here
// should be checked against those as well as against the five other rows.
PostProcessStrategy::PostProcessStrategy() {
  printGroupStart("PostProcessStrategy");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::POST_PROCESS);
  // rows: the six schedule post-processors, in their table order
  registerClass<algorithm::StrategyForCIPSplit>(aps::RegistersKey::POST_PROCESS, "splitByCIP");
  registerClass<algorithm::StrategyForShiftSplit>(aps::RegistersKey::POST_PROCESS, "splitByShift");
  registerClass<algorithm::MinGapStrategyForPostSplit>(aps::RegistersKey::POST_PROCESS, "minGapProcessor");
  // This name starts with a capital, unlike the other five, and must keep it to match settings
  // written that way.
  registerClass<algorithm::TimeBoundaryValidator>(aps::RegistersKey::POST_PROCESS, "TimeBoundaryValidator");
  registerClass<algorithm::ScheduleTogether>(aps::RegistersKey::POST_PROCESS, "scheduleTogether");
  registerClass<algorithm::PostProcessForReduceInventory>(aps::RegistersKey::POST_PROCESS, "reduceInventory");
  // Reached once the six rows have returned, so a start line without this end line on the console
  // points to a row of this group.
  printGroupEnd("PostProcessStrategy");
}

}  // namespace registersManager
