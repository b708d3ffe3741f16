#pragma once

#include "kernel/utility/Singleton.h"
#include "objweave/ClassRegister.h"

namespace algorithm {

// The operation compare values ("sameProduct", "numSpec", ...) by name. Kept
// apart from the keyed registry because only the resource-led solver and the
// customer continue rules create them; each merges it into its decoder just
// before binding its list.
class OperationContinueConditionModules : public objweave::ClassRegister,
                                          public aps::Singleton<OperationContinueConditionModules> {
 public:
  virtual ~OperationContinueConditionModules();

  OperationContinueConditionModules(const OperationContinueConditionModules&) = delete;
  OperationContinueConditionModules& operator=(const OperationContinueConditionModules&) = delete;

 private:
  friend class aps::Singleton<OperationContinueConditionModules>;
  OperationContinueConditionModules();
};

}  // namespace algorithm
