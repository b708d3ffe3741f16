#pragma once

#include "kernel/utility/Singleton.h"
#include "objweave/ClassRegister.h"

namespace algorithm {

// The key figures the greedy solver scores candidate plans by ("kpiTarget"),
// by name. Only that solver creates them, so they stay out of the keyed
// registry.
class KPIModules : public objweave::ClassRegister, public aps::Singleton<KPIModules> {
 public:
  virtual ~KPIModules();

  KPIModules(const KPIModules&) = delete;
  KPIModules& operator=(const KPIModules&) = delete;

 private:
  friend class aps::Singleton<KPIModules>;
  KPIModules();
};

}  // namespace algorithm
