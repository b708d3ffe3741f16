#include "algorithm/registers/ScheduleModules.h"

#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/SetupSchedule.h"

namespace algorithm {

ScheduleModules::ScheduleModules() {
  regClass<aps::ProcessSchedule>("processSchedule");
  regClass<aps::SetupSchedule>("setupSchedule");
  regClass<aps::CleanupSchedule>("cleanupSchedule");
}

ScheduleModules::~ScheduleModules() = default;

}  // namespace algorithm

// The library's own copy of the accessor, as every deliverable that reaches
// the register has one; the dynamic linker binds them all to one object.
template algorithm::ScheduleModules& aps::Singleton<algorithm::ScheduleModules>::instance<>();
