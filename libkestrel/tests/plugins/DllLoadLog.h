#pragma once

#include <string>
#include <vector>

#include "kernel/utility/Singleton.h"

namespace dlltest {

// What the test plug-ins did when they were loaded, in order: "static:" or
// "init:" followed by the path of the library file that did it.
struct DllLoadLog : aps::Singleton<DllLoadLog> {
  std::vector<std::string> events;
};

}  // namespace dlltest
