// Group "ResourceCompareStrategys": the resource-selection strategies that
// rank candidate placements.
#include "registers/RegistrationGroups.h"

#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

ResourceCompareStrategys::ResourceCompareStrategys() {
  printGroupStart("ResourceCompareStrategys");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::RESOURCE_COMPARE);
  // rows: the 19 resource-selection strategies, in their table order
  printGroupEnd("ResourceCompareStrategys");
}

}  // namespace registersManager
