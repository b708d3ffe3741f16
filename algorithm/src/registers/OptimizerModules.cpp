#include "algorithm/registers/OptimizerModules.h"

namespace algorithm {

OptimizerModules::OptimizerModules() {
  // rows, in this order: optimizerForWaitingMaterial, optimizerForHasGapWithPrevOperation,
  // optimizerForSwitchTask, optimizerForDueDate, optimizerForInventoryLimit
}

OptimizerModules::~OptimizerModules() = default;

}  // namespace algorithm

// The library's own copy of the accessor, as every deliverable that reaches
// the register has one; the dynamic linker binds them all to one object.
template algorithm::OptimizerModules& aps::Singleton<algorithm::OptimizerModules>::instance<>();
