#include "kernel/kernel/RegistersManager.h"

namespace aps {

// Defined here rather than inline so the one object is the kernel library's:
// every deliverable links the kernel, and the dynamic loader binds them all to
// this definition.
RegistersManager& RegistersManager::instance() {
  static RegistersManager manager;
  return manager;
}

}  // namespace aps
