#pragma once

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "preProcessForInfinityResource": every resource of the context becomes of
// unlimited capacity for the modules after it, so a chain can plan against
// demand alone (where the load would go, not whether it fits). Setting the
// flag resets each resource's current plan. Repeating it changes nothing
// more. No settings.
class PreProcessForInifinityResource : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;
};

}  // namespace algorithm
