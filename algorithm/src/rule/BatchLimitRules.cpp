/*
 * Judges whether operations may share a batch, by their specs or by their products. The spec rules
 * read the list that the parameter holds under their specKey through entryOf, while the product
 * rule walks the schedules of the batch. Each validate leaves the parameter untouched and keeps
 * nothing between calls, so the outcome depends on that one batch and the bound settings.
 */
#include "algorithm/rule/BatchLimitRules.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/objweave.h"

namespace algorithm {

namespace {

const std::vector<aps::Spec*>& entryOf(const aps::BatchLimitRule::Parameter& parameter, const aps::SpecKey& key) {
  // The list is static because a reference is returned: a missing key must still give a list that
  // outlives the call.
  static const std::vector<aps::Spec*> kNone;
  const auto found = parameter.specs.find(aps::specKeyText(key));
  return found == parameter.specs.end() ? kNone : found->second;
}

}  // namespace

bool BatchLimitRuleForNumSpec::validate(const Parameter& parameter) const {
  const double limit = static_cast<double>(maxDifference);
  bool seen = false;
  double low = 0.0;
  double high = 0.0;
  for (const aps::Spec* spec : entryOf(parameter, specKey)) {
    // Null entries, specs of another type and values that are not numeric take no part in the
    // spread.
    if (!spec || !dynamic_cast<const aps::SpecT<double>*>(spec) || !spec->value.isNumeric()) continue;
    const double value = spec->value.asDouble();
    if (!seen) {
      low = high = value;
      seen = true;
      continue;
    }
    if (value > high) high = value;
    if (value < low) low = value;
    // With a limit of 5, the values 10, 15 pass, since 15 is not above 10 + 5; a following 16
    // fails. A batch with fewer than two numbers passes.
    if (high > low + limit) return false;
  }
  return true;
}

void BatchLimitRuleForNumSpec::setBind(objweave::Binder* binder, bool decoding) {
  const std::uint64_t noSpread = 0;
  binder->bind("maxDifference", maxDifference, &noSpread);
  aps::BatchLimitRule::setBind(binder, decoding);
}

bool BatchLimitRuleForStrSpec::validate(const Parameter& parameter) const {
  const aps::Spec* first = nullptr;
  for (const aps::Spec* spec : entryOf(parameter, specKey)) {
    if (!spec || !dynamic_cast<const aps::SpecT<std::string>*>(spec)) continue;
    if (!first) {
      first = spec;
    } else if (aps::Spec::valueText(spec->value) != aps::Spec::valueText(first->value)) {
      return false;
    }
  }
  return true;
}

bool BatchLimitRuleForSpec::validate(const Parameter& parameter) const {
  const aps::Spec* first = nullptr;
  for (const aps::Spec* spec : entryOf(parameter, specKey)) {
    if (!spec) continue;
    if (!first) {
      first = spec;
    } else if (aps::Spec::valueText(spec->value) != aps::Spec::valueText(first->value)) {
      return true;
    }
  }
  return false;
}

bool BatchLimitRuleForDifferenceProducts::validate(const Parameter& parameter) const {
  std::unordered_set<std::string> seen;
  for (const Parameter::ScheduleSpecs& member : parameter.scheduleSpecs) {
    const aps::Operation* operation = member.schedule ? member.schedule->getOperation() : nullptr;
    // An operation outside any work order has no product to ask for.
    if (!operation || !operation->getWorkOrder()) continue;
    const boost::shared_ptr<aps::Product> product = operation->getWorkOrderProduct();
    if (!product) continue;
    // insert reports false for an id already in the set, so the second member with the same
    // product ends the check.
    if (!seen.insert(product->productId).second) return false;
  }
  return true;
}

void BatchLimitRuleForDifferenceProducts::setBind(objweave::Binder*, bool) {}

}  // namespace algorithm
