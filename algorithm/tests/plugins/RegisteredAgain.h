#pragma once

// The name the duplicate-registration plug-in registers a second time, the
// register it goes to, and the class that must keep the name.
#include <string>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"

namespace registeredAgain {

inline const std::string& key() { return aps::RegistersKey::ASSIGN_HELPER; }
inline const char* name() { return "withSplit"; }
using FirstClass = aps::OperationAssignHelperWithSplit;

}  // namespace registeredAgain
