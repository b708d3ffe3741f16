#pragma once

#include <limits>
#include <vector>

#include "kernel/obj/Spec.h"
#include "kernel/strategy/ICounter.h"

namespace kernel {

// Caps the total quantity placed, within its effective time, for work
// orders that carry given specifications. It keeps one running total for
// the whole period: which placements it sees is decided by the effective
// time alone, so the block passed in is never consulted. A total landing
// exactly on the cap is allowed; an increase or decrease that would pass
// the cap or go below zero is refused and changes nothing. Without
// "maxQuantity" the cap is the largest finite double and never limits.
class SpecCounterForQuantity : public ICounter {
 public:
  explicit SpecCounterForQuantity(double maxQuantity = std::numeric_limits<double>::max());
  ~SpecCounterForQuantity() override;

  bool increase(const aps::OperationSchedule* schedule, const Block& block) override;
  bool decrease(const aps::OperationSchedule* schedule, const Block& block) override;
  bool testIncrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  bool testDecrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  // The whole effective time, whatever the total; not-a-date-time bounds
  // when there is none.
  utility::TimeSlot getIllegalTimeSlot(const aps::OperationSchedule* schedule, const Block& block) const override;
  // "maxQuantity", "specs", then "effectiveTime".
  void setBind(objweave::Binder* binder, bool decoding) override;
  // True without specs; otherwise every spec must be on the operation's work
  // order under the same name and key with an equal JSON value. An
  // operation without a work order carries no specs, so it is not concerned.
  bool isWorkWithThis(const aps::Operation* operation) const override;

  double maxQuantity;
  double quantity = 0;
  std::vector<aps::Spec> specs;
};

}  // namespace kernel
