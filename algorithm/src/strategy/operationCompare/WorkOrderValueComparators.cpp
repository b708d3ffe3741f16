/*
 * Orders operations by one field of their work order, or of that order's product, the smaller
 * value first. Each work-order field rule has two entry points: natureLess answers one direction
 * through byWorkOrder, and natureLessBothWays answers both from a single fetch of the two orders.
 * Both read the field through the same lambda, which keeps their answers in agreement. The product
 * rules bypass these templates and handle missing data themselves. A static initializer then
 * declares the scope of each rule.
 */
#include "algorithm/strategy/operationCompare/WorkOrderValueComparators.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>

#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ReKeyScopes.h"
#include "strategy/operationCompare/OrderRanking.h"

namespace algorithm {

namespace {

template <class Value>
bool byWorkOrder(const aps::OperationCompareParameter& parameter, Value value) {
  // peekWorkOrder gives raw pointers, which own nothing; they are used within this call and not
  // kept.
  return lessWithOrderRequired(parameter.first->peekWorkOrder(), parameter.second->peekWorkOrder(), value);
}

// Returns first-before-second, then second-before-first. Due dates of 10 May and 12 May give
// {true, false} and equal dates {false, false}. With the second order alone present the result is
// {false, true}, since an operation without an order goes last.
template <class Value>
std::pair<bool, bool> bothWaysByWorkOrder(const aps::OperationCompareParameter& forward, Value value) {
  const aps::WorkOrder* first = forward.first->peekWorkOrder();
  const aps::WorkOrder* second = forward.second->peekWorkOrder();
  return {lessWithOrderRequired(first, second, value), lessWithOrderRequired(second, first, value)};
}

// Each rule's value, read by both its questions.
const auto dueDate = [](const aps::WorkOrder& order) { return order.dueDate; };
const auto earliestStart = [](const aps::WorkOrder& order) { return order.earliestBeginTime; };
// Priority 1 goes before priority 2; nothing downstream in these rules reverses the comparison.
const auto priority = [](const aps::WorkOrder& order) { return order.priority; };
const auto quantity = [](const aps::WorkOrder& order) { return order.quantity; };
const auto receiveDate = [](const aps::WorkOrder& order) { return order.receiveDate; };
// Reads the figure stored on the work order; the operations themselves are not counted here, so
// the rule is as current as that field.
const auto operationCount = [](const aps::WorkOrder& order) { return order.operationCount; };
// This can be not-a-date-time, and then the comparison is false both ways; workOrderTotalDurRanked
// reports such an operation as unranked.
const auto totalProcessDur = [](const aps::WorkOrder& order) { return order.totalProcessDur; };

// The product of the operation's work order, none without a work order.
boost::shared_ptr<aps::Product> productOf(const aps::Operation& operation) {
  // The local pointer keeps the work order alive while its product pointer is copied out, and the
  // returned pointer shares ownership of the product, so the caller can use it after the order is
  // released.
  const boost::shared_ptr<aps::WorkOrder> order = operation.getWorkOrder();
  return order ? order->product : boost::shared_ptr<aps::Product>();
}

}  // namespace

bool OperationCompareByWODueDate::natureLess(const aps::OperationCompareParameter& parameter) const {
  return byWorkOrder(parameter, dueDate);
}

// The reverse parameter is unnamed because the reverse answer comes from swapping the two orders
// of forward. This relies on the caller passing the same pair the other way round.
std::pair<bool, bool> OperationCompareByWODueDate::natureLessBothWays(
    const aps::OperationCompareParameter& forward, const aps::OperationCompareParameter&) const {
  return bothWaysByWorkOrder(forward, dueDate);
}

bool OperationCompareByWOEarliestStart::natureLess(const aps::OperationCompareParameter& parameter) const {
  return byWorkOrder(parameter, earliestStart);
}

std::pair<bool, bool> OperationCompareByWOEarliestStart::natureLessBothWays(
    const aps::OperationCompareParameter& forward, const aps::OperationCompareParameter&) const {
  return bothWaysByWorkOrder(forward, earliestStart);
}

bool OperationCompareByWOPriority::natureLess(const aps::OperationCompareParameter& parameter) const {
  return byWorkOrder(parameter, priority);
}

std::pair<bool, bool> OperationCompareByWOPriority::natureLessBothWays(
    const aps::OperationCompareParameter& forward, const aps::OperationCompareParameter&) const {
  return bothWaysByWorkOrder(forward, priority);
}

bool OperationCompareByWOQuantity::natureLess(const aps::OperationCompareParameter& parameter) const {
  // The smaller quantity comes first, and equal quantities give false both ways, which leaves the
  // pair to whatever breaks ties.
  return byWorkOrder(parameter, quantity);
}

std::pair<bool, bool> OperationCompareByWOQuantity::natureLessBothWays(
    const aps::OperationCompareParameter& forward, const aps::OperationCompareParameter&) const {
  return bothWaysByWorkOrder(forward, quantity);
}

bool OperationCompareByWOReceiveDate::natureLess(const aps::OperationCompareParameter& parameter) const {
  // The order received earlier comes first; an operation without a work order follows one that has
  // it, whatever the date.
  return byWorkOrder(parameter, receiveDate);
}

std::pair<bool, bool> OperationCompareByWOReceiveDate::natureLessBothWays(
    const aps::OperationCompareParameter& forward, const aps::OperationCompareParameter&) const {
  return bothWaysByWorkOrder(forward, receiveDate);
}

bool OperationCompareByWOOperationCount::natureLess(const aps::OperationCompareParameter& parameter) const {
  return byWorkOrder(parameter, operationCount);
}

std::pair<bool, bool> OperationCompareByWOOperationCount::natureLessBothWays(
    const aps::OperationCompareParameter& forward, const aps::OperationCompareParameter&) const {
  return bothWaysByWorkOrder(forward, operationCount);
}

bool OperationCompareByWOTotalDur::natureLess(const aps::OperationCompareParameter& parameter) const {
  // Compares the total stored on the work order, unlike a sum over its operations, so a change to
  // one operation's duration shows here after that field is updated.
  return byWorkOrder(parameter, totalProcessDur);
}

std::pair<bool, bool> OperationCompareByWOTotalDur::natureLessBothWays(
    const aps::OperationCompareParameter& forward, const aps::OperationCompareParameter&) const {
  return bothWaysByWorkOrder(forward, totalProcessDur);
}

bool OperationCompareByProductPriority::natureLess(const aps::OperationCompareParameter& parameter) const {
  const boost::shared_ptr<aps::Product> second = productOf(*parameter.second);
  // Testing the second side first settles the case where both lack a product: false both ways.
  // With the two tests swapped, that pair would answer true in both directions, which breaks the
  // strict ordering a sort needs.
  if (!second) return false;
  const boost::shared_ptr<aps::Product> first = productOf(*parameter.first);
  // Here the first side alone lacks a product, so it comes first. That is the reverse of the
  // work-order field rules, where missing data goes last. An operation without a work order counts
  // as lacking a product too.
  if (!first) return true;
  return first->priority < second->priority;
}

bool OperationCompareByWOProductCode::natureLess(const aps::OperationCompareParameter& parameter) const {
  const boost::shared_ptr<aps::Product> first = parameter.first->getWorkOrderProduct();
  const boost::shared_ptr<aps::Product> second = parameter.second->getWorkOrderProduct();
  if (!first || !second) return true;
  return first->productCode < second->productCode;
}

namespace {

bool workOrderTotalDurRanked(const aps::Operation& operation) {
  const boost::shared_ptr<aps::WorkOrder> order = operation.getWorkOrder();
  // An operation without a work order counts as ranked, because lessWithOrderRequired gives it a
  // definite place at the end. The null test also has to come before the field is read.
  return !order || !order->totalProcessDur.is_not_a_date_time();
}

bool workOrderProductCodeRanked(const aps::Operation& operation) { return bool(operation.getWorkOrderProduct()); }

}  // namespace

// Order and product fields are input, never written by planning. A missing
// order ranks last and missing products first, so only a not-a-date-time
// total and a missing product code leave an operation unranked.
const bool kWorkOrderValueScopesDeclared = [] {
  aps::ReKeyScopes& scopes = aps::ReKeyScopes::instance();
  scopes.declare<OperationCompareByWODueDate>({});
  scopes.declare<OperationCompareByWOEarliestStart>({});
  scopes.declare<OperationCompareByWOPriority>({});
  scopes.declare<OperationCompareByWOQuantity>({});
  scopes.declare<OperationCompareByWOReceiveDate>({});
  scopes.declare<OperationCompareByWOOperationCount>({});
  // Of the rules that read a work-order field directly, this one alone passes a ranked test, since
  // its value is a duration checked for not-a-date-time.
  scopes.declare<OperationCompareByWOTotalDur>({aps::ReKeyScope::kNothing, workOrderTotalDurRanked});
  scopes.declare<OperationCompareByProductPriority>({});
  scopes.declare<OperationCompareByWOProductCode>({aps::ReKeyScope::kNothing, workOrderProductCodeRanked});
  return true;
}();

}  // namespace algorithm
