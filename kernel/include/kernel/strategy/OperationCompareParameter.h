#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

namespace aps {

class Operation;
class PlanUnit;
class SortMemo;

// The plan units of a sort by their "planUnitId".
typedef std::map<std::string, PlanUnit*> PlanUnitTable;

// The table of the listed plan units: where two share an id the first
// listed one is kept; null entries are left out. O(u log u) for u units.
PlanUnitTable planUnitTableOf(const std::list<PlanUnit*>& planUnits);

// What a selection strategy sorts: the caller's list, sorted in place, and
// the plan units the comparators may consult. The table of those plan units
// (planUnitTableOf) is built here, once per parameter, because comparators
// look plan units up on every comparison, unless the caller hands one in
// that it keeps for many sorts over the same units: that one is used as it
// stands, without a copy.
struct OperationSortParameter {
  OperationSortParameter(std::list<Operation*>& operationList, const std::list<PlanUnit*>& planUnitList);
  // `table` must be planUnitTableOf(planUnitList) and outlive the parameter.
  OperationSortParameter(std::list<Operation*>& operationList, const std::list<PlanUnit*>& planUnitList,
                         const PlanUnitTable& table);

 private:
  // The table built by the first constructor; empty with a caller's table.
  std::shared_ptr<const PlanUnitTable> builtTable_;

 public:
  std::list<Operation*>& operations;
  const std::list<PlanUnit*>& planUnits;
  const PlanUnitTable& planUnitTable;
};

// The pair an operation comparator is asked about; `planUnits` (the sort's
// table) may be null when the question is asked outside a sort, and so may
// `memo`, where a sort keeps what rules add up over a work order.
struct OperationCompareParameter {
  Operation* first = nullptr;
  Operation* second = nullptr;
  const PlanUnitTable* planUnits = nullptr;
  SortMemo* memo = nullptr;
};

}  // namespace aps
