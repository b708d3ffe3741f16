#include "kernel/obj/PlanUnit.h"
#include "kernel/strategy/OperationCompareParameter.h"

namespace aps {

namespace {

PlanUnitTable tableOf(const std::list<PlanUnit*>& planUnits) {
  PlanUnitTable table;
  for (PlanUnit* unit : planUnits) {
    if (unit) table.emplace(unit->id, unit);
  }
  return table;
}

}  // namespace

OperationSortParameter::OperationSortParameter(std::list<Operation*>& operationList,
                                               const std::list<PlanUnit*>& planUnitList)
    : operations(operationList), planUnits(planUnitList), planUnitTable(tableOf(planUnitList)) {}

}  // namespace aps
