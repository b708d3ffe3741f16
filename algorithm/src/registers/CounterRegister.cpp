// Group "Counters" of the algorithm library: its capacity counters, added to
// the "Counters" register behind the kernel's own.
#include "registers/RegistrationGroups.h"

#include "algorithm/counters/InventoryBoundaries.h"
#include "algorithm/counters/InventoryCounter.h"
#include "algorithm/counters/ResourceLimitOneTime.h"
#include "kernel/kernel/RegistersKey.h"

namespace algorithm {

Counters::Counters() {
  registersManager::printGroupStart("Counters");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::COUNTERS);
  // rows, in this order: resourceLimitOneTime, inventoryCounter, inventoryBoundaries
  registersManager::registerClass<ResourceLimitOneTime>(aps::RegistersKey::COUNTERS, "resourceLimitOneTime");
  registersManager::registerClass<lunmar::InventoryCounter>(aps::RegistersKey::COUNTERS, "inventoryCounter");
  registersManager::registerClass<InventoryBoundaries>(aps::RegistersKey::COUNTERS, "inventoryBoundaries");
  registersManager::printGroupEnd("Counters");
}

}  // namespace algorithm
