/*
 * Caps the total quantity of placements whose work order carries given specs. The spec filter sits
 * in isWorkWithThis and the counting methods do not repeat it, so callers have to ask it before
 * they count. increase and decrease move one running total regardless of the block, and each runs
 * its own test first, leaving the total untouched when it returns false.
 */
#include "kernel/strategy/SpecCounterForQuantity.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/Binder.h"

namespace kernel {

namespace {

// A missing placement brings no quantity.
double quantityOf(const aps::OperationSchedule* schedule) { return schedule ? schedule->getQuantity() : 0.0; }

}  // namespace

SpecCounterForQuantity::SpecCounterForQuantity(double maxQuantity) : maxQuantity(maxQuantity) {}
SpecCounterForQuantity::~SpecCounterForQuantity() = default;

void SpecCounterForQuantity::setBind(objweave::Binder* binder, bool decoding) {
  const double noCap = std::numeric_limits<double>::max();
  binder->bind("maxQuantity", maxQuantity, &noCap);
  const std::vector<aps::Spec> none;
  binder->bind("specs", specs, &none);
  ICounter::setBind(binder, decoding);
}

bool SpecCounterForQuantity::isWorkWithThis(const aps::Operation* operation) const {
  if (specs.empty()) return true;
  if (!operation) return false;
  const boost::shared_ptr<aps::WorkOrder> order = operation->getWorkOrder();
  if (!order) return false;
  // The order must hold each listed spec with an equal value; one missing or different spec rules
  // the operation out.
  for (const aps::Spec& wanted : specs) {
    const aps::Spec* held = order->getSpec(wanted);
    if (!held || !(held->value == wanted.value)) return false;
  }
  return true;
}

bool SpecCounterForQuantity::testIncrease(const aps::OperationSchedule* schedule, const Block&) const {
  // The cap is inclusive: with maxQuantity 100 and quantity 60, a placement of 40 passes and one
  // of 41 does not.
  return maxQuantity >= quantityOf(schedule) + quantity;
}

bool SpecCounterForQuantity::increase(const aps::OperationSchedule* schedule, const Block& block) {
  if (!testIncrease(schedule, block)) return false;
  quantity += quantityOf(schedule);
  return true;
}

bool SpecCounterForQuantity::testDecrease(const aps::OperationSchedule* schedule, const Block&) const {
  // Keeps the total from going below zero: 30 cannot be taken from 20.
  return quantity >= quantityOf(schedule);
}

bool SpecCounterForQuantity::decrease(const aps::OperationSchedule* schedule, const Block& block) {
  if (!testDecrease(schedule, block)) return false;
  quantity -= quantityOf(schedule);
  return true;
}

utility::TimeSlot SpecCounterForQuantity::getIllegalTimeSlot(const aps::OperationSchedule*, const Block&) const {
  // Neither the total nor the cap is consulted here: the whole effective span is returned whenever
  // there is one, so the result says nothing about whether testIncrease would refuse.
  if (effectiveTime.empty()) return utility::TimeSlot();
  return utility::TimeSlot(effectiveTime.beginTime(), effectiveTime.endTime(), 1, true,
                           boost::shared_ptr<std::string>(), boost::posix_time::time_duration(0, 0, 0),
                           boost::shared_ptr<utility::TimeSlot>());
}

}  // namespace kernel
