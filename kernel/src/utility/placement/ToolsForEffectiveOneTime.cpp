/*
 * Makes an operation's split effective on construction and calls retrieve on it at destruction; a
 * null operation is skipped.
 */
#include "kernel/utility/ToolsForEffectiveOneTime.h"

#include "kernel/obj/Operation.h"

namespace kernel {

ToolsForEffectiveOneTime::ToolsForEffectiveOneTime(aps::Operation* operation) : operation_(operation) {
  if (operation_) operation_->makeTheSplitEffective(true);
}

ToolsForEffectiveOneTime::~ToolsForEffectiveOneTime() {
  if (operation_) operation_->retrieve(true);
}

}  // namespace kernel
