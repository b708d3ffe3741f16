#include "registers/RegistrationGroups.h"

// The groups run in the order they are defined here, which is the order the
// console shows and the order in which duplicate names are decided. Keep them
// together: across source files the order is the linker's.
namespace registersManager {
BatchLimitRule g_BatchLimitRule;
CacheForOperationSelection g_CacheForOperationSelection;
}  // namespace registersManager
namespace algorithm {
Counters g_Counters;
EvaluationFunctionStrategies g_EvaluationFunctionStrategies;
}  // namespace algorithm
namespace registersManager {
ModuleRegister g_ModuleRegister;
SplitStrategy g_SplitStrategy;
}  // namespace registersManager
namespace algorithm {
OperationAssignStrategy_ g_OperationAssignStrategy_;
OperationBoundaryStrategies g_OperationBoundaryStrategies;
}  // namespace algorithm
namespace registersManager {
OperationCompareStrategys g_OperationCompareStrategys;
PostProcessStrategy g_PostProcessStrategy;
PreProcessStrategy g_PreProcessStrategy;
ResourceCompareStrategys g_ResourceCompareStrategys;
Spec g_Spec;
SpecReq g_SpecReq;
}  // namespace registersManager
