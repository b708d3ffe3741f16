#pragma once

namespace aps {
class Operation;
}

namespace kernel {

// Scope guard for a post-process step that places further operations while
// the current piece is still pending: the piece counts as effective (its
// quantity taken from its parent) for the scope, and is folded back into the
// parent when the scope ends.
class ToolsForEffectiveOneTime {
 public:
  // Null guards nothing.
  explicit ToolsForEffectiveOneTime(aps::Operation* operation);
  ~ToolsForEffectiveOneTime();
  ToolsForEffectiveOneTime(const ToolsForEffectiveOneTime&) = delete;
  ToolsForEffectiveOneTime& operator=(const ToolsForEffectiveOneTime&) = delete;

 private:
  aps::Operation* operation_;
};

}  // namespace kernel
