/*
 * Orders operations by the due date or priority of their top customer order or top work order, the
 * smaller first. Each natureLess picks the order through one of two templates and passes a lambda
 * that reads the field; lessWithOrderRequired then deals with missing orders and compares.
 */
#include "algorithm/strategy/operationCompare/TopOrderComparators.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ReKeyScopes.h"
#include "strategy/operationCompare/OrderRanking.h"

namespace algorithm {

namespace {

template <class Value>
bool byTopCustomerOrder(const aps::OperationCompareParameter& parameter, Value value) {
  // A due date of 10 May against no order gives true, the swapped pair gives false, and two
  // missing orders give false both ways.
  return lessWithOrderRequired(parameter.first->getTopCustomerOrder(), parameter.second->getTopCustomerOrder(), value);
}

template <class Value>
bool byTopWorkOrder(const aps::OperationCompareParameter& parameter, Value value) {
  // Whatever the getters return lives until the end of this full expression, so the helper's
  // references stay valid even when they refer to temporaries.
  return lessWithOrderRequired(parameter.first->getTopWorkOrder(), parameter.second->getTopWorkOrder(), value);
}

}  // namespace

bool OperationCompareByDeliveryDateForTopCustomerOrder::natureLess(
    const aps::OperationCompareParameter& parameter) const {
  // The lambda takes aps::Order, so the same form reads customer orders and work orders alike.
  return byTopCustomerOrder(parameter, [](const aps::Order& order) { return order.dueDate; });
}

bool OperationCompareByPriorityForTopCustomerOrder::natureLess(const aps::OperationCompareParameter& parameter) const {
  // The lower number ranks first: priority 1 goes before priority 2.
  return byTopCustomerOrder(parameter, [](const aps::Order& order) { return order.priority; });
}

bool OperationCompareByDeliveryDateForTopWorkOrder::natureLess(const aps::OperationCompareParameter& parameter) const {
  return byTopWorkOrder(parameter, [](const aps::Order& order) { return order.dueDate; });
}

bool OperationCompareByPriorityForTopWorkOrder::natureLess(const aps::OperationCompareParameter& parameter) const {
  return byTopWorkOrder(parameter, [](const aps::Order& order) { return order.priority; });
}

// Top orders are input; one missing ranks last.
const bool kTopOrderScopesDeclared = [] {
  aps::ReKeyScopes& scopes = aps::ReKeyScopes::instance();
  scopes.declare<OperationCompareByDeliveryDateForTopCustomerOrder>({});
  scopes.declare<OperationCompareByPriorityForTopCustomerOrder>({});
  scopes.declare<OperationCompareByDeliveryDateForTopWorkOrder>({});
  scopes.declare<OperationCompareByPriorityForTopWorkOrder>({});
  return true;
}();

}  // namespace algorithm
