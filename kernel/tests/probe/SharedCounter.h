#pragma once

#include "kernel/utility/Singleton.h"

namespace probe {

// A singleton type instantiated separately by the test binary and by the test
// plug-in; both must reach one object.
struct SharedCounter : aps::Singleton<SharedCounter> {
  int value = 0;
};

// A singleton type whose first instance() call is made by the test plug-in;
// the test binary must then get that object rather than make its own.
struct MadeByPlugin : aps::Singleton<MadeByPlugin> {
  int value = 0;
};

}  // namespace probe
