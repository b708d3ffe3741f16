#pragma once

#include "kernel/strategy/CompareStrategy.h"

namespace aps {
struct OperationCompareParameter;
}

namespace algorithm {

// Operation-ordering rules that rank work by the demand its routing finally
// serves: the operation's top work order or top customer order, as the
// operation reports them. An operation that serves no such order goes after
// every operation that does under "ASC", and two such operations give no
// decision: demand that is known to be waited for comes first.

// "deliveryDateForCustomerOrder": the top customer order's due date.
class OperationCompareByDeliveryDateForTopCustomerOrder : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "priorityForCustomerOrder": the top customer order's priority.
class OperationCompareByPriorityForTopCustomerOrder : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "deliveryDateForTopWorkOrder": the top work order's due date.
class OperationCompareByDeliveryDateForTopWorkOrder : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "priorityForTopWorkOrder": the top work order's priority.
class OperationCompareByPriorityForTopWorkOrder : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

}  // namespace algorithm
