/*
 * Keeps one string that callers share by reference.
 */
#include "../probe/ProcessProbe.h"

namespace probe {

std::string& processProbe() {
  // Built empty on the first call, even during static initialisation.
  static std::string value;
  return value;
}

}  // namespace probe
