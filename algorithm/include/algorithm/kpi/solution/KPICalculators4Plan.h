#pragma once

#include "algorithm/kpi/solution/KPICalculator4Solution.h"

namespace algorithm {

// The plan figures the greedy solver weighs candidates by. Each reads only
// its parameter and keeps no state, so candidates are scored on several
// threads at once. Larger is better for every one of them, so that the
// solver's one order (larger first) serves all; durations count in whole
// seconds (truncated), so work shorter than a second vanishes.

// "orderMaximizationWithoutDelay": minus the hours by which scheduled
// operations end after their earliest due date; an operation met in two
// plans counts once, one without a due date not at all.
class KPICalculator4DueDateSatisfyMax : public KPICalculator4Solution {
 public:
  double calculate(const Parameter& parameter) const override;
};

// "leadTimeMinimization": minus the total lead time of the work orders, in
// hours (single precision): for each order, first begin to last end of its
// operations. An order with an operation the plan does not hold counts from
// 1990-01-01 01:01:01 to the plan's last end, so leaving work out never
// looks shorter; an order without operations adds nothing.
class KPICalculator4LeadTimeMin : public KPICalculator4Solution {
 public:
  double calculate(const Parameter& parameter) const override;
};

// "minimizeIdleTime": processing time over the spans the resources are
// occupied (first begin to last end, per plan); a span under a second
// counts as one. A schedule in two plans counts in each.
class KPICalculator4MinimizeIdleTime : public KPICalculator4Solution {
 public:
  double calculate(const Parameter& parameter) const override;
};

// "resourceUtilizationMaxinize": processing time over the spans from the
// planning window's begin to each plan's last end.
class KPICalculator4ResourceUtilizationMax : public KPICalculator4Solution {
 public:
  double calculate(const Parameter& parameter) const override;
};

// Minus the seconds of every schedule that is not processing (setups,
// cleanups, buffers, the operation schedules themselves), each once. Not
// registered: a solver creates it directly.
class KPICalculator4SwitchDur : public KPICalculator4Solution {
 public:
  double calculate(const Parameter& parameter) const override;
};

}  // namespace algorithm
