#pragma once

#include "kernel/utility/Singleton.h"
#include "objweave/ClassRegister.h"

namespace algorithm {

// The schedule comparators a comparator list may name ("longRest",
// "minimalConversion", ...). Kept apart from the keyed registry because only
// the owners of such lists (the customer rule set, the resource-led solver)
// create them: each merges this register into its decoder just before it
// binds its list. One object per process, built on first use.
class ScheduleComparatorModules : public objweave::ClassRegister, public aps::Singleton<ScheduleComparatorModules> {
 public:
  virtual ~ScheduleComparatorModules();

  ScheduleComparatorModules(const ScheduleComparatorModules&) = delete;
  ScheduleComparatorModules& operator=(const ScheduleComparatorModules&) = delete;

 private:
  friend class aps::Singleton<ScheduleComparatorModules>;
  ScheduleComparatorModules();
};

}  // namespace algorithm
