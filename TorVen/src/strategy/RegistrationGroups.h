#pragma once

// The plug-in's load-time registration groups, in the order they run:
// "ContinuousStrategies", "EvaluationFunctionStrategies",
// "OperationCompareStrategies" (torven::OperationCompareStrategies),
// "PostProcessStraties" and "ResourceCompareStrategys"
// (torven::ResourceCompareStrategys). Each announces itself with the
// kernel's group protocol (kernel/kernel/RegistrationGroup.h) and makes its
// register before its first row. They all run from TorVenPlugin.cpp, the
// only place where their order is fixed; each group's rows live beside the
// family it registers.

namespace torven {

void registerContinuousStrategies();
void registerEvaluationFunctionStrategies();
void registerContinuousScheduleForWorkOrderType();
void registerCombinationSchedule();

}  // namespace torven
