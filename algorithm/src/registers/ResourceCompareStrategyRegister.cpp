// Group "ResourceCompareStrategys": the resource-selection strategies that
// rank candidate placements.
#include "registers/RegistrationGroups.h"

#include "algorithm/strategy/resource/ResourceCompareByDuration.h"
#include "algorithm/strategy/resource/ResourceCompareByFit.h"
#include "algorithm/strategy/resource/ResourceCompareByTime.h"
#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

ResourceCompareStrategys::ResourceCompareStrategys() {
  printGroupStart("ResourceCompareStrategys");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::RESOURCE_COMPARE);
  const std::string& key = aps::RegistersKey::RESOURCE_COMPARE;
  // rows: the 19 resource-selection strategies, in their table order; a
  // comment holds the place of each row still to come
  // highestPriority
  registerClass<algorithm::ResourceCompareByLastSchedule>(key, "lastScheduled");
  registerClass<algorithm::ResourceCompareByEarliestAvailable>(key, "earliestAvailable");
  registerClass<algorithm::ResourceCompareBySwitchDurMinimize>(key, "switchDurMinimize");
  registerClass<algorithm::ResourceCompareByProcessDurMinimize>(key, "processDurMinimize");
  // sameProductFirst, sameOrderFirst
  registerClass<algorithm::ResourceCompareByTagMinimize>(key, "resourceTagMinimize");
  // sameLineFirst
  registerClass<algorithm::ResourceCompareByLoadBalance>(key, "loadBalance");
  registerClass<algorithm::ResourceCompareByEarlistForAssignedSchedules>(key, "earliestEndForAssignedSchedules");
  registerClass<algorithm::ResourceCompareByDueDate>(key, "dueDate");
  // establishmentBalance, dueDateWithExtra
  registerClass<algorithm::ResourceCompareByProcessDurMinimize>(key, "compareByProcessRate");
  registerClass<algorithm::ResourceCompareByGroup>(key, "compareByGroup");
  // compareByTransport, compareByGroupGapDur
  registerClass<algorithm::ResourceCompareByEndTime>(key, "compareByEndTime");
  printGroupEnd("ResourceCompareStrategys");
}

}  // namespace registersManager
