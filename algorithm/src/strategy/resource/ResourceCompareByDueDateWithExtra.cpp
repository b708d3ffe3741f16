/*
 * Compares two candidate schedules by lateness first and by a weighted sum of two other
 * comparisons after that. Lateness settles the matter alone when only one candidate misses its due
 * date; otherwise it decides which of the two comparisons gets the weight.
 */
#include "algorithm/strategy/resource/ResourceCompareByDueDateWithExtra.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

const aps::WorkOrder* workOrderOf(const aps::OperationSchedule* candidate) {
  const aps::Operation* operation = candidate ? candidate->getOperation() : nullptr;
  return operation ? operation->getWorkOrder().get() : nullptr;
}

}  // namespace

double ResourceCompareByDueDateWithExtra::doCompare(const aps::ScheduleComparatorParameter& parameter) const {
  const aps::WorkOrder* firstOrder = workOrderOf(parameter.first);
  const aps::WorkOrder* secondOrder = workOrderOf(parameter.second);
  // A missing candidate, operation or work order makes the pair a tie, and the lines below may
  // then use both candidates without further checks.
  if (!firstOrder || !secondOrder) return 0.0;
  // Ending exactly on the due date still counts as on time.
  const bool firstLate = firstOrder->dueDate < parameter.first->endTime();
  const bool secondLate = secondOrder->dueDate < parameter.second->endTime();
  if (firstLate != secondLate) return firstLate ? 1.0 : -1.0;
  const double earlier = earliestAvailable.comp(parameter);
  const double sameLine = sameLineFirst.comp(parameter);
  // With a weight of 3, earlier = -1 and sameLine = 1, two late candidates give 3 * -1 + 1 = -2,
  // while two punctual ones give -1 + 3 * 1 = 2.
  if (firstLate) return firstWeight * earlier + sameLine;
  return earlier + firstWeight * sameLine;
}

double ResourceCompareByDueDateWithExtra::getCompareValue(const CompareParameter&) const { return 0.0; }

void ResourceCompareByDueDateWithExtra::setBind(objweave::Binder* binder, bool decoding) {
  static const double kFirstWeight = 3.0;
  binder->bind("firstWeight", firstWeight, &kFirstWeight);
  aps::ResourceCompareStrategy::setBind(binder, decoding);
}

}  // namespace algorithm
