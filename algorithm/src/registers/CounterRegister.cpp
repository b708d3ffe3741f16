// Group "Counters" of the algorithm library: its capacity counters, added to
// the "Counters" register behind the kernel's own.
#include "registers/RegistrationGroups.h"

#include "kernel/kernel/RegistersKey.h"

namespace algorithm {

Counters::Counters() {
  registersManager::printGroupStart("Counters");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::COUNTERS);
  // rows, in this order: resourceLimitOneTime, inventoryCounter, inventoryBoundaries
  registersManager::printGroupEnd("Counters");
}

}  // namespace algorithm
