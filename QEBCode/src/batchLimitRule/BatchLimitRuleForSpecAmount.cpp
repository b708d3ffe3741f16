/*
 * Decides whether a group of operations loaded together fits the hooks of its hanging points. The
 * constructor and setBind fill the limit and the two spec keys, which a check only reads. A check
 * walks the members once, adding unflagged amounts directly to a total and collecting flagged ones
 * per product series in a map local to the call. The largest series then joins the total, which is
 * compared with the limit.
 */
#include "batchLimitRule/BatchLimitRuleForSpecAmount.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/objweave.h"

namespace qeb {

namespace {

aps::SpecKey makeKey(const char* name, const char* key) {
  aps::SpecKey made;
  made.name = name;
  made.key = key;
  return made;
}

// The product series the operation of `schedule` makes; "" when it has no
// work order, product or series.
std::string seriesOf(const aps::Schedule* schedule) {
  const aps::Operation* operation = schedule ? schedule->getOperation() : nullptr;
  const boost::shared_ptr<aps::WorkOrder> order = operation ? operation->getWorkOrder() : nullptr;
  if (!order || !order->product || !order->product->productSeries) return std::string();
  return *order->product->productSeries;
}

std::string operationIdOf(const aps::Schedule* schedule) {
  const aps::Operation* operation = schedule ? schedule->getOperation() : nullptr;
  return operation ? operation->getId() : std::string("(none)");
}

}  // namespace

BatchLimitRuleForSpecAmount::BatchLimitRuleForSpecAmount()
    : amountKey(makeKey("单挂点挂钩数量", "capacity")), specKey(makeKey("同一挂点标识", "matchPointFlag")) {}

bool BatchLimitRuleForSpecAmount::validate(const Parameter& parameter) const {
  // Only the first slot counts, later slots are not read: value 10 with a first efficiency of 0.8
  // gives a limit of 8.
  const double efficiency = parameter.timeBlock && !parameter.timeBlock->empty()
                                ? parameter.timeBlock->time_slots_.front().efficiency
                                : 1.0;
  const double limit = value * efficiency;
  const std::string flagText = aps::specKeyText(specKey);
  const std::string amountText = aps::specKeyText(amountKey);

  double total = 0.0;
  std::map<std::string, std::int64_t> shared;
  for (const Parameter::ScheduleSpecs& member : parameter.scheduleSpecs) {
    const bool flagged = member.specs.count(flagText) != 0;
    const auto found = member.specs.find(amountText);
    // An empty spec list counts like a missing one, and only the first entry of a longer list is
    // read.
    const aps::Spec* spec = found == member.specs.end() || found->second.empty() ? nullptr : found->second.front();
    if (!spec) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "挂点标识[" << flagText << "]中,没有[" << amountText
                                                                << "]数量信息,当前挂点数被当做0!");
      continue;
    }
    // Booleans and null pass because asDouble turns them into 1 or 0; a string such as "3" throws.
    if (!spec->value.isNumeric() && !spec->value.isBool() && !spec->value.isNull()) {
      throw std::runtime_error("specAmount: the amount spec [" + amountText + "] of operation [" +
                               operationIdOf(member.schedule) + "] is not a number: " +
                               aps::Spec::valueText(spec->value));
    }
    const double amount = spec->value.asDouble();
    if (!flagged) {
      // Rounding happens per operation, so two amounts of 1.2 need 4 hooks, not 3.
      total += std::ceil(amount);
      continue;
    }
    const auto inserted = shared.emplace(seriesOf(member.schedule), 0);
    std::int64_t& series = inserted.first->second;
    // The fraction is lost at every step: 1.6 and 1.6 give 1, then 2.6 cut to 2, although their
    // sum is 3.2.
    series = static_cast<std::int64_t>(std::trunc(static_cast<double>(series) + amount));
  }
  if (!shared.empty()) {
    // The guard above is needed because the iterator is dereferenced below. Series totals of 5 and
    // 3 add 5.
    const auto largest = std::max_element(shared.begin(), shared.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    total += static_cast<double>(largest->second);
  }
  // A load that needs exactly the limit still passes.
  return total <= limit;
}

void BatchLimitRuleForSpecAmount::setBind(objweave::Binder* binder, bool decoding) {
  aps::BatchLimitRule::setBind(binder, decoding);
  binder->bind("value", value, nullptr);
  binder->bind("specKey", specKey, &specKey);
  binder->bind("amountKey", amountKey, &amountKey);
}

}  // namespace qeb
