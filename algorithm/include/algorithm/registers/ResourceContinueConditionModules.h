#pragma once

#include "kernel/utility/Singleton.h"
#include "objweave/ClassRegister.h"

namespace algorithm {

// The limits on a run of the resource-led solver ("MaxOperationCountLimit",
// ...) by name. Only that solver creates them, so they stay out of the keyed
// registry; it merges this register into its decoder before binding them.
class ResourceContinueConditionModules : public objweave::ClassRegister,
                                         public aps::Singleton<ResourceContinueConditionModules> {
 public:
  virtual ~ResourceContinueConditionModules();

  ResourceContinueConditionModules(const ResourceContinueConditionModules&) = delete;
  ResourceContinueConditionModules& operator=(const ResourceContinueConditionModules&) = delete;

 private:
  friend class aps::Singleton<ResourceContinueConditionModules>;
  ResourceContinueConditionModules();
};

}  // namespace algorithm
