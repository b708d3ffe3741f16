#pragma once

#include "kernel/strategy/CompareStrategy.h"

namespace aps {
struct OperationCompareParameter;
}

namespace algorithm {

// Operation-ordering rules that compare one value the operation carries
// itself: its priority, its time window, its longest processing time or
// where it was placed in the previous plan. Each answers only whether the
// first operation comes before the second in ascending order; equal values
// answer false both ways, so the next rule of the list decides. Times
// compare by their microsecond count (not-a-date-time after every real
// instant), durations by the date-time library's rules (a not-a-date-time
// duration is never less nor greater).

// "priorityForOperation": the operation's priority. It binds no key, not
// even "rule": it always orders ascending, and a strict configuration that
// gives it settings is refused.
class OperationCompareByPriority : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;
};

// "earlistStartForOperation": the operation's earliest start.
class OperationCompareByEarliestStart : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "latestEndForOperation": the operation's latest end.
class OperationCompareByLatestEnd : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "lastStartTimeForOperation": the process start of the previous plan's
// placement; an operation that had none gives no decision either way, since
// there is nothing to keep it close to.
class OperationCompareByOperationLastStart : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "lastEndTimeForOperation": the process end of the previous plan's
// placement, with the same rule for operations that had none.
class OperationCompareByOperationLastEnd : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "processDurForOperation": the longest processing time over the
// operation's candidates.
class OperationCompareByProcessDur : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

}  // namespace algorithm
