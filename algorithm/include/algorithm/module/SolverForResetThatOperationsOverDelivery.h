#pragma once

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "resetThatOperationsOverDelivery": after a forward pass, takes back every
// backlog operation that the pass finished before it was due, so a backward
// pass can place it as late as its due date allows and inventory does not
// wait for its order. An operation is kept when one of its placed parts
// ends at or after its work order's due date (lateness cannot be bought
// back by moving it later). A reset operation is unplaced, merged back from
// its parts, marked "complete" and remembers the latest begin and the
// resources of its former placement for the backward pass's comparators;
// the backlog then holds exactly the reset operations. A part that never
// got a schedule is merged back with the others; a frozen part (on a
// resource's fixed timeline) stays where the input put it.
class SolverForResetThatOperationsOverDelivery
    : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "resetThatOperationsOverDelivery"; }

  // Binds no key: its settings object is empty.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;
};

}  // namespace algorithm
