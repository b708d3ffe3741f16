#pragma once

#include "kernel/strategy/ResourceCompareStrategy.h"

namespace algorithm {

// Resource-selection rules that value a combination group by its leading
// members: the "#GH" member (the last member whose parent's id ends in
// "#GH") and the "#MB" member likewise. Each member is read through the
// candidate resources the group chose for it. A member without a parent is
// neither; a lead member without a candidate record leaves the rule at its
// neutral value.

// "highestPriority": the "priority" of the main candidate's record; for a
// group, that of the "#GH" member's record, else of the "#MB" member's.
class ResourceCompareByPriority : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

// "compareByGroupGapDur": minus the whole seconds by which the "#MB"
// member's process takes longer than the "#GH" member's on their records,
// so the pair that runs in step wins; 0.0 when it is not longer or when
// either member is missing.
class ResourceCompareByGroupGapDur : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

}  // namespace algorithm
