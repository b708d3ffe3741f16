// The registers of the pipeline modules and of the small kernel-key families
// against their tables: every name registered so far creates its row's class,
// a name whose class is not built yet is not registered at all, and no name
// outside the table is registered. A register whose rows are all built
// therefore holds exactly its table.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "algorithm/counters/InventoryBoundaries.h"
#include "algorithm/counters/InventoryCounter.h"
#include "algorithm/counters/OperationBoundaryForBeginTime.h"
#include "algorithm/counters/ResourceLimitOneTime.h"
#include "algorithm/kpi/solution/KPICalculator4InventoryMin.h"
#include "algorithm/kpi/solution/KPICalculators4Plan.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForDueDate.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForHasGapWithPrevOperation.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForInventory.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForPersonalOrDeviceUtilizationRate.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForProductionCycle.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForResidenceTime.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSpecBoundaries.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSwitchTask.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForWaitingMaterial.h"
#include "algorithm/module/AdjustModule.h"
#include "algorithm/module/AdjustModuleForQXRestTime.h"
#include "algorithm/module/ApsConfLoader.h"
#include "algorithm/module/ApsResultDumper.h"
#include "algorithm/module/ApsRuleLoader.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/Data4QEBPlastic.h"
#include "algorithm/module/DataLoaderForQEB.h"
#include "algorithm/module/DataLoaderQuexal.h"
#include "algorithm/module/DelayAnalysisModule.h"
#include "algorithm/module/SolverForQEBSheetMetal.h"
#include "algorithm/module/SolverForQuexal.h"
#include "algorithm/module/SolverForResetThatOperationsOverDelivery.h"
#include "algorithm/strategies/postProcessors/PostProcessForReduceInventory.h"
#include "algorithm/strategy/preProcess/PreProcessForSSEE.h"
#include "algorithm/strategy/preProcess/PreSplitForQuexal.h"
#include "algorithm/module/DataLoader.h"
#include "algorithm/module/DllLoader.h"
#include "algorithm/module/FeedbackModule.h"
#include "algorithm/module/GreedySolver.h"
#include "algorithm/module/GroupScheduleDetectiveModule.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForDueDate.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForHasGapWithPrevOperation.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForInventoryLimit.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForSwitchTask.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForWaitingMaterial.h"
#include "algorithm/module/LocalOptimizerModule.h"
#include "algorithm/module/LunMarOutput.h"
#include "algorithm/module/LunMarProcessModule.h"
#include "algorithm/module/OutsourceDetectModule.h"
#include "algorithm/module/OverCapacityProductionModule.h"
#include "algorithm/module/PlanCancellationModule.h"
#include "algorithm/module/PreProcess4CombinationProduction.h"
#include "algorithm/module/PreProcessForInifinityResource.h"
#include "algorithm/module/ReduceInventoryModule.h"
#include "algorithm/module/ResourceLedSchedulingSolver.h"
#include "algorithm/module/ResourceMinimizationModule.h"
#include "algorithm/module/ReverseModule.h"
#include "algorithm/module/TimeBoundDumper.h"
#include "algorithm/module/TimeBoundaryUpdateModule.h"
#include "algorithm/localOptimizer/validator/AdjustValidatorForAvailableDates.h"
#include "algorithm/registers/AdjustValidatorModules.h"
#include "algorithm/registers/KPIModules.h"
#include "algorithm/registers/OptimizerModules.h"
#include "algorithm/registers/OperationContinueConditionModules.h"
#include "algorithm/registers/ResourceContinueConditionModules.h"
#include "algorithm/registers/ResourceModules.h"
#include "algorithm/registers/RuleModules.h"
#include "algorithm/registers/ScheduleComparatorModules.h"
#include "algorithm/registers/ScheduleModules.h"
#include "algorithm/registers/SpecialRuleModulesForQuexal.h"
#include "algorithm/rule/BatchLimitRules.h"
#include "algorithm/rule/ConsolidatedScheduling.h"
#include "algorithm/rule/RulesForQuexal.h"
#include "algorithm/strategies/postProcessors/MinGapStrategyForPostSplit.h"
#include "algorithm/strategies/postProcessors/ScheduleTogether.h"
#include "algorithm/strategies/postProcessors/StrategyForCIPSplit.h"
#include "algorithm/strategies/postProcessors/StrategyForShiftSplit.h"
#include "algorithm/strategies/postProcessors/TimeBoundaryValidator.h"
#include "algorithm/strategy/OperationAssignStrategy4FixedBeginTime.h"
#include "algorithm/strategy/OperationAssignStrategy4FixedTime.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "algorithm/strategy/OperationCompareForDumoFirst.h"
#include "algorithm/strategy/continueCondition/OperationCompareValues.h"
#include "algorithm/strategy/continueCondition/ResourceContinueRules.h"
#include "algorithm/strategy/operationCompare/GlassLineComparators.h"
#include "algorithm/strategy/operationCompare/OperationExprComparator.h"
#include "algorithm/strategy/operationCompare/OperationValueComparators.h"
#include "algorithm/strategy/operationCompare/RoutingAggregateComparators.h"
#include "algorithm/strategy/operationCompare/SpecValueComparator.h"
#include "algorithm/strategy/operationCompare/SpecifiedOperationPriorityComparator.h"
#include "algorithm/strategy/operationCompare/TopOrderComparators.h"
#include "algorithm/strategy/operationCompare/WorkOrderAggregateComparators.h"
#include "algorithm/strategy/operationCompare/WorkOrderValueComparators.h"
#include "algorithm/strategy/resource/ResourceCompareByDueDateWithExtra.h"
#include "algorithm/strategy/resource/ResourceCompareByDuration.h"
#include "algorithm/strategy/resource/ResourceCompareByFit.h"
#include "algorithm/strategy/resource/ResourceCompareByGroupMembers.h"
#include "algorithm/strategy/resource/ResourceCompareByNeighbours.h"
#include "algorithm/strategy/resource/ResourceCompareByRouting.h"
#include "algorithm/strategy/resource/ResourceCompareByTime.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForOrder.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForRest.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForSwitch.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ContinuousResource.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/MultipleResource.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/SingleResource.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecReq.h"
#include "kernel/strategy/BestMatchWithPrevStrategy.h"
#include "kernel/strategy/CacheForOperationSelection.h"
#include "kernel/strategy/PostProcessForMakeEffective.h"
#include "kernel/strategy/PostProcessorsForSchedule.h"
#include "kernel/strategy/PreProcessForSchedule.h"
#include "kernel/strategy/ShiftCounter.h"
#include "kernel/strategy/SpecCounterForQuantity.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "objweave/Binder.h"
#include "testsupport/Json.h"

namespace {

using aps::RegistersKey;
using aps::RegistersManager;

using Source = const objweave::ClassRegister* (*)();

// The key is a template argument rather than a function argument because Source is a plain
// function pointer that takes nothing. Each key therefore gives its own function, for example
// keyed<RegistersKey::SPEC>. The parameter is a reference, so it must name a string object with
// static storage, and a literal or a local string would not compile.
template <const std::string& Key>
const objweave::ClassRegister* keyed() {
  // The lookup happens when a row's source is called, not when the tables are built. The tables
  // can thus be initialised without reading the key string or needing the register to be there
  // yet.
  return RegistersManager::getRegister(Key);
}
// The functions from here to scheduleComparators cover registers that are reached through their
// singleton instead of a RegistersKey. They return the address of an object, so unlike keyed they
// cannot yield null, and repeated calls give the same register.
const objweave::ClassRegister* scheduleKinds() { return &aps::Singleton<algorithm::ScheduleModules>::instance(); }
const objweave::ClassRegister* resourceKinds() { return &aps::Singleton<algorithm::ResourceModules>::instance(); }
// The base pointer type lets one Row type and one check serve every kind of register. The concrete
// module class matters only inside the function that returns it.
const objweave::ClassRegister* operationContinueValues() {
  return &aps::Singleton<algorithm::OperationContinueConditionModules>::instance();
}
const objweave::ClassRegister* resourceContinueLimits() {
  return &aps::Singleton<algorithm::ResourceContinueConditionModules>::instance();
}
// Taking the address of the instance leaves ownership with the singleton. Callers get a pointer to
// const and can read the table through it but must not delete it.
const objweave::ClassRegister* kpiCalculators() { return &aps::Singleton<algorithm::KPIModules>::instance(); }
const objweave::ClassRegister* optimizerKinds() { return &aps::Singleton<algorithm::OptimizerModules>::instance(); }
const objweave::ClassRegister* validatorKinds() { return &aps::Singleton<algorithm::AdjustValidatorModules>::instance(); }
const objweave::ClassRegister* scheduleComparators() {
  return &aps::Singleton<algorithm::ScheduleComparatorModules>::instance();
}
// The rule loader builds one per load; any one shows what a load offers.
const objweave::ClassRegister* ruleSets() {
  // The static local is built on the first call and lives until the program ends, so the returned
  // pointer stays valid. checkRegisters calls a source once per row and once more for the sweep of
  // the register, and all of these calls must see one object.
  static const algorithm::RuleModules sets;
  return &sets;
}

// A Quexal rule set builds one while it decodes its "rules"; any one shows
// what that list may name.
const objweave::ClassRegister* quexalSpecialRules() {
  // Static for the same reason as in ruleSets: a plain local would be destroyed on return and
  // leave the caller with a dangling pointer.
  static const algorithm::SpecialRuleModulesForQuexal rules;
  return &rules;
}

// What a factory of class T reports it creates.
template <class T>
const char* made() {
  // The name is that of the wrapper ObjWrapperT<T>, not of T, because the wrapper is the type that
  // gets created. No T is constructed here. The text of a type name depends on the compiler, so it
  // is good for comparing with another name from the same build and not for comparing with a fixed
  // string.
  return typeid(objweave::ObjWrapperT<T>).name();
}
// A row whose class another change builds: it registers the name together
// with the class.
constexpr const char* (*kNotBuiltYet)() = nullptr;

// One expectation: this name, in this register, creates this type. The struct is a plain aggregate
// of pointers to literals and functions, so rows can be written as brace lists and copied into a
// vector at no real cost.
struct Row {
  // This is more than a label for messages. checkRegisters groups rows by this text, so rows of
  // one register must spell it identically. A second spelling would split the group, and each half
  // would then report the other half's names as outside its table.
  const char* registerName;
  // Rows with the same registerName must carry the same source, since one source is kept per group
  // for the closing sweep.
  Source source;
  // Written as in a configuration. It is normalised before the lookup, so it need not match the
  // form in which the register stores its keys.
  const char* name;
  // Null, spelled kNotBuiltYet, turns the expectation round: the name must then be absent from the
  // register. Otherwise it is a made<T> instance, and calling it gives the expected type name.
  const char* (*createdType)();
};

// Adding, renaming or removing a module name means changing this table too: a missing row fails in
// the sweep and a stale row fails in the lookup. The order of rows has no effect, because names
// are looked up one by one and collected in a set.
const Row kModule[] = {
    {"Module", keyed<RegistersKey::MODULE>, "confLoader", made<algorithm::ApsConfLoader>},
    {"Module", keyed<RegistersKey::MODULE>, "solver4Rule", made<algorithm::ApsSolver4Rule>},
    {"Module", keyed<RegistersKey::MODULE>, "resultDumper", made<algorithm::ApsResultDumper>},
    {"Module", keyed<RegistersKey::MODULE>, "ruleLoader", made<algorithm::ApsRuleLoader>},
    {"Module", keyed<RegistersKey::MODULE>, "dataLoader", made<algorithm::DataLoader>},
    {"Module", keyed<RegistersKey::MODULE>, "dataLoaderQuexal", made<algorithm::DataLoaderQuexal>},
    {"Module", keyed<RegistersKey::MODULE>, "adjustmentModule", made<algorithm::AdjustModule>},
    {"Module", keyed<RegistersKey::MODULE>, "adjustmentModuleForQXRestTime",
     made<algorithm::AdjustModuleForQXRestTime>},
    {"Module", keyed<RegistersKey::MODULE>, "greedySolver", made<algorithm::GreedySolver>},
    {"Module", keyed<RegistersKey::MODULE>, "resourceLedSchedulingSolver",
     made<algorithm::ResourceLedSchedulingSolver>},
    {"Module", keyed<RegistersKey::MODULE>, "localOptimizer", made<algorithm::LocalOptimizerModule>},
    {"Module", keyed<RegistersKey::MODULE>, "feedbackModule", made<algorithm::FeedbackModule>},
    {"Module", keyed<RegistersKey::MODULE>, "delayAnalysisModule", made<algorithm::DelayAnalysisModule>},
    {"Module", keyed<RegistersKey::MODULE>, "timeBoundaryDumper", made<algorithm::TimeBoundDumper>},
    {"Module", keyed<RegistersKey::MODULE>, "dllLoader", made<algorithm::DllLoader>},
    {"Module", keyed<RegistersKey::MODULE>, "planCancellationModule", made<algorithm::PlanCancellationModule>},
    {"Module", keyed<RegistersKey::MODULE>, "timeBoundaryUpdateModule", made<algorithm::TimeBoundaryUpdateModule>},
    {"Module", keyed<RegistersKey::MODULE>, "solverForQuexal", made<algorithm::SolverForQuexal>},
    {"Module", keyed<RegistersKey::MODULE>, "dataLoaderForQEB", made<algorithm::DataLoaderForQEB>},
    {"Module", keyed<RegistersKey::MODULE>, "dataLoader4QEBPlastic", made<algorithm::Data4QEBPlastic>},
    {"Module", keyed<RegistersKey::MODULE>, "solverForQEBSheetMetal", made<algorithm::SolverForQEBSheetMetal>},
    {"Module", keyed<RegistersKey::MODULE>, "resetThatOperationsOverDelivery",
     made<algorithm::SolverForResetThatOperationsOverDelivery>},
    {"Module", keyed<RegistersKey::MODULE>, "resourceMinimizationModule",
     made<algorithm::ResourceMinimizationModule>},
    {"Module", keyed<RegistersKey::MODULE>, "outsourceDetectModule", made<algorithm::OutsourceDetectModule>},
    {"Module", keyed<RegistersKey::MODULE>, "preProcess4CombinationProduction",
     made<algorithm::PreProcess4CombinationProduction>},
    {"Module", keyed<RegistersKey::MODULE>, "groupScheduleDetectiveModule", made<algorithm::GroupScheduleDetectiveModule>},
    {"Module", keyed<RegistersKey::MODULE>, "preProcessForInfinityResource", made<algorithm::PreProcessForInifinityResource>},
    {"Module", keyed<RegistersKey::MODULE>, "overCapacityProductionModule",
     made<algorithm::OverCapacityProductionModule>},
    {"Module", keyed<RegistersKey::MODULE>, "reverseModule", made<algorithm::ReverseModule>},
    {"Module", keyed<RegistersKey::MODULE>, "lunMarOutput", made<algorithm::LunMarOutput>},
    {"Module", keyed<RegistersKey::MODULE>, "LunMarProcessModule", made<lunmar::LunMarProcessModule>},
    {"Module", keyed<RegistersKey::MODULE>, "reduceInventoryModule", made<algorithm::ReduceInventoryModule>},
};

// Many registers share this array, and checkRegisters separates them by registerName. That is why
// one name may stand under two registers: "numSpec" is a row of "Spec", creating SpecT<double>,
// and also of "Batch Limit Rule", creating BatchLimitRuleForNumSpec. Uniqueness is demanded within
// a register only. The classes come from several namespaces, since kernel and library add to some
// of the same registers.
const Row kSmallFamilies[] = {
    {"Assign Strategy", keyed<RegistersKey::ASSIGN_STRATEGY>, "Last", made<algorithm::OperationAssignStrategy4LastAssignable>},
    {"Assign Strategy", keyed<RegistersKey::ASSIGN_STRATEGY>, "EarliestAvailable", made<algorithm::OperationAssignStrategy4FreeTime>},
    {"Assign Strategy", keyed<RegistersKey::ASSIGN_STRATEGY>, "fixedProcessBeginTime", made<algorithm::OperationAssignStrategy4FixedBeginTime>},
    {"Assign Strategy", keyed<RegistersKey::ASSIGN_STRATEGY>, "fixedProcessTime", made<algorithm::OperationAssignStrategy4FixedTime>},
    {"Split Strategy", keyed<RegistersKey::ASSIGN_HELPER>, "withSplit", made<aps::OperationAssignHelperWithSplit>},
    {"Split Strategy", keyed<RegistersKey::ASSIGN_HELPER>, "withoutSplit",
     made<aps::OperationAssignHelperWithoutSplit>},
    // the kernel's two counters come first
    {"Counters", keyed<RegistersKey::COUNTERS>, "shiftCounter", made<kernel::ShiftCounter>},
    {"Counters", keyed<RegistersKey::COUNTERS>, "specCounterForQuantity", made<kernel::SpecCounterForQuantity>},
    {"Counters", keyed<RegistersKey::COUNTERS>, "resourceLimitOneTime", made<algorithm::ResourceLimitOneTime>},
    {"Counters", keyed<RegistersKey::COUNTERS>, "inventoryCounter", made<lunmar::InventoryCounter>},
    {"Counters", keyed<RegistersKey::COUNTERS>, "inventoryBoundaries", made<algorithm::InventoryBoundaries>},
    {"Counters", keyed<RegistersKey::COUNTERS>, "operationBoundaryForBeginTime",
     made<algorithm::OperationBoundaryForBeginTime>},
    {"Cache For Operation Selection", keyed<RegistersKey::CACHE_FOR_OPERATION_SELECTION>, "cacheForMinGap",
     made<aps::CacheForOperationSelection>},
    {"Spec", keyed<RegistersKey::SPEC>, "numSpec", made<aps::SpecT<double>>},
    {"Spec", keyed<RegistersKey::SPEC>, "strSpec", made<aps::SpecT<std::string>>},
    {"Spec", keyed<RegistersKey::SPEC>, "spec", made<aps::Spec>},
    {"Spec Request", keyed<RegistersKey::SPEC_REQUEST>, "numSpecReq", made<aps::SpecReqT<unsigned long>>},
    {"Spec Request", keyed<RegistersKey::SPEC_REQUEST>, "strSpecReq", made<aps::SpecReqT<std::string>>},
    {"ScheduleModules", scheduleKinds, "processSchedule", made<aps::ProcessSchedule>},
    {"ScheduleModules", scheduleKinds, "setupSchedule", made<aps::SetupSchedule>},
    {"ScheduleModules", scheduleKinds, "cleanupSchedule", made<aps::CleanupSchedule>},
    {"ResourceModules", resourceKinds, "singleResources", made<aps::SingleResource>},
    {"ResourceModules", resourceKinds, "continuousResources", made<aps::ContinuousResource>},
    {"ResourceModules", resourceKinds, "furnanceResources", made<aps::FurnaceResource>},
    {"ResourceModules", resourceKinds, "multipleResources", made<aps::MultipleResource>},
    {"RuleModules", ruleSets, "rulesForQuexal", made<algorithm::RulesForQuexal>},
    {"SpecialRuleModulesForQuexal", quexalSpecialRules, "consolidatedScheduling",
     made<algorithm::ConsolidatedScheduling>},
    {"ScheduleComparatorModules", scheduleComparators, "earlistBeginTime",
     made<algorithm::ScheduleComparatorForEarlistBeginTime>},
    {"ScheduleComparatorModules", scheduleComparators, "longRest", made<algorithm::ScheduleComparatorForLongRest>},
    {"ScheduleComparatorModules", scheduleComparators, "longTimeRest",
     made<algorithm::ScheduleComparatorForLongTimeRest>},
    {"ScheduleComparatorModules", scheduleComparators, "minimalConversion",
     made<algorithm::ScheduleComparatorForSwitchDurMinimize>},
    {"ScheduleComparatorModules", scheduleComparators, "maximizeNeedMeet",
     made<algorithm::ScheduleComparatorForDueDate>},
    {"ScheduleComparatorModules", scheduleComparators, "productionLineShortest",
     made<algorithm::ScheduleComparatorForMinProcessDur>},
    {"ScheduleComparatorModules", scheduleComparators, "cleanDisinfectionMinimize",
     made<algorithm::ScheduleComparatorForResourceTagMinimize>},
    {"Batch Limit Rule", keyed<RegistersKey::BATCH_LIMIT_RULE>, "numSpec", made<algorithm::BatchLimitRuleForNumSpec>},
    {"Batch Limit Rule", keyed<RegistersKey::BATCH_LIMIT_RULE>, "strSpec", made<algorithm::BatchLimitRuleForStrSpec>},
    {"Batch Limit Rule", keyed<RegistersKey::BATCH_LIMIT_RULE>, "spec", made<algorithm::BatchLimitRuleForSpec>},
    {"Batch Limit Rule", keyed<RegistersKey::BATCH_LIMIT_RULE>, "differentProducts",
     made<algorithm::BatchLimitRuleForDifferenceProducts>},
    // the kernel's two steps share the register
    {"Post Process", keyed<RegistersKey::POST_PROCESS>, "makeEffective", made<aps::PostProcessForMakeEffective>},
    {"Post Process", keyed<RegistersKey::POST_PROCESS>, "postProcessors", made<kernel::PostProcessorsForSchedule>},
    {"Post Process", keyed<RegistersKey::POST_PROCESS>, "splitByCIP", made<algorithm::StrategyForCIPSplit>},
    {"Post Process", keyed<RegistersKey::POST_PROCESS>, "splitByShift", made<algorithm::StrategyForShiftSplit>},
    {"Post Process", keyed<RegistersKey::POST_PROCESS>, "minGapProcessor", made<algorithm::MinGapStrategyForPostSplit>},
    {"Post Process", keyed<RegistersKey::POST_PROCESS>, "TimeBoundaryValidator", made<algorithm::TimeBoundaryValidator>},
    {"Post Process", keyed<RegistersKey::POST_PROCESS>, "scheduleTogether", made<algorithm::ScheduleTogether>},
    {"Post Process", keyed<RegistersKey::POST_PROCESS>, "reduceInventory",
     made<algorithm::PostProcessForReduceInventory>},
    // the kernel's step shares the register
    {"Pre Process", keyed<RegistersKey::PRE_PROCESS>, "doNothing", made<aps::PreProcessForSchedule>},
    {"Pre Process", keyed<RegistersKey::PRE_PROCESS>, "QuexalPreSplit", made<algorithm::PreSplitForQuexal>},
    {"Pre Process", keyed<RegistersKey::PRE_PROCESS>, "forcingSSEE", made<algorithm::PreProcessForSSEE>},
};

// The grouping text for the evaluation rows is kept in one place, so that they cannot drift apart
// into two groups.
const char kEvaluation[] = "Evaluation Function Strategy";
// Holds the address of the keyed function and does not look up the register. It stands above the
// table that copies it because objects at namespace scope in one source file are initialised from
// top to bottom.
const Source evaluation = keyed<RegistersKey::EVALUATION_FUNCTION_STRATEGY>;

// The families of the resource-led and greedy solvers and of the local search.
const Row kSolverFamilies[] = {
    {"OperationContinueConditionModules", operationContinueValues, "sameProduct",
     made<algorithm::OperationCompareValueForSameProduct>},
    {"OperationContinueConditionModules", operationContinueValues, "specProduct",
     made<algorithm::OperationCompareValueForSpecProduct>},
    {"OperationContinueConditionModules", operationContinueValues, "numSpec",
     made<algorithm::OperationCompareValueForNumSpec>},
    {"OperationContinueConditionModules", operationContinueValues, "strSpec",
     made<algorithm::OperationCompareValueForStrSpec>},
    {"OperationContinueConditionModules", operationContinueValues, "sameProductForDemand",
     made<algorithm::OperationCompareValueBySameProductForDemand>},
    {"ResourceContinueConditionModules", resourceContinueLimits, "MaxProcessDurLimit",
     made<algorithm::MaxProcessDurLimit>},
    {"ResourceContinueConditionModules", resourceContinueLimits, "MaxQuantityLimit", made<algorithm::MaxQuantityLimit>},
    {"ResourceContinueConditionModules", resourceContinueLimits, "MaxOperationCountLimit",
     made<algorithm::MaxOperationCountLimit>},
    {"KPIModules", kpiCalculators, "orderMaximizationWithoutDelay", made<algorithm::KPICalculator4DueDateSatisfyMax>},
    {"KPIModules", kpiCalculators, "resourceUtilizationMaxinize",
     made<algorithm::KPICalculator4ResourceUtilizationMax>},
    {"KPIModules", kpiCalculators, "leadTimeMinimization", made<algorithm::KPICalculator4LeadTimeMin>},
    {"KPIModules", kpiCalculators, "minimizeIdleTime", made<algorithm::KPICalculator4MinimizeIdleTime>},
    {"KPIModules", kpiCalculators, "inventoryMinimization", made<algorithm::KPICalculator4InventoryMin>},
    {kEvaluation, evaluation, "evaluationFunctionForDueDate", made<algorithm::EvaluationFunctionForDueDate>},
    {kEvaluation, evaluation, "evaluationFunctionForSwitchTask", made<algorithm::EvaluationFunctionForSwitchTask>},
    {kEvaluation, evaluation, "evaluationFunctionForWaitingMaterial",
     made<algorithm::EvaluationFunctionForWaitingMaterial>},
    {kEvaluation, evaluation, "evaluationFunctionForHasGapWithPrevOperation",
     made<algorithm::EvaluationFunctionForHasGapWithPrevOperation>},
    {kEvaluation, evaluation, "evaluationFunctionForInventory", made<algorithm::EvaluationFunctionForInventory>},
    {kEvaluation, evaluation, "productionCycle", made<algorithm::EvaluationFunctionForProductionCycle>},
    {kEvaluation, evaluation, "personalOrDeviceUtilizationRate",
     made<algorithm::EvaluationFunctionForPersonalOrDeviceUtilizationRate>},
    {kEvaluation, evaluation, "residenceTime", made<algorithm::EvaluationFunctionForResidenceTime>},
    {kEvaluation, evaluation, "specBoundaries", made<algorithm::EvaluationFunctionForSpecBoundaries>},
    {"OptimizerModules", optimizerKinds, "optimizerForWaitingMaterial", made<algorithm::OptimizerForWaitingMaterial>},
    {"OptimizerModules", optimizerKinds, "optimizerForHasGapWithPrevOperation",
     made<algorithm::OptimizerForHasGapWithPrevOperation>},
    {"OptimizerModules", optimizerKinds, "optimizerForSwitchTask", made<algorithm::OptimizerForSwitchTask>},
    {"OptimizerModules", optimizerKinds, "optimizerForDueDate", made<algorithm::OptimizerForDueDate>},
    {"OptimizerModules", optimizerKinds, "optimizerForInventoryLimit", made<algorithm::OptimizerForInventoryLimit>},
    {"AdjustValidatorModules", validatorKinds, "adjustableDateValidator",
     made<algorithm::AdjustValidatorForAvailableDates>},
};

// As with kEvaluation, a shared constant keeps the rows in one group. Grouping compares the text
// and not the pointer, so an equal literal elsewhere would join the same group.
const char kOrdering[] = "Operation Compare Strategy";
const char kSelection[] = "Resource Compare Strategy";
// Shortens the rows below and ties each ordering row to one source, which the grouping in
// checkRegisters relies on. The same holds for selection and the resource rows.
const Source ordering = keyed<RegistersKey::OPERATION_COMPARE>;
const Source selection = keyed<RegistersKey::RESOURCE_COMPARE>;

// The rows must cover the whole register, whichever library registers the name. A comparator that
// is registered without a row here makes the sweep fail and print its normalised name.
const Row kOperationCompare[] = {
    {kOrdering, ordering, "dueDateForWorkOrder", made<algorithm::OperationCompareByWODueDate>},
    {kOrdering, ordering, "earliestStartForWorkOrder", made<algorithm::OperationCompareByWOEarliestStart>},
    {kOrdering, ordering, "priorityForWorkOrder", made<algorithm::OperationCompareByWOPriority>},
    {kOrdering, ordering, "quantityForWorkOrder", made<algorithm::OperationCompareByWOQuantity>},
    {kOrdering, ordering, "receiveDateForWorkOrder", made<algorithm::OperationCompareByWOReceiveDate>},
    {kOrdering, ordering, "urgencyForWorkOrder", made<algorithm::OperationCompareByWOUrgency>},
    {kOrdering, ordering, "lastStartTimeForOperation", made<algorithm::OperationCompareByOperationLastStart>},
    {kOrdering, ordering, "prevBeginTime", made<algorithm::OperationCompareByPrevBeginTime>},
    {kOrdering, ordering, "lastEndTimeForOperation", made<algorithm::OperationCompareByOperationLastEnd>},
    {kOrdering, ordering, "leftCountForOperation", made<algorithm::OperationCompareByPULeftCount>},
    {kOrdering, ordering, "leftProcessDurForOperation", made<algorithm::OperationCompareByPULeftProcessDur>},
    {kOrdering, ordering, "earlistStartForOperation", made<algorithm::OperationCompareByEarliestStart>},
    {kOrdering, ordering, "spareTimeForWorkOrder", made<algorithm::OperationCompareByWOSpareTime>},
    {kOrdering, ordering, "minSlakeTimeForWorkOrder", made<algorithm::OperationCompareByWOMinSlakeTime>},
    {kOrdering, ordering, "leftDurForWorkOrder", made<algorithm::OperationCompareByWOLeftDur>},
    {kOrdering, ordering, "latestEndForOperation", made<algorithm::OperationCompareByLatestEnd>},
    {kOrdering, ordering, "priorityForProduct", made<algorithm::OperationCompareByProductPriority>},
    {kOrdering, ordering, "deliveryDateForCustomerOrder",
     made<algorithm::OperationCompareByDeliveryDateForTopCustomerOrder>},
    {kOrdering, ordering, "deliveryDateForTopWorkOrder",
     made<algorithm::OperationCompareByDeliveryDateForTopWorkOrder>},
    {kOrdering, ordering, "priorityForTopWorkOrder", made<algorithm::OperationCompareByPriorityForTopWorkOrder>},
    {kOrdering, ordering, "priorityForCustomerOrder", made<algorithm::OperationCompareByPriorityForTopCustomerOrder>},
    {kOrdering, ordering, "productCodeForWorkOrder", made<algorithm::OperationCompareByWOProductCode>},
    {kOrdering, ordering, "exprComparator", made<algorithm::OperationExprComparator>},
    {kOrdering, ordering, "totalDurForWorkOrder", made<algorithm::OperationCompareByWOTotalDur>},
    {kOrdering, ordering, "operationCountForWorkOrder", made<algorithm::OperationCompareByWOOperationCount>},
    {kOrdering, ordering, "processDurForOperation", made<algorithm::OperationCompareByProcessDur>},
    {kOrdering, ordering, "woSpecifyOperationPriority", made<algorithm::OperationCompareByWOSpecifyOperationPriority>},
    {kOrdering, ordering, "priorityForOperation", made<algorithm::OperationCompareByPriority>},
    {kOrdering, ordering, "dumoFirst", made<algorithm::OperationCompareForDumoFirst>},
    {kOrdering, ordering, "useDumoPriority", made<algorithm::OperationCompareForDumoPriority>},
    {kOrdering, ordering, "valueForSpec", made<algorithm::OperationCompareBySpecValue>},
    {kOrdering, ordering, "dumoInventoryBalance", made<algorithm::OperationCompareByDumoInventory>},
    {kOrdering, ordering, "prevFinishedProportion", made<algorithm::OperationCompareByPrevFinished>},
};

// The kernel's "bestMatchWithPrev" shares the register with the library's rows.
const Row kResourceCompare[] = {
    {kSelection, selection, "bestMatchWithPrev", made<aps::BestMatchWithPrevStrategies>},
    {kSelection, selection, "highestPriority", made<algorithm::ResourceCompareByPriority>},
    {kSelection, selection, "lastScheduled", made<algorithm::ResourceCompareByLastSchedule>},
    {kSelection, selection, "earliestAvailable", made<algorithm::ResourceCompareByEarliestAvailable>},
    {kSelection, selection, "switchDurMinimize", made<algorithm::ResourceCompareBySwitchDurMinimize>},
    {kSelection, selection, "processDurMinimize", made<algorithm::ResourceCompareByProcessDurMinimize>},
    {kSelection, selection, "sameProductFirst", made<algorithm::ResourceCompareBySameProduct>},
    {kSelection, selection, "sameOrderFirst", made<algorithm::ResourceCompareBySameOrder>},
    {kSelection, selection, "resourceTagMinimize", made<algorithm::ResourceCompareByTagMinimize>},
    {kSelection, selection, "sameLineFirst", made<algorithm::ResourceCompareBySameLineFirst>},
    {kSelection, selection, "loadBalance", made<algorithm::ResourceCompareByLoadBalance>},
    {kSelection, selection, "earliestEndForAssignedSchedules",
     made<algorithm::ResourceCompareByEarlistForAssignedSchedules>},
    {kSelection, selection, "dueDate", made<algorithm::ResourceCompareByDueDate>},
    {kSelection, selection, "establishmentBalance", made<algorithm::ResourceCompareByEstablishmentBalance>},
    {kSelection, selection, "dueDateWithExtra", made<algorithm::ResourceCompareByDueDateWithExtra>},
    {kSelection, selection, "compareByProcessRate", made<algorithm::ResourceCompareByProcessDurMinimize>},
    {kSelection, selection, "compareByGroup", made<algorithm::ResourceCompareByGroup>},
    {kSelection, selection, "compareByTransport", made<algorithm::ResourceCompareByTransport>},
    {kSelection, selection, "compareByGroupGapDur", made<algorithm::ResourceCompareByGroupGapDur>},
    {kSelection, selection, "compareByEndTime", made<algorithm::ResourceCompareByEndTime>},
};

// Checks in both directions. The first loop goes from rows to registers and verifies each expected
// name; the second goes from registers back to rows and finds names that nobody expected. Only
// registers mentioned by at least one row are examined, so an empty list passes without checking
// anything. The function returns void because the fatal ASSERT macros need that.
void checkRegisters(const std::vector<Row>& rows) {
  // Normalised names seen so far, per registerName. The first loop fills it, and the second uses
  // it as the full list of names a register may hold.
  std::map<std::string, std::set<std::string>> namesOf;
  // Remembers how to reach each register again in the second loop, where there is no row at hand
  // to ask.
  std::map<std::string, Source> sourceOf;
  for (const Row& row : rows) {
    // Adds text such as "Spec / numSpec" to failures raised during this iteration. Without it a
    // failure would show just the line in this shared loop and not the row. The trace ends with
    // the iteration, so the second loop has to build its own message.
    SCOPED_TRACE(std::string(row.registerName) + " / " + row.name);
    const objweave::ClassRegister* classes = row.source();
    // Fatal, because the pointer is dereferenced below. A failure leaves checkRegisters at once,
    // so the remaining rows and the sweep are skipped for this call.
    ASSERT_NE(nullptr, classes) << "the register exists from load";
    // The register's table is searched by normalised name. Looking up the row's own spelling could
    // miss an entry that exists, and would also let two spellings of one name pass as different
    // rows.
    const std::string key = objweave::ClassRegisterBase::normalizeName(row.name);
    // insert reports false in second when the name is already in the set, so a repeated row fails
    // here. This happens before the test for unbuilt rows, which means that a name still waiting
    // for its class also counts as known in the sweep and is not reported twice.
    EXPECT_TRUE(namesOf[row.registerName].insert(key).second) << "each name once";
    // Overwritten by each row of the group, so the last row decides. This is harmless as long as
    // the rows of one register agree on their source.
    sourceOf[row.registerName] = row.source;
    // The iterator is compared below with end() from a further getTable() call. This relies on
    // getTable() handing out the same container each time and not a fresh copy.
    const auto found = classes->getTable().find(key);
    // Must come before createdType is used: for such a row the pointer is null and calling it
    // would crash. The continue then skips the checks that need a registered class.
    if (row.createdType == kNotBuiltYet) {
      // This fails on purpose once the class gets registered. The row must then name the class
      // with made<T>, so a finished class cannot stay marked as pending.
      EXPECT_EQ(classes->getTable().end(), found) << "registered: give the row its class";
      continue;
    }
    // Fatal, since the next line dereferences the iterator and doing so with end() is undefined.
    ASSERT_NE(classes->getTable().end(), found) << "not registered";
    // Compares the type the table entry reports with the type the row expects. No object is
    // created, so classes that need settings or other data can be checked without supplying them.
    EXPECT_EQ(row.createdType(), found->second->getTypeIdName());
  }
  // Reached only when no fatal check stopped the first loop. The sets must be complete by now,
  // because a sweep made earlier would report names whose rows had not been read yet.
  for (const auto& names : namesOf) {
    // The subscript always finds an entry, since the first loop fills both maps for every row that
    // gets past the null check. A label without an entry would give a null source and a crash on
    // the call.
    for (const auto& entry : sourceOf[names.first]()->getTable()) {
      // A set holds a key at most once, so count is 1 for an expected name and 0 for a stranger.
      // If a register held "a" and "b" and its rows named only "a", then "b" would give 0 and be
      // reported. Table keys are compared as they stand, as they are already normalised. The check
      // is not fatal, so one run lists all strangers.
      EXPECT_EQ(1u, names.second.count(entry.first))
          << names.first << " holds a name outside its table: " << entry.first;
    }
  }
}

// The inner braces hold two pointers, which do not convert to Row, so the vector is built from the
// range between them and not from a list of two elements.
TEST(RegisterRows, ModuleNamesCreateTheirRowsClasses) { checkRegisters({std::begin(kModule), std::end(kModule)}); }

// The two tables describe separate registers and are checked in separate calls. A fatal failure in
// the first call returns from checkRegisters only, so the second table is still checked.
TEST(RegisterRows, OrderingAndSelectionStrategiesCreateTheirRowsClasses) {
  checkRegisters({std::begin(kOperationCompare), std::end(kOperationCompare)});
  // Uniqueness applies to names, not to classes: "processDurMinimize" and "compareByProcessRate"
  // both create ResourceCompareByProcessDurMinimize, and both rows pass.
  checkRegisters({std::begin(kResourceCompare), std::end(kResourceCompare)});
}

// A single call covers many registers here. The sweep still runs per register, so a name that
// belongs to one family is reported if it turns up in another that has no row for it.
TEST(RegisterRows, KernelKeyFamiliesAndKindRegistersCreateTheirRowsClasses) {
  checkRegisters({std::begin(kSmallFamilies), std::end(kSmallFamilies)});
}

// Mixes singleton registers with one found by key. The check sees no difference, as both kinds are
// reached through the row's source.
TEST(RegisterRows, SolverAndLocalSearchFamiliesCreateTheirRowsClasses) {
  checkRegisters({std::begin(kSolverFamilies), std::end(kSolverFamilies)});
}

// The table tests above stop at the type a register reports. This one goes through
// RegistersManager with JSON text and creates real objects, so it also covers finding the class by
// name, reading its settings and refusing settings it does not know.
TEST(RegisterRows, ConfigurationsNameClassesInAnyCaseWithTheirSettings) {
  // Local to the test because it needs a register key and JSON where Row has a source and a bare
  // name.
  struct Case {
    // A reference avoids copying the key. It is bound to the strings of RegistersKey, which
    // outlive the vector. It also makes Case copyable but not assignable, which is enough for a
    // vector filled from a brace list and never changed.
    const std::string& key;
    // An object with a single member: the member's name selects the class and its value holds the
    // settings, where {} means none are given.
    const char* json;
    const char* (*createdType)();
  };
  // The names differ from the tables in letter case alone: "CACHEFORMINGAP" stands for the row
  // "cacheForMinGap", and "numSPECreq" for "numSpecReq". Settings are given where the class is to
  // read some, with numbers for the numeric kinds and text for the plain spec.
  const std::vector<Case> cases = {
      {RegistersKey::CACHE_FOR_OPERATION_SELECTION, R"({"CACHEFORMINGAP": {}})", made<aps::CacheForOperationSelection>},
      {RegistersKey::SPEC, R"({"NumSpec": {"name": "width", "value": 7}})", made<aps::SpecT<double>>},
      {RegistersKey::SPEC, R"({"SPEC": {"name": "colour", "value": "red"}})", made<aps::Spec>},
      {RegistersKey::SPEC_REQUEST, R"({"numSPECreq": {"name": "width", "minValue": 1, "maxValue": 9}})",
       made<aps::SpecReqT<unsigned long>>},
      {RegistersKey::ASSIGN_HELPER, R"({"WITHSPLIT": {}})", made<aps::OperationAssignHelperWithSplit>},
  };
  for (const Case& c : cases) {
    // The JSON identifies the case in failure messages, since all cases run through the same
    // lines.
    SCOPED_TRACE(c.json);
    // Asking for the common base Object lets one call serve all cases, whatever class the name
    // selects.
    const auto created = RegistersManager::createObj<boost::shared_ptr<objweave::Object>>(c.key, c.json);
    // Fatal, since the next line dereferences the pointer. In the test body this ends the whole
    // test, including the checks after the loop.
    ASSERT_TRUE(created);
    // typeid on the dereferenced object gives its dynamic type, which is the wrapper named by
    // made<T> and not the Object it was requested as. Turning one side into a std::string makes
    // the comparison one of characters; two const char pointers would be compared by address.
    EXPECT_EQ(c.createdType(), std::string(typeid(*created).name()));
  }

  // Requested as Spec this time, although "numSpec" creates the double kind, so that the value can
  // be read through the base interface.
  const auto spec = RegistersManager::createObj<boost::shared_ptr<aps::Spec>>(
      RegistersKey::SPEC, R"({"numSpec": {"name": "width", "value": 7}})");
  // The JSON holds the integer 7. It comes back with six decimals, the form std::to_string gives a
  // double, which shows that the value went through the double kind and was not kept as the text
  // "7".
  EXPECT_EQ("7.000000", spec->getValueStr()) << "the number kind prints its value as a number";
  // The same class was created from an empty settings object in the loop above, so the key "size"
  // is what makes the difference here. An unknown setting has to raise a parse error; if it were
  // ignored, a misspelt setting in a configuration would go unnoticed.
  EXPECT_THROW(RegistersManager::createObj<boost::shared_ptr<objweave::Object>>(
                   RegistersKey::CACHE_FOR_OPERATION_SELECTION, R"({"cacheForMinGap": {"size": 3}})"),
               objweave::ParseErrorException)
      << "the cache binds no key";
}

// Creates a resource from a data record through the register itself, without RegistersManager. The
// class name is passed separately and the record holds only the resource's fields.
TEST(RegisterRows, ResourceKindsAreCreatedAsPlantResourcesNotDummies) {
  // The id "R1" and the code "RC1" differ on purpose in this comparison, so that mixing up the two
  // fields would show. The raw string runs over two lines, and the line break falls between two
  // members, where JSON allows white space. The one available window runs from 08:00 to 12:00,
  // which is four hours.
  const Json::Value record = testsupport::parseJson(R"({"resourceId": "R1", "resourceCode": "RC1",
      "fixedSchedules": [], "availableTimes": [{"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 12:00:00"}]})");
  // The unique_ptr takes over the created object and deletes it when the test ends, also after a
  // failed check. The name is written "SingleResources" while the row has "singleResources", so
  // this path depends on normalising too.
  const std::unique_ptr<aps::Resource> resource(
      aps::Singleton<algorithm::ResourceModules>::instance().createObj<aps::Resource>("SingleResources", record,
                                                                                      nullptr));
  // Stops the test before the lines below dereference a null pointer.
  ASSERT_TRUE(resource);
  // The type and the dummy flag are not in the record, so these two checks depend on what the
  // created class supplies by itself.
  EXPECT_EQ(0, resource->getType());
  EXPECT_FALSE(resource->isDummy());
  // Shows that the record was really read into the object; a resource created with its defaults
  // alone would not carry this id.
  EXPECT_EQ("R1", resource->resourceId);
}

}  // namespace
