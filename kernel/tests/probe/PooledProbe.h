#pragma once

#include <string>

namespace probe {

// A pooled type whose pool both the test binary and a test plug-in
// instantiate; both must reach one pool and one live count.
struct PooledProbe {
  std::string text;
};

}  // namespace probe
