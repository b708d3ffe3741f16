#pragma once

#include "algorithm/strategy/resource/ResourceCompareByRouting.h"
#include "algorithm/strategy/resource/ResourceCompareByTime.h"
#include "kernel/strategy/ResourceCompareStrategy.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "dueDateWithExtra": compares two candidates itself instead of through one
// value. A candidate that misses its work order's due date ranks first, so
// work already late is pulled to the resource that finishes it. Between two
// on-time candidates staying on the routing neighbours' line weighs
// "firstWeight" (default 3.0) times as much as the earlier begin; between two
// late ones the earlier begin weighs that much more. Its value is always
// 0.0. A candidate whose operation has no work order gives no decision.
class ResourceCompareByDueDateWithExtra : public aps::ResourceCompareStrategy {
 public:
  double doCompare(const aps::ScheduleComparatorParameter& parameter) const override;
  double getCompareValue(const CompareParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  // Built with default settings and never bound.
  ResourceCompareByEarliestAvailable earliestAvailable;
  ResourceCompareBySameLineFirst sameLineFirst;
  double firstWeight = 3.0;
};

}  // namespace algorithm
