#pragma once

// The scheduling parameter's steps that need the insides of the operation
// selection strategy and of the resource comparators, kept out of the
// parameter's header so that its users need not see them.

#include <string>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/DirectionEnum.h"

namespace objweave {
class Binder;
}

namespace aps {

class DefaultOperationSelectStrategy;
class IScheduleComparator;

namespace parameter_hooks {

// "sortStrategyForOperation": the selection strategy bound by its own keys
// under the "Operation Compare Strategy" register.
boost::shared_ptr<DefaultOperationSelectStrategy> bindOperationSort(objweave::Binder* binder, const std::string& key);

void initOperationSort(DefaultOperationSelectStrategy* strategy, boost::shared_ptr<DirectionEnum::Type> direction);

// The last best-match-with-previous strategy of a weighted resource
// comparator becomes the selection strategy's.
void handBestMatch(IScheduleComparator* resourceSort, DefaultOperationSelectStrategy* selection);

}  // namespace parameter_hooks
}  // namespace aps
