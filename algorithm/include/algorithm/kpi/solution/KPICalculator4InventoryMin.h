#pragma once

#include "algorithm/kpi/solution/KPICalculator4Solution.h"

namespace algorithm {

// "inventoryMinimization": finished goods that wait between their routing
// steps are stock on the floor, so the figure is minus the hours each step
// of a finished product begins after the step before it, summed along every
// routing path from its head. A step reached along two paths counts once per
// path; a routing that loops back on itself is followed only until it would
// repeat a step of the path, so bad input cannot make scoring run forever.
class KPICalculator4InventoryMin : public KPICalculator4Solution {
 public:
  double calculate(const Parameter& parameter) const override;
};

}  // namespace algorithm
