/*
 * Finds the changeover between two work order products by binary search in a table of product
 * pairs. getSwitchTime builds a key from the products of the previous and next schedules and
 * returns the result stored for exactly that pair, or null when there is no table or no such pair.
 */
#include "algorithm/calculator/SwitchingTimeCalculatorForProduct.h"

#include <algorithm>

#include "kernel/obj/Operation.h"
#include "kernel/obj/Schedule.h"

namespace algorithm {

namespace {

const aps::Product* workOrderProductOfSchedule(const aps::Schedule* schedule) {
  const aps::Operation* operation = schedule ? schedule->getOperation() : nullptr;
  return operation ? operation->getWorkOrderProduct().get() : nullptr;
}

}  // namespace

SwitchingTimeCalculatorForProduct::~SwitchingTimeCalculatorForProduct() = default;

boost::shared_ptr<aps::SwitchDur::Result> SwitchingTimeCalculatorForProduct::getSwitchTime(
    const Parameter& parameter) const {
  if (!parameter.switchDur || !parameter.switchDur->productSwitches) return {};
  // The search needs these entries sorted by ProductPtrCompare, the same order the lambda below
  // uses.
  const auto& switches = *parameter.switchDur->productSwitches;
  // One search key per thread, reused: lookups allocate nothing.
  thread_local aps::SwitchDur::ProductSwitch key;
  // Both fields are overwritten on each call, so nothing carries over from the last lookup; a side
  // without a product is searched as null.
  key.prev = workOrderProductOfSchedule(parameter.prev);
  key.next = workOrderProductOfSchedule(parameter.next);
  const aps::SwitchDur::ProductPtrCompare less;
  const auto found = std::lower_bound(
      switches.begin(), switches.end(), key,
      [&less](const boost::shared_ptr<aps::SwitchDur::ProductSwitch>& entry,
              const aps::SwitchDur::ProductSwitch& wanted) { return less(*entry, wanted); });
  // lower_bound stops at the first entry not below the key, which can be a different pair.
  if (found == switches.end() || (*found)->prev != key.prev || (*found)->next != key.next) return {};
  return (*found)->result;
}

}  // namespace algorithm
