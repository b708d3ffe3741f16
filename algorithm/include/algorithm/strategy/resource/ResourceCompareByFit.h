#pragma once

#include <string>

#include "kernel/strategy/ResourceCompareStrategy.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Resource-selection rules that value whether a candidate fits a wish:
// 1.0 when it does and 0.0 when it does not (or, for combination groups,
// how many operations the candidate places at once), so under "ASC" the
// fitting candidate ranks first and two that fit alike leave the decision
// to the next rule.

// "lastScheduled": 1.0 when one of the candidate's resources, main or tool,
// is one the operation was placed on in the previous plan, so re-planning
// keeps work where the shop floor expects it.
class ResourceCompareByLastSchedule : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

// "resourceTagMinimize": 1.0 when the main resource lacks the configured
// "tag" (required), to keep tagged resources free for work that needs them.
class ResourceCompareByTagMinimize : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  std::string tag;
};

// "dueDate": 1.0 when the candidate ends by its due date (ending exactly
// then is on time): the work order's due date, or the top customer order's
// when that is earlier. A candidate whose operation has no work order has
// no due date to meet and gets 0.0.
class ResourceCompareByDueDate : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

// "compareByGroup": how many operations a combination group places at once
// (0.0 for a single operation), so the larger group wins. It asks the
// operation for its group members instead of knowing the group classes.
class ResourceCompareByGroup : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

}  // namespace algorithm
