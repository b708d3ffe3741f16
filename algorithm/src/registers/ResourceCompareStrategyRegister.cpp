// Group "ResourceCompareStrategys": the resource-selection strategies that
// rank candidate placements.
#include "registers/RegistrationGroups.h"

#include "algorithm/strategy/resource/ResourceCompareByDueDateWithExtra.h"
#include "algorithm/strategy/resource/ResourceCompareByDuration.h"
#include "algorithm/strategy/resource/ResourceCompareByFit.h"
#include "algorithm/strategy/resource/ResourceCompareByGroupMembers.h"
#include "algorithm/strategy/resource/ResourceCompareByNeighbours.h"
#include "algorithm/strategy/resource/ResourceCompareByRouting.h"
#include "algorithm/strategy/resource/ResourceCompareByTime.h"
#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

// Runs during static initialisation, after PreProcessStrategy and before the Spec group. The 19
// rows cover 18 classes, because one class is registered under two names.
ResourceCompareStrategys::ResourceCompareStrategys() {
  printGroupStart("ResourceCompareStrategys");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::RESOURCE_COMPARE);
  // Sharing one reference keeps the rows on the same key; a row with its own constant could end up
  // in a different register without a compile error.
  const std::string& key = aps::RegistersKey::RESOURCE_COMPARE;
  // rows: the 19 resource-selection strategies, in their table order
  registerClass<algorithm::ResourceCompareByPriority>(key, "highestPriority");
  registerClass<algorithm::ResourceCompareByLastSchedule>(key, "lastScheduled");
  registerClass<algorithm::ResourceCompareByEarliestAvailable>(key, "earliestAvailable");
  registerClass<algorithm::ResourceCompareBySwitchDurMinimize>(key, "switchDurMinimize");
  // The same class appears again below as "compareByProcessRate", so a change to its ordering
  // affects configurations that use either name.
  registerClass<algorithm::ResourceCompareByProcessDurMinimize>(key, "processDurMinimize");
  registerClass<algorithm::ResourceCompareBySameProduct>(key, "sameProductFirst");
  registerClass<algorithm::ResourceCompareBySameOrder>(key, "sameOrderFirst");
  registerClass<algorithm::ResourceCompareByTagMinimize>(key, "resourceTagMinimize");
  registerClass<algorithm::ResourceCompareBySameLineFirst>(key, "sameLineFirst");
  registerClass<algorithm::ResourceCompareByLoadBalance>(key, "loadBalance");
  // The class name is misspelled and lacks the "End" that the registered name has, so search by
  // the string when starting from a configuration.
  registerClass<algorithm::ResourceCompareByEarlistForAssignedSchedules>(key, "earliestEndForAssignedSchedules");
  registerClass<algorithm::ResourceCompareByDueDate>(key, "dueDate");
  registerClass<algorithm::ResourceCompareByEstablishmentBalance>(key, "establishmentBalance");
  registerClass<algorithm::ResourceCompareByDueDateWithExtra>(key, "dueDateWithExtra");
  // A second name for ResourceCompareByProcessDurMinimize. Giving this name a behaviour of its own
  // would take a new class, not an edit to the shared one.
  registerClass<algorithm::ResourceCompareByProcessDurMinimize>(key, "compareByProcessRate");
  registerClass<algorithm::ResourceCompareByGroup>(key, "compareByGroup");
  registerClass<algorithm::ResourceCompareByTransport>(key, "compareByTransport");
  // Separate from "compareByGroup" above, although one name begins with the other.
  registerClass<algorithm::ResourceCompareByGroupGapDur>(key, "compareByGroupGapDur");
  registerClass<algorithm::ResourceCompareByEndTime>(key, "compareByEndTime");
  printGroupEnd("ResourceCompareStrategys");
}

}  // namespace registersManager
