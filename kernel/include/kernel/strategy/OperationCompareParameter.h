#pragma once

#include <list>

namespace aps {

class Operation;
class PlanUnit;

// What a selection strategy sorts: the caller's list, sorted in place, and
// the plan units the comparators may consult.
struct OperationSortParameter {
  OperationSortParameter(std::list<Operation*>& operationList, const std::list<PlanUnit*>& planUnitList)
      : operations(operationList), planUnits(planUnitList) {}

  std::list<Operation*>& operations;
  const std::list<PlanUnit*>& planUnits;
};

// The pair an operation comparator is asked about; `planUnits` may be null
// when the question is asked outside a sort.
struct OperationCompareParameter {
  Operation* first = nullptr;
  Operation* second = nullptr;
  const std::list<PlanUnit*>* planUnits = nullptr;
};

}  // namespace aps
