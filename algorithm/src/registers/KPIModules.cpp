#include "algorithm/registers/KPIModules.h"

#include "algorithm/kpi/solution/KPICalculator4InventoryMin.h"

namespace algorithm {

// rows, in this order: orderMaximizationWithoutDelay, resourceUtilizationMaxinize,
// leadTimeMinimization, minimizeIdleTime (they come with the greedy solver's
// calculators), then inventoryMinimization
KPIModules::KPIModules() { regClass<KPICalculator4InventoryMin>("inventoryMinimization"); }

KPIModules::~KPIModules() = default;

}  // namespace algorithm

// The library's own copy of the accessor; the dynamic linker binds every
// deliverable's copy to one object.
template algorithm::KPIModules& aps::Singleton<algorithm::KPIModules>::instance<>();
