#pragma once

#include "kernel/strategy/CompareStrategy.h"

namespace aps {
struct OperationCompareParameter;
}

namespace algorithm {

// Operation-ordering rules that first add up a value over the operation's
// work order or plan unit (its time window, its work, the work still to be
// planned) and then compare the two sums: slack-based dispatching, where the
// tighter or the less advanced order goes first under "ASC". Nothing is
// cached, because the values that depend on placements change while the
// solver plans. An operation without a work order (or, for the plan-unit
// rule, without a plan unit in the sort's table) has no value to rank by:
// the work-order rules then give no decision, the plan-unit rule counts 0.

// "leftDurForWorkOrder": due date minus earliest begin of the work order.
class OperationCompareByWOLeftDur : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "spareTimeForWorkOrder": the window minus the work of every operation of
// the work order, placed or not; work that does not fit goes first.
class OperationCompareByWOSpareTime : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "urgencyForWorkOrder": whole window seconds per whole work second,
// compared unsigned, so a negative ratio sorts after every non-negative one.
// Work under one second has no ratio; such work orders rank as the largest
// value (last under "ASC") rather than dividing by zero.
class OperationCompareByWOUrgency : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "minSlakeTimeForWorkOrder": the mean whole seconds of work per operation
// of the work order that is not yet placed; 0.0 when all are placed.
class OperationCompareByWOMinSlakeTime : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "leftProcessDurForOperation": the work of the operations of the work order
// that have no placement or a placement on some resource. A placement
// without resources is left out, as plans made with this rule expect.
class OperationCompareByPULeftProcessDur : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "leftCountForOperation": how many operations of the operation's plan unit,
// as the sort's plan-unit table holds it by id, are counted by the selection
// of "leftProcessDurForOperation". A plan unit missing from the table (or a
// question asked outside a sort) counts 0.
class OperationCompareByPULeftCount : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

}  // namespace algorithm
