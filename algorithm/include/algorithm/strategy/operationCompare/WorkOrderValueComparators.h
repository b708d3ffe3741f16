#pragma once

#include <utility>

#include "kernel/strategy/CompareStrategy.h"

namespace aps {
struct OperationCompareParameter;
}

namespace algorithm {

// Operation-ordering rules that compare one value of the operation's work
// order or of that order's product. An operation without a work order has
// nothing to be ranked by: under "ASC" it goes after every operation that
// has one, and two such operations give no decision, the same treatment the
// customer-order rules give a missing customer order. Equal values answer
// false both ways, so the next rule of the list decides. A sort asks both
// ways for every pair, and these answer both from one fetch of the two work
// orders.

// "dueDateForWorkOrder": the work order's due date.
class OperationCompareByWODueDate : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  std::pair<bool, bool> natureLessBothWays(const aps::OperationCompareParameter& forward,
                                           const aps::OperationCompareParameter& backward) const override;
};

// "earliestStartForWorkOrder": the work order's earliest begin.
class OperationCompareByWOEarliestStart : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  std::pair<bool, bool> natureLessBothWays(const aps::OperationCompareParameter& forward,
                                           const aps::OperationCompareParameter& backward) const override;
};

// "priorityForWorkOrder": the work order's priority.
class OperationCompareByWOPriority : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  std::pair<bool, bool> natureLessBothWays(const aps::OperationCompareParameter& forward,
                                           const aps::OperationCompareParameter& backward) const override;
};

// "quantityForWorkOrder": the work order's quantity.
class OperationCompareByWOQuantity : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  std::pair<bool, bool> natureLessBothWays(const aps::OperationCompareParameter& forward,
                                           const aps::OperationCompareParameter& backward) const override;
};

// "receiveDateForWorkOrder": the day the work order was received.
class OperationCompareByWOReceiveDate : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  std::pair<bool, bool> natureLessBothWays(const aps::OperationCompareParameter& forward,
                                           const aps::OperationCompareParameter& backward) const override;
};

// "operationCountForWorkOrder": how many operations the work order has,
// counted once when operations are loaded.
class OperationCompareByWOOperationCount : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  std::pair<bool, bool> natureLessBothWays(const aps::OperationCompareParameter& forward,
                                           const aps::OperationCompareParameter& backward) const override;
};

// "totalDurForWorkOrder": the work order's summed longest processing times,
// computed once when operations are loaded; a not-a-date-time total gives
// no decision.
class OperationCompareByWOTotalDur : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  std::pair<bool, bool> natureLessBothWays(const aps::OperationCompareParameter& forward,
                                           const aps::OperationCompareParameter& backward) const override;
};

// "priorityForProduct": the priority of the work order's product. Work
// without a product (or without a work order) comes first under "ASC";
// two such operations give no decision.
class OperationCompareByProductPriority : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "productCodeForWorkOrder": the product code, byte-wise (a proper prefix
// is smaller). When either operation has no product the answer is true both
// ways: the rule then decides for whichever operation the sort names
// first. Plans made with it depend on that, so it stays; the kernel's list
// sort keeps every operation exactly once under such answers.
class OperationCompareByWOProductCode : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

}  // namespace algorithm
