/*
 * Bundles the operations and plan units a sort works on with a lookup table of those units by id.
 * The table is either built from the list or supplied by the caller.
 */
#include "kernel/obj/PlanUnit.h"
#include "kernel/strategy/OperationCompareParameter.h"

namespace aps {

PlanUnitTable planUnitTableOf(const std::list<PlanUnit*>& planUnits) {
  PlanUnitTable table;
  for (PlanUnit* unit : planUnits) {
    if (unit) table.emplace(unit->id, unit);
  }
  return table;
}

// builtTable_ has to be declared before planUnitTable, because members are initialised in
// declaration order and the second is set from the first.
OperationSortParameter::OperationSortParameter(std::list<Operation*>& operationList,
                                               const std::list<PlanUnit*>& planUnitList)
    : builtTable_(std::make_shared<const PlanUnitTable>(planUnitTableOf(planUnitList))),
      operations(operationList),
      planUnits(planUnitList),
      planUnitTable(*builtTable_) {}

OperationSortParameter::OperationSortParameter(std::list<Operation*>& operationList,
                                               const std::list<PlanUnit*>& planUnitList, const PlanUnitTable& table)
    : operations(operationList), planUnits(planUnitList), planUnitTable(table) {}

}  // namespace aps
