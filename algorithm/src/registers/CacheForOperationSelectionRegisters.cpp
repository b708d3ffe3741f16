// Group "CacheForOperationSelection": the cache that parks operations a
// post-processor took out again until their resource reaches their time.
#include "registers/RegistrationGroups.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/strategy/CacheForOperationSelection.h"

namespace registersManager {

CacheForOperationSelection::CacheForOperationSelection() {
  printGroupStart("CacheForOperationSelection");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::CACHE_FOR_OPERATION_SELECTION);
  aps::RegistersManager::regist<aps::CacheForOperationSelection>(aps::RegistersKey::CACHE_FOR_OPERATION_SELECTION);
  printGroupEnd("CacheForOperationSelection");
}

}  // namespace registersManager
