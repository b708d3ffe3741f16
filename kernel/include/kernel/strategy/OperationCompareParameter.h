#pragma once

#include <list>
#include <map>
#include <string>

namespace aps {

class Operation;
class PlanUnit;
class SortMemo;

// The plan units of a sort by their "planUnitId".
typedef std::map<std::string, PlanUnit*> PlanUnitTable;

// What a selection strategy sorts: the caller's list, sorted in place, and
// the plan units the comparators may consult. The table of those plan units
// is built here, once per parameter, because comparators look plan units up
// on every comparison; where two plan units share an id the first listed
// one is kept. Null entries of the list are left out.
struct OperationSortParameter {
  OperationSortParameter(std::list<Operation*>& operationList, const std::list<PlanUnit*>& planUnitList);

  std::list<Operation*>& operations;
  const std::list<PlanUnit*>& planUnits;
  const PlanUnitTable planUnitTable;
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
