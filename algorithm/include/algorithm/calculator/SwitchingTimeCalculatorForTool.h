#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/SwitchDur.h"

namespace algorithm {

// Decides the tool switch-over between two neighbours from the tool rows of
// the resource's tables: every previous tool against every next tool against
// every row in load order (a plain triple loop; tool tables are short and
// every field may be a wildcard, so no index fits). A row side without a
// resource group places no condition on the group. The first matching row
// wins and a later one replaces it only with a strictly greater priority.
//
// Answers null when either placement has no tools or nothing matches. A
// schedule that belongs to no operation schedule has no tools, and a tool
// candidate that is bound to no resource matches no row.
class SwitchingTimeCalculatorForTool : public aps::ISwitchingTimeCalculator {
 public:
  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter& parameter) const override;
};

}  // namespace algorithm
