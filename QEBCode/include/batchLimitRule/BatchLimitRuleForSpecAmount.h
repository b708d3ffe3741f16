#pragma once

#include "kernel/obj/SpecKey.h"
#include "kernel/schedulesContainer/BatchLimitRule.h"

namespace objweave {
class Binder;
}

namespace qeb {

// "specAmount": a load on a hanging-point furnace may not need more hooks
// than "value" times the efficiency of the load's first slot. Each operation
// needs the hooks its amount spec ("amountKey") says: unflagged operations
// need their amount rounded up; operations that carry the hanging-point
// flag spec ("specKey", presence only) share hanging points, so their
// amounts add up per product series (the running total truncated to whole
// hooks after each addition) and only the largest series counts.
//
// An operation without the amount spec adds nothing and is reported at
// ERROR on every check. An amount that is not a number is bad input: the
// check throws std::runtime_error naming the amount spec and the operation,
// which fails the placement and ends the run as a failed one. Series totals
// stay signed, so a negative amount lowers its series instead of wrapping
// round to a huge count. A load checked without a time block (a parallel
// timeline asks so) counts efficiency 1.0; an operation without work order,
// product or series counts in the series "".
//
// The rule keeps no state between checks: one object serves every check of
// its resource, from any placement thread.
class BatchLimitRuleForSpecAmount : public aps::BatchLimitRule {
 public:
  static const char* ClassName() { return "specAmount"; }

  // "value" 0, the flag spec {"同一挂点标识", "matchPointFlag"} and the amount
  // spec {"单挂点挂钩数量", "capacity"}.
  BatchLimitRuleForSpecAmount();

  bool validate(const Parameter& parameter) const override;
  // "name" and "value" required; "specKey" and "amountKey" keep their
  // defaults when absent.
  void setBind(objweave::Binder* binder, bool decoding) override;

  double value = 0.0;
  aps::SpecKey amountKey;
  aps::SpecKey specKey;
};

}  // namespace qeb
