/*
 * Scores how well a candidate operation, the first of the pair, follows the one its resource ran
 * last, the second. OperationContinueRule calls getValue for two placements and prefers the
 * smaller result, with a negative one meaning the candidate does not fit. The values differ in
 * what they compare: products, a numeric or text spec, or the products of routing predecessors.
 * Each setBind ends in the base class, which binds the shared slackAllowed switch.
 */
#include "algorithm/strategy/continueCondition/OperationCompareValues.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include <boost/make_shared.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/objweave.h"

namespace algorithm {

namespace {

const aps::WorkOrder* continueWorkOrderOf(const aps::Operation* op) { return op ? op->getWorkOrder().get() : nullptr; }

const aps::Product* continueProductOf(const aps::Operation* op) {
  const aps::WorkOrder* order = continueWorkOrderOf(op);
  return order ? order->product.get() : nullptr;
}

// The binder serves more than one direction, so steps that create or validate members ask here
// first whether JSON is being read.
bool isDecoding(objweave::Binder* binder) {
  return dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp()) != nullptr;
}

// The product of the placed routing predecessor that stands for `op`: the
// one that begins earliest or latest; on equal begins the first one listed.
const aps::Product* previousProduct(const aps::Operation* op, bool latest) {
  if (!op || !op->getPrev4Routing()) return nullptr;
  const aps::Operation* chosen = nullptr;
  boost::posix_time::ptime chosenBegin;
  for (const aps::Operation* prev : *op->getPrev4Routing()) {
    // Predecessors without a schedule have no begin to compare and are passed over.
    if (!prev || !prev->getSchedule()) continue;
    const boost::posix_time::ptime begin = prev->getSchedule()->beginTime();
    if (!chosen || (latest ? begin > chosenBegin : begin < chosenBegin)) {
      chosen = prev;
      chosenBegin = begin;
    }
  }
  // The choice is made on begin times alone: if the chosen predecessor has no product the result
  // is null, even when another one has a product.
  return chosen ? chosen->getWorkOrderProduct().get() : nullptr;
}

}  // namespace

void OperationCompareValueBase::setBind(objweave::Binder* binder, bool) {
  binder->bind("slackAllowed", slackAllowed, &slackAllowed);
}

double OperationCompareValueForSameProduct::getValue(const Parameter& parameter) const {
  const aps::Product* first = continueProductOf(parameter.first);
  const aps::Product* second = continueProductOf(parameter.second);
  // Products match by id, so separate objects with equal ids count as the same. A missing product
  // on either side, or on both, is a mismatch.
  return first && second && first->productId == second->productId ? 0.0 : mismatch();
}

// Only the candidate is examined; what the resource ran last plays no part in the score.
double OperationCompareValueForSpecProduct::getValue(const Parameter& parameter) const {
  const aps::Product* first = continueProductOf(parameter.first);
  return first && first->productCode == productCode ? 0.0 : mismatch();
}

void OperationCompareValueForSpecProduct::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("productCode", productCode, nullptr);
  OperationCompareValueBase::setBind(binder, decoding);
}

// Set before setBind runs, which hands the current value to the binder. True selects the measured
// distance in getValue instead of the exact match.
OperationCompareValueForNumSpec::OperationCompareValueForNumSpec() { slackAllowed = true; }

double OperationCompareValueForNumSpec::getValue(const Parameter& parameter) const {
  const aps::WorkOrder* firstOrder = continueWorkOrderOf(parameter.first);
  const aps::WorkOrder* secondOrder = continueWorkOrderOf(parameter.second);
  const aps::Spec* s1 = firstOrder && spec ? firstOrder->getSpec(*spec) : nullptr;
  const aps::Spec* s2 = secondOrder && spec ? secondOrder->getSpec(*spec) : nullptr;
  // A candidate without the spec is rejected even when slack is allowed, as is every candidate
  // when no spec is configured.
  if (!s1) return -1.0;
  const auto* d1 = dynamic_cast<const aps::SpecT<double>*>(s1);
  const auto* d2 = dynamic_cast<const aps::SpecT<double>*>(s2);
  // Without slack only exact equality fits: 5.0 after 5.0 scores 0, while 5.0 after 5.1 scores -1.
  if (!slackAllowed) return d1 && d2 && d1->value == d2->value ? 0.0 : -1.0;
  // Nothing to measure the candidate against: as far away as can be.
  if (!d1 || !d2) return std::numeric_limits<double>::max();
  if (!direction) return std::fabs(d1->sub(d2));
  // The order of the operands decides the sign, and a negative result reads as a misfit to the
  // continue rule. Any direction other than "ASC" takes the reversed order.
  return *direction == "ASC" ? d1->sub(d2) : d2->sub(d1);
}

void OperationCompareValueForNumSpec::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("spec", spec);
  // When no spec object was bound, name and key are read from the same level as the other
  // settings. The check must follow the bind of "spec", and it is limited to decoding so that
  // writing does not create a key.
  if (isDecoding(binder) && !spec) {
    auto named = boost::make_shared<aps::SpecKey>();
    binder->bind("name", named->name, nullptr);
    binder->bind("key", named->key, nullptr);
    spec = named;
  }
  binder->bind("direction", direction);
  OperationCompareValueBase::setBind(binder, decoding);
}

double OperationCompareValueForStrSpec::getValue(const Parameter& parameter) const {
  const aps::WorkOrder* firstOrder = continueWorkOrderOf(parameter.first);
  const aps::WorkOrder* secondOrder = continueWorkOrderOf(parameter.second);
  const bool predecessorHas = secondOrder && secondOrder->hasSpec(spec.name, value);
  const bool candidateHas = firstOrder && firstOrder->hasSpec(spec.name, value);
  // Only losing the value is a misfit: if the last operation has it and the candidate lacks it,
  // the score is -1. A candidate that introduces the value scores 0, as does one following an
  // operation without a work order.
  return predecessorHas && !candidateHas ? -1.0 : 0.0;
}

void OperationCompareValueForStrSpec::setBind(objweave::Binder* binder, bool decoding) {
  spec.setBind(binder, decoding);
  binder->bind("value", value, nullptr);
  binder->bind("allowed", allowed, &allowed);
  OperationCompareValueBase::setBind(binder, decoding);
}

double OperationCompareValueBySameProductForDemand::getValue(const Parameter& parameter) const {
  const bool latest = selectStrategy == "latest";
  const aps::Product* p2 = previousProduct(parameter.second, latest);
  // The last operation is checked first, so when neither side has a predecessor product the score
  // is 0, not 1. If only the candidate lacks one, the score is 1, which ranks it lower without
  // rejecting it.
  if (!p2) return 0.0;
  const aps::Product* p1 = previousProduct(parameter.first, latest);
  if (!p1) return 1.0;
  return p1->productId == p2->productId ? 0.0 : mismatch();
}

void OperationCompareValueBySameProductForDemand::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("selectStrategy", selectStrategy, &selectStrategy);
  // getValue treats any text but "latest" as earliest, so a misspelt setting is stopped here while
  // decoding.
  if (isDecoding(binder) && selectStrategy != "earliest" && selectStrategy != "latest") {
    throw std::runtime_error("sameProductForDemand error for selectStrategy value:" + selectStrategy +
                             " just support:[earliest,latest]");
  }
  OperationCompareValueBase::setBind(binder, decoding);
}

}  // namespace algorithm
