/*
 * Orders operations by figures derived over a whole work order or plan unit: the time window, the
 * spare time, the ratio of window to work, and what remains to plan. The work-order rules go
 * through lessByWorkOrder, which takes a function from work order to value and puts the smaller
 * value first; the plan-unit count looks its unit up in the table carried by the parameter. A
 * static initializer declares which placements can change each figure, and it must stay in step
 * with what the value functions read.
 */
#include "algorithm/strategy/operationCompare/WorkOrderAggregateComparators.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ReKeyScopes.h"
#include "kernel/strategy/SortMemo.h"

namespace algorithm {

namespace {

using boost::posix_time::time_duration;

// Whole seconds, truncated toward zero; the special values give their raw
// count divided the same way.
std::int64_t truncatedSeconds(const time_duration& duration) {
  // For example, 1.9 s gives 1 and -1.9 s gives -1. The result is a plain integer, so a
  // not-a-date-time duration that has passed through here compares like any other number.
  return duration.ticks() / time_duration::ticks_per_second();
}

// This is not the opposite of isLeft. With no placement it is false and isLeft is true; with a
// placement that holds resources both are true; with one that holds none both are false.
bool isPlaced(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule && schedule->hasAssignedResources();
}

// Still to plan, in the sense of the "left" rules: no placement yet, or a
// placement that holds resources.
bool isLeft(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return !schedule || schedule->hasAssignedResources();
}

// Each operation of the work order, plan unit by plan unit.
template <class Visit>
void forEachOperation(const aps::WorkOrder& order, Visit visit) {
  for (const boost::shared_ptr<aps::PlanUnit>& unit : order.planUnits) {
    if (!unit) continue;
    for (const boost::shared_ptr<aps::Operation>& operation : unit->operations) {
      if (operation) visit(*operation);
    }
  }
}

// Can be negative: due at 08:00 with an earliest begin of 10:00 gives minus two hours, which sorts
// ahead of a positive window.
time_duration window(const aps::WorkOrder& order) { return order.dueDate - order.earliestBeginTime; }

time_duration totalWork(const aps::WorkOrder& order) {
  time_duration sum(0, 0, 0);
  // A single not-a-date-time duration turns the whole sum into not-a-date-time, and a rule that
  // compares the sum as a duration then decides nothing for that order.
  forEachOperation(order, [&sum](const aps::Operation& operation) { sum = sum + operation.getMaxProcessDur(); });
  return sum;
}

// Both operations need a work order to be ranked; otherwise no decision.
template <class Value>
bool lessByWorkOrder(const aps::OperationCompareParameter& parameter, Value value) {
  const aps::WorkOrder* first = parameter.first->peekWorkOrder();
  if (!first) return false;
  const aps::WorkOrder* second = parameter.second->peekWorkOrder();
  if (!second) return false;
  return value(*first) < value(*second);
}

// The window divided by the work, truncated: 10 h over 3 h of work gives 3, and so does 9 h over 3
// h, so those two tie. The smaller quotient, meaning less room, comes first.
std::uint64_t urgency(const aps::WorkOrder& order) {
  const std::int64_t work = truncatedSeconds(totalWork(order));
  // Guards the division and ranks an order with no work last. A total below one second truncates
  // to 0 and ends here too.
  if (work == 0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(truncatedSeconds(window(order)) / work);
}

// The mean duration, in whole seconds, of the operations for which isPlaced is false: 100 s and 51
// s give 151 / 2 = 75, because the integer division happens before the cast to double.
double minSlake(const aps::WorkOrder& order) {
  time_duration work(0, 0, 0);
  std::int64_t count = 0;
  forEachOperation(order, [&](const aps::Operation& operation) {
    if (isPlaced(operation)) return;
    work = work + operation.getMaxProcessDur();
    ++count;
  });
  // If isPlaced holds for all operations, the count is 0; dividing by 1 instead gives 0, which
  // sorts before a positive mean.
  return static_cast<double>(truncatedSeconds(work) / std::max<std::int64_t>(count, 1));
}

time_duration leftWork(const aps::WorkOrder& order) {
  time_duration sum(0, 0, 0);
  forEachOperation(order, [&sum](const aps::Operation& operation) {
    if (isLeft(operation)) sum = sum + operation.getMaxProcessDur();
  });
  return sum;
}

// Counts in the unit that the table holds under the same id, not in the unit object the operation
// returns. A missing table, unit or entry counts as 0 and so ranks ahead of a unit with something
// left.
std::uint64_t leftCount(const aps::Operation& operation, const aps::PlanUnitTable* table) {
  if (!table) return 0;
  const boost::shared_ptr<aps::PlanUnit> unit = operation.getPlanUnit();
  if (!unit) return 0;
  const aps::PlanUnitTable::const_iterator found = table->find(unit->id);
  if (found == table->end() || !found->second) return 0;
  std::uint64_t count = 0;
  for (const boost::shared_ptr<aps::Operation>& member : found->second->operations) {
    if (member && isLeft(*member)) ++count;
  }
  return count;
}

}  // namespace

bool OperationCompareByWOLeftDur::natureLess(const aps::OperationCompareParameter& parameter) const {
  return lessByWorkOrder(parameter, window);
}

bool OperationCompareByWOSpareTime::natureLess(const aps::OperationCompareParameter& parameter) const {
  // A 10 h window with 12 h of work gives -2 h, which goes ahead of an order with 3 h to spare.
  return lessByWorkOrder(parameter, [](const aps::WorkOrder& order) { return window(order) - totalWork(order); });
}

bool OperationCompareByWOUrgency::natureLess(const aps::OperationCompareParameter& parameter) const {
  return lessByWorkOrder(parameter, urgency);
}

bool OperationCompareByWOMinSlakeTime::natureLess(const aps::OperationCompareParameter& parameter) const {
  return lessByWorkOrder(parameter, minSlake);
}

bool OperationCompareByPULeftProcessDur::natureLess(const aps::OperationCompareParameter& parameter) const {
  // Without a memo each comparison walks all operations of both work orders again to build the
  // sums.
  if (!parameter.memo) return lessByWorkOrder(parameter, leftWork);
  // Within one sort the sum is the work order's, whichever pair asks.
  static const char kLeftWork = 0;
  // The address of kLeftWork, not its value, forms the key together with the order's address.
  // Being static, it is the same in every call, so repeated questions about one order use one key.
  aps::SortMemo& memo = *parameter.memo;
  return lessByWorkOrder(parameter, [&memo](const aps::WorkOrder& order) {
    return memo.get(&kLeftWork, &order, [&order] { return leftWork(order); });
  });
}

bool OperationCompareByPULeftCount::natureLess(const aps::OperationCompareParameter& parameter) const {
  const std::uint64_t first = leftCount(*parameter.first, parameter.planUnits);
  const std::uint64_t second = leftCount(*parameter.second, parameter.planUnits);
  return first < second;
}

namespace {

// The work-order rules give no decision for an operation without a work
// order, nor for a not-a-date-time duration.
template <class Value>
std::function<bool(const aps::Operation&)> aggregateRuleRanked(Value value) {
  // Calls the same value function as the comparison does, so an operation counts as ranked just
  // when its figure can be ordered.
  return [value](const aps::Operation& operation) {
    const boost::shared_ptr<aps::WorkOrder> order = operation.getWorkOrder();
    return order && !value(*order).is_not_a_date_time();
  };
}

// Enough for urgency and minSlake: both pass through truncatedSeconds and compare ordinary
// numbers, so there is no not-a-date-time result to test for.
bool aggregateRuleHasWorkOrder(const aps::Operation& operation) { return bool(operation.getWorkOrder()); }

// A scope whose ranking reads the operation's work order alone.
aps::ReKeyScope byWorkOrder(unsigned reach, std::function<bool(const aps::Operation&)> ranked) {
  aps::ReKeyScope scope(reach, std::move(ranked));
  scope.rankedByWorkOrder = true;
  return scope;
}

}  // namespace

// Windows and total work are input; what is left of a work order or plan
// unit changes with the placements of its own operations.
const bool kWorkOrderAggregateScopesDeclared = [] {
  aps::ReKeyScopes& scopes = aps::ReKeyScopes::instance();
  scopes.declare<OperationCompareByWOLeftDur>(byWorkOrder(aps::ReKeyScope::kNothing, aggregateRuleRanked(window)));
  scopes.declare<OperationCompareByWOSpareTime>(byWorkOrder(
      aps::ReKeyScope::kNothing,
      aggregateRuleRanked([](const aps::WorkOrder& order) { return window(order) - totalWork(order); })));
  scopes.declare<OperationCompareByWOUrgency>(byWorkOrder(aps::ReKeyScope::kNothing, aggregateRuleHasWorkOrder));
  scopes.declare<OperationCompareByWOMinSlakeTime>(byWorkOrder(aps::ReKeyScope::kWorkOrder, aggregateRuleHasWorkOrder));
  scopes.declare<OperationCompareByPULeftProcessDur>(
      byWorkOrder(aps::ReKeyScope::kWorkOrder, aggregateRuleRanked(leftWork)));
  // No ranked test is passed, since leftCount gives a number for any operation, and
  // rankedByWorkOrder is not set here because the count comes from the plan unit.
  scopes.declare<OperationCompareByPULeftCount>({aps::ReKeyScope::kPlanUnit, nullptr});
  return true;
}();

}  // namespace algorithm
