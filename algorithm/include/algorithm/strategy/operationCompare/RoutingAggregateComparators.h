#pragma once

#include "kernel/strategy/CompareStrategy.h"

namespace aps {
struct OperationCompareParameter;
}

namespace algorithm {

// Operation-ordering rules that look back along the routing: when the
// predecessors end, and how much of the work before an operation is done.
// They read placements and tags as they are at the moment of the question.

// "prevBeginTime": the latest end of the operation's routing predecessors.
// An operation without predecessors, or with one not yet placed, has no
// such time and gets no decision against any other operation.
class OperationCompareByPrevBeginTime : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "prevFinishedProportion": the share of the transitive routing predecessors
// tagged "finished". Links marked virtual in the fulfilment data are neither
// counted nor followed, pieces tagged "中空配片" or "夹层配片" are left out,
// and an operation reached along several paths counts once per path. A walk
// never returns to an operation already on its path, so a routing with a
// cycle still gets an answer.
class OperationCompareByPrevFinished : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

}  // namespace algorithm
