#pragma once

#include "kernel/utility/IOperationAssignHelper.h"

namespace aps {

// "withoutSplit": places an operation whole, never cut by batch sizes. A
// split piece is placed as it stands, exactly as the base helper does. An
// operation of its own is placed as one piece of all it has left (frozen
// pieces and pieces placed earlier keep their quantity), which the helper
// makes effective once the post-process chain accepts it: plans, routing
// neighbours and key figures know an operation's placements only through
// its pieces. So its chain commits without making a split effective
// ("justSetAssign"), and a chain that would is refused at binding. A block
// that holds only part of the work (an operation with a minimum piece length
// stopped at a gap) is never taken: the rest would have no piece.
class OperationAssignHelperWithoutSplit : public IOperationAssignHelper {
 public:
  OperationAssignHelperWithoutSplit();

  IOperationAssignHelper* clone() const override;
  bool assign(const Parameter& parameter) const override;
  // "postProcessors" (a list, or an object holding "strategies") and
  // "preProcess"; the post-process steps can bind this helper as "helper".
  void setBind(objweave::Binder* binder, bool decoding) override;
  bool isSplitHelper() const override { return false; }
};

}  // namespace aps
