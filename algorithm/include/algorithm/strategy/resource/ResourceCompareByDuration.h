#pragma once

#include "kernel/strategy/ResourceCompareStrategy.h"

namespace algorithm {

// Resource-selection rules that prefer the candidate that costs less time:
// each value is minus a duration in whole seconds, so the smaller cost is
// the larger value and ranks first under "ASC".

// "processDurMinimize" and "compareByProcessRate": minus the process
// piece's duration, so the faster resource wins. A candidate without a
// process piece ranks last (lowest finite value).
class ResourceCompareByProcessDurMinimize : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

// "switchDurMinimize": minus the setup and cleanup pieces' durations
// together; a missing piece costs nothing.
class ResourceCompareBySwitchDurMinimize : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

// "loadBalance": minus everything already planned on the candidate's main
// resource, so the least loaded resource wins. It walks the whole plan for
// every value; the candidate counts only once it is in the plan.
class ResourceCompareByLoadBalance : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

}  // namespace algorithm
