#pragma once

#include "kernel/utility/Singleton.h"
#include "objweave/ClassRegister.h"

namespace algorithm {

// The move validators an optimiser's "validators" list may name
// ("adjustableDateValidator"). Kept apart from the keyed registry because
// only optimisers create them: each merges this register into its decoder
// while it binds that one key. One object per process, built on first use.
class AdjustValidatorModules : public objweave::ClassRegister, public aps::Singleton<AdjustValidatorModules> {
 public:
  virtual ~AdjustValidatorModules();

  AdjustValidatorModules(const AdjustValidatorModules&) = delete;
  AdjustValidatorModules& operator=(const AdjustValidatorModules&) = delete;

 private:
  friend class aps::Singleton<AdjustValidatorModules>;
  AdjustValidatorModules();
};

}  // namespace algorithm
