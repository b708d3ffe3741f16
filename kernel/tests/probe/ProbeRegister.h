#pragma once

#include "kernel/utility/Singleton.h"
#include "objweave/ClassRegister.h"

namespace probe {

// A class register held as a process-wide singleton, as the system's
// registers are; the test plug-in adds a class to it from a static
// initialiser when it is loaded.
struct ProbeRegister : objweave::ClassRegister, aps::Singleton<ProbeRegister> {};

}  // namespace probe
