#pragma once

// The name the duplicate-registration plug-in registers a second time, the
// register it goes to, and the class that must keep the name. One place, so
// the name can move to the assign helpers ("withSplit" under
// aps::RegistersKey::ASSIGN_HELPER, kept by aps::OperationAssignHelperWithSplit)
// once they are registered.
#include <string>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/strategy/CacheForOperationSelection.h"

namespace registeredAgain {

inline const std::string& key() { return aps::RegistersKey::CACHE_FOR_OPERATION_SELECTION; }
inline const char* name() { return "cacheForMinGap"; }
using FirstClass = aps::CacheForOperationSelection;

}  // namespace registeredAgain
