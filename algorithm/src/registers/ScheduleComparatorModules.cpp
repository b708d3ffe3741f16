#include "algorithm/registers/ScheduleComparatorModules.h"

#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForOrder.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForRest.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForSwitch.h"

namespace algorithm {

ScheduleComparatorModules::ScheduleComparatorModules() {
  // "earlistBeginTime" comes first, with the customer rule set's comparators.
  regClass<ScheduleComparatorForEarlistBeginTime>("earlistBeginTime");
  regClass<ScheduleComparatorForLongRest>("longRest");
  regClass<ScheduleComparatorForLongTimeRest>("longTimeRest");
  regClass<ScheduleComparatorForSwitchDurMinimize>("minimalConversion");
  regClass<ScheduleComparatorForDueDate>("maximizeNeedMeet");
  regClass<ScheduleComparatorForMinProcessDur>("productionLineShortest");
  regClass<ScheduleComparatorForResourceTagMinimize>("cleanDisinfectionMinimize");
}

ScheduleComparatorModules::~ScheduleComparatorModules() = default;

}  // namespace algorithm

// The library's own copy of the accessor, as every deliverable that reaches
// the register has one; the dynamic linker binds them all to one object.
template algorithm::ScheduleComparatorModules& aps::Singleton<algorithm::ScheduleComparatorModules>::instance<>();
