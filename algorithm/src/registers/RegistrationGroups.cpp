#include "registers/RegistrationGroups.h"

#include <iostream>

namespace registersManager {

void printGroupStart(const char* group) { std::cout << "开始执行注册类:" << group << std::endl; }

void printGroupEnd(const char* group) { std::cout << "结束执行注册类:" << group << std::endl; }

}  // namespace registersManager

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
