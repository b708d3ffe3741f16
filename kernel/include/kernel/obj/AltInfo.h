#pragma once

#include <string>

namespace objweave {
class Binder;
}

namespace aps {

// The group of interchangeable materials an input line belongs to, and the
// rate at which this material stands in for the group.
class AltInfo {
 public:
  std::string altPartGroup;
  float altRate = 0.0f;

  // Both keys are required.
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace aps
