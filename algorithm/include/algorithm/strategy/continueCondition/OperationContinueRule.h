#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/ScheduleComparator.h"

namespace aps {
class Operation;
class OperationSchedule;
}  // namespace aps

namespace objweave {
class Binder;
}

namespace algorithm {

class OperationCompareValueBase;

// Prefers the placement whose operation best continues what its main
// resource ran last, judged by an ordered list of continue values (smaller
// is better, negative rules the pair out). In the plain mode the first value
// that differs decides, as in a lexicographic order. In the continue mode a
// value that favours the first placement decides at once, while one that
// favours the second only records that and lets later values overrule it:
// a customer's later criteria may keep a run going that an earlier one would
// break. A placement on a resource that ran nothing yet has nothing to
// continue, so it never wins. Answers 0, 1 or 2, never a veto.
//
// Only reads its values and the plans, so threads may share it while the
// plans stay unchanged. A placement without a main candidate or plan is
// compared as equal rather than read through.
class OperationContinueRule : public aps::IScheduleComparator {
 public:
  int compare(const aps::ScheduleComparatorParameter& parameter) const override;
  // The continue mode's comparison; `compare` calls it once both placements
  // have something to continue.
  int continueCompare(const aps::ScheduleComparatorParameter& parameter) const;
  // The operation of the last piece on the plan of the schedule's main
  // candidate; null when that plan holds nothing (or is missing).
  aps::Operation* getMainResourceLastOperation(const aps::OperationSchedule* schedule) const;

  // "rules", required: a list of one-member objects named after the
  // operation continue values, whose classes join the binder's register for
  // this call only.
  void setBind(objweave::Binder* binder, bool decoding);

  bool isContinueMode() const { return continueMode_; }
  void setContinueMode(bool on) { continueMode_ = on; }

  std::vector<boost::shared_ptr<OperationCompareValueBase>> rules;

 private:
  bool continueMode_ = false;
};

}  // namespace algorithm
