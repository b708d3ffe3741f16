#pragma once

#include "kernel/utility/Singleton.h"

namespace probe {

// A singleton type instantiated separately by the test binary and by the test
// plug-in; both must reach one object.
struct SharedCounter : aps::Singleton<SharedCounter> {
  int value = 0;
};

}  // namespace probe
