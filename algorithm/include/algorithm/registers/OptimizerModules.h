#pragma once

#include "kernel/utility/Singleton.h"
#include "objweave/ClassRegister.h"

namespace algorithm {

// The optimisers the local search's "optimizers" list may name. Not reachable
// through the keyed registry: the local search merges it into its decoder
// only while it binds that key, so once bound the chain's register no longer
// knows the names. One object per process, built on first use.
class OptimizerModules : public objweave::ClassRegister, public aps::Singleton<OptimizerModules> {
 public:
  virtual ~OptimizerModules();

  OptimizerModules(const OptimizerModules&) = delete;
  OptimizerModules& operator=(const OptimizerModules&) = delete;

 private:
  friend class aps::Singleton<OptimizerModules>;
  OptimizerModules();
};

}  // namespace algorithm
