// A test plug-in that answers where it finds the library's schedule-kind
// register, for the test to compare with what it reaches itself.
#include "algorithm/registers/ScheduleModules.h"

extern "C" void* scheduleModulesSeenByPlugin() { return &aps::Singleton<algorithm::ScheduleModules>::instance(); }
