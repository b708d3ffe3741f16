#include "algorithm/registers/KPIModules.h"

#include "algorithm/kpi/solution/KPICalculator4InventoryMin.h"
#include "algorithm/kpi/solution/KPICalculators4Plan.h"

namespace algorithm {

KPIModules::KPIModules() {
  regClass<KPICalculator4DueDateSatisfyMax>("orderMaximizationWithoutDelay");
  regClass<KPICalculator4ResourceUtilizationMax>("resourceUtilizationMaxinize");
  regClass<KPICalculator4LeadTimeMin>("leadTimeMinimization");
  regClass<KPICalculator4MinimizeIdleTime>("minimizeIdleTime");
  regClass<KPICalculator4InventoryMin>("inventoryMinimization");
}

KPIModules::~KPIModules() = default;

}  // namespace algorithm

// The library's own copy of the accessor; the dynamic linker binds every
// deliverable's copy to one object.
template algorithm::KPIModules& aps::Singleton<algorithm::KPIModules>::instance<>();
