// Group "OperationCompareStrategys": the operation-ordering strategies the
// configuration loader installs in the scheduling parameter.
#include "registers/RegistrationGroups.h"

#include "algorithm/strategy/operationCompare/GlassLineComparators.h"
#include "algorithm/strategy/operationCompare/OperationExprComparator.h"
#include "algorithm/strategy/operationCompare/OperationValueComparators.h"
#include "algorithm/strategy/operationCompare/RoutingAggregateComparators.h"
#include "algorithm/strategy/operationCompare/SpecValueComparator.h"
#include "algorithm/strategy/operationCompare/SpecifiedOperationPriorityComparator.h"
#include "algorithm/strategy/operationCompare/TopOrderComparators.h"
#include "algorithm/strategy/operationCompare/WorkOrderAggregateComparators.h"
#include "algorithm/strategy/operationCompare/WorkOrderValueComparators.h"
#include "algorithm/strategy/OperationCompareForDumoFirst.h"
#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

// Runs during static initialisation, after OperationBoundaryStrategies and before
// PostProcessStrategy. A new strategy needs its header included above and a row here with a name
// that differs from the others under this key; the compiler does not notice two rows with the same
// string.
OperationCompareStrategys::OperationCompareStrategys() {
  printGroupStart("OperationCompareStrategys");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::OPERATION_COMPARE);
  // The reference keeps the long table to one key, so a row cannot land in another register by a
  // slip in the constant. It refers to the kernel's constant, which therefore needs its value
  // before this library's globals are constructed.
  const std::string& key = aps::RegistersKey::OPERATION_COMPARE;
  // rows: the 33 operation-ordering strategies, in their table order
  registerClass<algorithm::OperationCompareByWODueDate>(key, "dueDateForWorkOrder");
  registerClass<algorithm::OperationCompareByWOEarliestStart>(key, "earliestStartForWorkOrder");
  // Three other names also begin with "priorityFor" and end in an order or product, and each
  // selects a class of its own. "priorityForTopWorkOrder" is a separate strategy from this one,
  // not another name for it.
  registerClass<algorithm::OperationCompareByWOPriority>(key, "priorityForWorkOrder");
  registerClass<algorithm::OperationCompareByWOQuantity>(key, "quantityForWorkOrder");
  registerClass<algorithm::OperationCompareByWOReceiveDate>(key, "receiveDateForWorkOrder");
  registerClass<algorithm::OperationCompareByWOUrgency>(key, "urgencyForWorkOrder");
  // The "last" names and the "latest" name are separate rows: "lastEndTimeForOperation" selects
  // OperationCompareByOperationLastEnd, while "latestEndForOperation" selects
  // OperationCompareByLatestEnd.
  registerClass<algorithm::OperationCompareByOperationLastStart>(key, "lastStartTimeForOperation");
  registerClass<algorithm::OperationCompareByPrevBeginTime>(key, "prevBeginTime");
  registerClass<algorithm::OperationCompareByOperationLastEnd>(key, "lastEndTimeForOperation");
  registerClass<algorithm::OperationCompareByPULeftCount>(key, "leftCountForOperation");
  registerClass<algorithm::OperationCompareByPULeftProcessDur>(key, "leftProcessDurForOperation");
  // The registered name is spelled "earlist", unlike "earliestStartForWorkOrder" above. The
  // spelling is part of what a configuration has to write, so correcting it here would break
  // settings that use it.
  registerClass<algorithm::OperationCompareByEarliestStart>(key, "earlistStartForOperation");
  registerClass<algorithm::OperationCompareByWOSpareTime>(key, "spareTimeForWorkOrder");
  registerClass<algorithm::OperationCompareByWOMinSlakeTime>(key, "minSlakeTimeForWorkOrder");
  registerClass<algorithm::OperationCompareByWOLeftDur>(key, "leftDurForWorkOrder");
  registerClass<algorithm::OperationCompareByLatestEnd>(key, "latestEndForOperation");
  registerClass<algorithm::OperationCompareByProductPriority>(key, "priorityForProduct");
  // The name leaves out the "Top" of its class, whereas the work-order row below keeps it. The two
  // priority rows that follow are named the same way.
  registerClass<algorithm::OperationCompareByDeliveryDateForTopCustomerOrder>(key, "deliveryDateForCustomerOrder");
  registerClass<algorithm::OperationCompareByDeliveryDateForTopWorkOrder>(key, "deliveryDateForTopWorkOrder");
  registerClass<algorithm::OperationCompareByPriorityForTopWorkOrder>(key, "priorityForTopWorkOrder");
  registerClass<algorithm::OperationCompareByPriorityForTopCustomerOrder>(key, "priorityForCustomerOrder");
  registerClass<algorithm::OperationCompareByWOProductCode>(key, "productCodeForWorkOrder");
  // This name follows the class and carries no "For..." ending, because it does not name one fixed
  // value.
  registerClass<algorithm::OperationExprComparator>(key, "exprComparator");
  registerClass<algorithm::OperationCompareByWOTotalDur>(key, "totalDurForWorkOrder");
  registerClass<algorithm::OperationCompareByWOOperationCount>(key, "operationCountForWorkOrder");
  registerClass<algorithm::OperationCompareByProcessDur>(key, "processDurForOperation");
  registerClass<algorithm::OperationCompareByWOSpecifyOperationPriority>(key, "woSpecifyOperationPriority");
  registerClass<algorithm::OperationCompareByPriority>(key, "priorityForOperation");
  // "dumoFirst", "useDumoPriority" and "dumoInventoryBalance" stand for three different classes,
  // so a change to one leaves the others as they are.
  registerClass<algorithm::OperationCompareForDumoFirst>(key, "dumoFirst");
  registerClass<algorithm::OperationCompareForDumoPriority>(key, "useDumoPriority");
  registerClass<algorithm::OperationCompareBySpecValue>(key, "valueForSpec");
  registerClass<algorithm::OperationCompareByDumoInventory>(key, "dumoInventoryBalance");
  registerClass<algorithm::OperationCompareByPrevFinished>(key, "prevFinishedProportion");
  printGroupEnd("OperationCompareStrategys");
}

}  // namespace registersManager
