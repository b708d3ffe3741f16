#pragma once

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Fits the time window of every operation listed in a work order's plan
// units into the context's planning horizon. Windows are recomputed from the
// input windows, so a run after a change of horizon widens them as well as
// narrows them. The data loader runs it on every load; a chain may name it
// again after a module that moved the horizon. It keeps no state.
class TimeBoundaryUpdateModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  // No settings.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;
};

}  // namespace algorithm
