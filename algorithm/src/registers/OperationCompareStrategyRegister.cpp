// Group "OperationCompareStrategys": the operation-ordering strategies the
// configuration loader installs in the scheduling parameter.
#include "registers/RegistrationGroups.h"

#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

OperationCompareStrategys::OperationCompareStrategys() {
  printGroupStart("OperationCompareStrategys");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::OPERATION_COMPARE);
  // rows: the 33 operation-ordering strategies, in their table order
  printGroupEnd("OperationCompareStrategys");
}

}  // namespace registersManager
