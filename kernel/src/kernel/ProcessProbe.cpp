/*
 * Hands each caller the same mutable string, which starts empty.
 */
#include "kernel/kernel/ProcessProbe.h"

namespace kernel {

std::string& processProbe() {
  static std::string value;
  return value;
}

}  // namespace kernel
