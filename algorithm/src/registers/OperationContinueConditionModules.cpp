#include "algorithm/registers/OperationContinueConditionModules.h"

#include "algorithm/strategy/continueCondition/OperationCompareValues.h"

namespace algorithm {

OperationContinueConditionModules::OperationContinueConditionModules() {
  regClass<OperationCompareValueForSameProduct>("sameProduct");
  regClass<OperationCompareValueForSpecProduct>("specProduct");
  regClass<OperationCompareValueForNumSpec>("numSpec");
  regClass<OperationCompareValueForStrSpec>("strSpec");
  regClass<OperationCompareValueBySameProductForDemand>("sameProductForDemand");
}

OperationContinueConditionModules::~OperationContinueConditionModules() = default;

}  // namespace algorithm

// The library's own copy of the accessor; the dynamic linker binds every
// deliverable's copy to one object.
template algorithm::OperationContinueConditionModules&
aps::Singleton<algorithm::OperationContinueConditionModules>::instance<>();
