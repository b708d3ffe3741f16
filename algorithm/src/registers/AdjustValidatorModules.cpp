#include "algorithm/registers/AdjustValidatorModules.h"

#include "algorithm/localOptimizer/validator/AdjustValidatorForAvailableDates.h"

namespace algorithm {

AdjustValidatorModules::AdjustValidatorModules() {
  regClass<AdjustValidatorForAvailableDates>("adjustableDateValidator");
}

AdjustValidatorModules::~AdjustValidatorModules() = default;

}  // namespace algorithm

// The library's own copy of the accessor, as every deliverable that reaches
// the register has one; the dynamic linker binds them all to one object.
template algorithm::AdjustValidatorModules& aps::Singleton<algorithm::AdjustValidatorModules>::instance<>();
