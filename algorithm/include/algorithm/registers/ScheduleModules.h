#pragma once

#include "kernel/utility/Singleton.h"
#include "objweave/ClassRegister.h"

namespace algorithm {

// The kinds of fixed piece a resource record may bring ("processSchedule",
// "setupSchedule", "cleanupSchedule"). Kept apart from the keyed registry
// because only the data loader creates them; one object per process, so
// every loader of a run decodes with the same register.
class ScheduleModules : public objweave::ClassRegister, public aps::Singleton<ScheduleModules> {
 public:
  virtual ~ScheduleModules();

  ScheduleModules(const ScheduleModules&) = delete;
  ScheduleModules& operator=(const ScheduleModules&) = delete;

 private:
  friend class aps::Singleton<ScheduleModules>;
  ScheduleModules();
};

}  // namespace algorithm
