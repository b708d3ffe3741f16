#include "algorithm/registers/ResourceContinueConditionModules.h"

#include "algorithm/strategy/continueCondition/ResourceContinueRules.h"

namespace algorithm {

ResourceContinueConditionModules::ResourceContinueConditionModules() {
  regClass<MaxProcessDurLimit>("MaxProcessDurLimit");
  regClass<MaxQuantityLimit>("MaxQuantityLimit");
  regClass<MaxOperationCountLimit>("MaxOperationCountLimit");
}

ResourceContinueConditionModules::~ResourceContinueConditionModules() = default;

}  // namespace algorithm

// The library's own copy of the accessor; the dynamic linker binds every
// deliverable's copy to one object.
template algorithm::ResourceContinueConditionModules&
aps::Singleton<algorithm::ResourceContinueConditionModules>::instance<>();
