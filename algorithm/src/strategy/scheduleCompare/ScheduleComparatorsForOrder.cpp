/*
 * Compares two candidates by a single figure, the due date of the work order or the duration of
 * the process piece, with the smaller figure ahead. The answer is 0 for the first, 1 for the
 * second and 2 for a tie. Due dates are first mapped to integers so that missing and infinite
 * dates take part in one total order, while durations are compared as they are.
 */
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForOrder.h"

#include <cstdint>
#include <limits>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

// The due date as the date-time library counts it internally, so that a
// missing date (not-a-date-time) sorts after every real one and before plus
// infinity.
std::int64_t dueCount(const aps::OperationSchedule& candidate) {
  const aps::Operation* operation = candidate.getOperation();
  const boost::shared_ptr<aps::WorkOrder> order = operation ? operation->getWorkOrder() : nullptr;
  // A candidate without operation or work order gets a default ptime, which is not-a-date-time,
  // and so sorts together with orders lacking a due date.
  const boost::posix_time::ptime due = order ? order->dueDate : boost::posix_time::ptime();
  // The special values must be sorted out before the subtraction, whose result would not be a
  // usable tick count for them.
  if (due.is_neg_infinity()) return std::numeric_limits<std::int64_t>::min();
  if (due.is_pos_infinity()) return std::numeric_limits<std::int64_t>::max();
  if (due.is_not_a_date_time()) return std::numeric_limits<std::int64_t>::max() - 1;
  return (due - boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1))).ticks();
}

// Null stands both for a missing candidate and for one without a process piece, so the caller
// handles the two alike.
const aps::WorkSchedule* processOf(const aps::OperationSchedule* candidate) {
  return candidate ? candidate->getSchedule(aps::ScheduleTypeEnum::processSchedule) : nullptr;
}

// Binds the settings that both comparators share, under the same keys and with a default priority
// of 1.
void bindFigureSettings(objweave::Binder* binder, boost::shared_ptr<boost::posix_time::time_duration>& toleranceDur,
                        int& priority) {
  const int one = 1;
  binder->bind("toleranceDur", toleranceDur);
  binder->bind("priority", priority, &one);
}

}  // namespace

int ScheduleComparatorForDueDate::compare(const aps::ScheduleComparatorParameter& parameter) const {
  if (!parameter.first || !parameter.second) return 2;
  // The integers are compared and never subtracted, since a difference between the extreme values
  // would overflow.
  const std::int64_t a = dueCount(*parameter.first);
  const std::int64_t b = dueCount(*parameter.second);
  if (a < b) return 0;
  return a == b ? 2 : 1;
}

void ScheduleComparatorForDueDate::setBind(objweave::Binder* binder, bool) {
  bindFigureSettings(binder, toleranceDur, priority);
}

// A candidate with a process piece goes ahead of one without. When both have one, 30 minutes
// against 45 gives 0 and equal durations give 2.
int ScheduleComparatorForMinProcessDur::compare(const aps::ScheduleComparatorParameter& parameter) const {
  const aps::WorkSchedule* a = processOf(parameter.first);
  if (!a) return 1;
  const aps::WorkSchedule* b = processOf(parameter.second);
  if (!b) return 0;
  const boost::posix_time::time_duration da = a->getDur();
  const boost::posix_time::time_duration db = b->getDur();
  if (da < db) return 0;
  return da == db ? 2 : 1;
}

void ScheduleComparatorForMinProcessDur::setBind(objweave::Binder* binder, bool) {
  bindFigureSettings(binder, toleranceDur, priority);
}

}  // namespace algorithm
