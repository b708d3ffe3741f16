#pragma once

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "solverForQEBSheetMetal": plans the sheet-metal site's backlog forwards,
// takes back what that pass finished before it was due, and plans that
// again backwards, latest last start first and each on the resources it
// had, so early work moves as close to its due date as it can and stock
// waits less. Each pass works on a clone of the context (its own
// direction, strategies, backlog and dump folder); placements land in the
// shared plans, so the context's own backlog and parameter stay as they are.
// Work the reset keeps (late work, frozen pieces) stays on the plan, and a
// backward placement never begins before what its placed predecessors allow.
// The plan then keeps the forward rule of a routing: work whose predecessor
// the backward pass could not place again is taken off the plan and waits
// for it with "PREVIOUS_OR_NEXT_UN_SCHEDULED".
class SolverForQEBSheetMetal : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "solverForQEBSheetMetal"; }

  // Binds no key: its settings object is empty.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;
};

}  // namespace algorithm
