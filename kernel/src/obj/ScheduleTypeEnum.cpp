/*
 * Holds the printable names of the schedule types; the plan dump indexes them by the type value.
 */
#include "kernel/obj/ScheduleTypeEnum.h"

namespace aps {

const char* ScheduleTypeEnum::enum_str_info[] = {"none",           "dummySchedule",   "operationSchedule",
                                                 "processSchedule", "setupSchedule",  "cleanupSchedule",
                                                 "bufferSchedule",  "workSchedule"};

}  // namespace aps
