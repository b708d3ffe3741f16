// Group "PreProcessStrategy" of the algorithm library: its pre-processing
// steps, beside the kernel's own.
#include "registers/RegistrationGroups.h"

#include "algorithm/strategy/preProcess/PreProcessForSSEE.h"
#include "algorithm/strategy/preProcess/PreSplitForQuexal.h"
#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

PreProcessStrategy::PreProcessStrategy() {
  printGroupStart("PreProcessStrategy");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::PRE_PROCESS);
  registerClass<algorithm::PreSplitForQuexal>(aps::RegistersKey::PRE_PROCESS,
                                             algorithm::PreSplitForQuexal::ClassName());
  registerClass<algorithm::PreProcessForSSEE>(aps::RegistersKey::PRE_PROCESS,
                                             algorithm::PreProcessForSSEE::ClassName());
  // rows, in this order: QuexalPreSplit, forcingSSEE
  printGroupEnd("PreProcessStrategy");
}

}  // namespace registersManager
