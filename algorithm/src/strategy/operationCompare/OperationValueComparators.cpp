#include "algorithm/strategy/operationCompare/OperationValueComparators.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/strategy/OperationCompareParameter.h"

namespace algorithm {

bool OperationCompareByPriority::natureLess(const aps::OperationCompareParameter& parameter) const {
  return parameter.first->getPriority() < parameter.second->getPriority();
}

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
  return first && second && first->processStart < second->processStart;
}

bool OperationCompareByOperationLastEnd::natureLess(const aps::OperationCompareParameter& parameter) const {
  const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& first = parameter.first->getLastScheduledInfo();
  const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& second = parameter.second->getLastScheduledInfo();
  return first && second && first->processEnd < second->processEnd;
}

bool OperationCompareByProcessDur::natureLess(const aps::OperationCompareParameter& parameter) const {
  return parameter.first->getMaxProcessDur() < parameter.second->getMaxProcessDur();
}

}  // namespace algorithm
