/*
 * Orders two operations by one value read from each, the smaller or earlier first. Each natureLess
 * answers a single direction, so equal values give false both ways. The values are either the
 * operation's own or those of its last scheduled placement, and a static initializer declares for
 * four of the rules how planning bears on their answers.
 */
#include "algorithm/strategy/operationCompare/OperationValueComparators.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ReKeyScopes.h"

namespace algorithm {

bool OperationCompareByPriority::natureLess(const aps::OperationCompareParameter& parameter) const {
  return parameter.first->getPriority() < parameter.second->getPriority();
}

// This rule has no settings, so the override binds nothing and leaves the binder untouched.
void OperationCompareByPriority::setBind(objweave::Binder*, bool) {}

bool OperationCompareByEarliestStart::natureLess(const aps::OperationCompareParameter& parameter) const {
  return parameter.first->getEarliestStart() < parameter.second->getEarliestStart();
}

bool OperationCompareByLatestEnd::natureLess(const aps::OperationCompareParameter& parameter) const {
  return parameter.first->getLatestEnd() < parameter.second->getLatestEnd();
}

bool OperationCompareByOperationLastStart::natureLess(const aps::OperationCompareParameter& parameter) const {
  const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& first = parameter.first->getLastScheduledInfo();
  const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& second = parameter.second->getLastScheduledInfo();
  // Both last placements must exist. If the first started at 08:00 and the second has none, the
  // answer is false in either direction: the pair stays undecided, and the unplaced one is not
  // sent to the end.
  return first && second && first->processStart < second->processStart;
}

bool OperationCompareByOperationLastEnd::natureLess(const aps::OperationCompareParameter& parameter) const {
  const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& first = parameter.first->getLastScheduledInfo();
  const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& second = parameter.second->getLastScheduledInfo();
  // As in the start rule, a missing record on either side gives no decision, and the test comes
  // before the dereference.
  return first && second && first->processEnd < second->processEnd;
}

bool OperationCompareByProcessDur::natureLess(const aps::OperationCompareParameter& parameter) const {
  return parameter.first->getMaxProcessDur() < parameter.second->getMaxProcessDur();
}

// Planning writes none of these values. The last-placement rules declare
// nothing: the splitting helper records last placements on parts it makes.
const bool kOperationValueScopesDeclared = [] {
  // The lambda is called where it is defined, so these declarations run once, during static
  // initialization.
  aps::ReKeyScopes& scopes = aps::ReKeyScopes::instance();
  scopes.declare<OperationCompareByPriority>({});
  scopes.declare<OperationCompareByEarliestStart>({});
  scopes.declare<OperationCompareByLatestEnd>({});
  // A not-a-date-time duration is neither shorter nor longer than any.
  scopes.declare<OperationCompareByProcessDur>(
      {aps::ReKeyScope::kNothing,
       [](const aps::Operation& operation) { return !operation.getMaxProcessDur().is_not_a_date_time(); }});
  return true;
}();

}  // namespace algorithm
