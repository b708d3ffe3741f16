// Group "ModuleRegister": every pipeline module "conf.json" may name. Each
// module's row is added at its position as the module is built; the register
// exists from load, so the executor finds it even while it is short.
#include "registers/RegistrationGroups.h"

#include "algorithm/module/AdjustModule.h"
#include "algorithm/module/AdjustModuleForQXRestTime.h"
#include "algorithm/module/ApsConfLoader.h"
#include "algorithm/module/ApsResultDumper.h"
#include "algorithm/module/ApsRuleLoader.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/Data4QEBPlastic.h"
#include "algorithm/module/DataLoader.h"
#include "algorithm/module/DataLoaderForQEB.h"
#include "algorithm/module/DataLoaderQuexal.h"
#include "algorithm/module/DelayAnalysisModule.h"
#include "algorithm/module/DllLoader.h"
#include "algorithm/module/FeedbackModule.h"
#include "algorithm/module/GreedySolver.h"
#include "algorithm/module/GroupScheduleDetectiveModule.h"
#include "algorithm/module/LocalOptimizerModule.h"
#include "algorithm/module/LunMarOutput.h"
#include "algorithm/module/LunMarProcessModule.h"
#include "algorithm/module/OutsourceDetectModule.h"
#include "algorithm/module/OverCapacityProductionModule.h"
#include "algorithm/module/PlanCancellationModule.h"
#include "algorithm/module/PreProcess4CombinationProduction.h"
#include "algorithm/module/PreProcessForInifinityResource.h"
#include "algorithm/module/ReduceInventoryModule.h"
#include "algorithm/module/ResourceMinimizationModule.h"
#include "algorithm/module/ResourceLedSchedulingSolver.h"
#include "algorithm/module/ReverseModule.h"
#include "algorithm/module/SolverForQEBSheetMetal.h"
#include "algorithm/module/SolverForQuexal.h"
#include "algorithm/module/SolverForResetThatOperationsOverDelivery.h"
#include "algorithm/module/TimeBoundDumper.h"
#include "algorithm/module/TimeBoundaryUpdateModule.h"
#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

// Runs as g_ModuleRegister is constructed among the library's globals, after the batch-limit,
// cache, counter and evaluation groups and before SplitStrategy. No caller can recover from a
// failure here: an exception that left this constructor would escape static initialisation and end
// the process through std::terminate. To add a module, include its header above and add one row
// under a name not yet used for this key.
ModuleRegister::ModuleRegister() {
  printGroupStart("ModuleRegister");
  // The result is dropped because the call is made for its effect on the MODULE key. The rows
  // below pass the same key again, so they reach the register by key and not through a pointer
  // kept here. The key constant is read during static initialisation and must have its value by
  // then.
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE);
  // The template argument picks the class and the string is the name it is registered under. The
  // two are independent: "confLoader" stands for ApsConfLoader, so the class can be renamed in C++
  // without touching a configuration, while a change to the string cuts off configurations that
  // still use the old one.
  registerClass<algorithm::ApsConfLoader>(aps::RegistersKey::MODULE, "confLoader");
  registerClass<algorithm::ApsSolver4Rule>(aps::RegistersKey::MODULE, "solver4Rule");
  // Here the name comes from the class's own static ClassName() and not from a literal, so a
  // change to that function also changes the registered name. The function runs during static
  // initialisation, so it must not rely on a global of another source file that may not be
  // constructed yet.
  registerClass<algorithm::ApsResultDumper>(aps::RegistersKey::MODULE, algorithm::ApsResultDumper::ClassName());
  registerClass<algorithm::ApsRuleLoader>(aps::RegistersKey::MODULE, algorithm::ApsRuleLoader::ClassName());
  registerClass<algorithm::DataLoader>(aps::RegistersKey::MODULE, algorithm::DataLoader::ClassName());
  registerClass<algorithm::ResourceLedSchedulingSolver>(aps::RegistersKey::MODULE, "resourceLedSchedulingSolver");
  registerClass<algorithm::TimeBoundDumper>(aps::RegistersKey::MODULE, algorithm::TimeBoundDumper::ClassName());
  registerClass<algorithm::DllLoader>(aps::RegistersKey::MODULE, "dllLoader");
  registerClass<algorithm::PlanCancellationModule>(aps::RegistersKey::MODULE, "planCancellationModule");
  registerClass<algorithm::TimeBoundaryUpdateModule>(aps::RegistersKey::MODULE, "timeBoundaryUpdateModule");
  registerClass<algorithm::Data4QEBPlastic>(aps::RegistersKey::MODULE, algorithm::Data4QEBPlastic::ClassName());
  registerClass<algorithm::DataLoaderForQEB>(aps::RegistersKey::MODULE, algorithm::DataLoaderForQEB::ClassName());
  registerClass<algorithm::SolverForQEBSheetMetal>(aps::RegistersKey::MODULE,
                                                   algorithm::SolverForQEBSheetMetal::ClassName());
  registerClass<algorithm::SolverForResetThatOperationsOverDelivery>(
      aps::RegistersKey::MODULE, algorithm::SolverForResetThatOperationsOverDelivery::ClassName());
  registerClass<algorithm::ResourceMinimizationModule>(aps::RegistersKey::MODULE, "resourceMinimizationModule");
  registerClass<algorithm::OutsourceDetectModule>(aps::RegistersKey::MODULE, "outsourceDetectModule");
  registerClass<algorithm::PreProcess4CombinationProduction>(aps::RegistersKey::MODULE,
                                                             "preProcess4CombinationProduction");
  registerClass<algorithm::GroupScheduleDetectiveModule>(aps::RegistersKey::MODULE, "groupScheduleDetectiveModule");
  // The class is spelled "Inifinity" but the registered name "Infinity", so a text search for one
  // spelling misses the other. Configurations need the spelling in the string.
  registerClass<algorithm::PreProcessForInifinityResource>(aps::RegistersKey::MODULE, "preProcessForInfinityResource");
  registerClass<algorithm::OverCapacityProductionModule>(aps::RegistersKey::MODULE, "overCapacityProductionModule");
  registerClass<algorithm::ReverseModule>(aps::RegistersKey::MODULE, "reverseModule");
  registerClass<algorithm::LunMarOutput>(aps::RegistersKey::MODULE, algorithm::LunMarOutput::ClassName());
  // This module lives in namespace lunmar, while the other rows take theirs from algorithm, so the
  // qualifier has to stay as it is.
  registerClass<lunmar::LunMarProcessModule>(aps::RegistersKey::MODULE, lunmar::LunMarProcessModule::ClassName());
  // The name says "adjustment" where the class says Adjust. AdjustModuleForQXRestTime has a row of
  // its own further down, so changing this row does not redirect that variant.
  registerClass<algorithm::AdjustModule>(aps::RegistersKey::MODULE, "adjustmentModule");
  registerClass<algorithm::GreedySolver>(aps::RegistersKey::MODULE, "greedySolver");
  registerClass<algorithm::SolverForQuexal>(aps::RegistersKey::MODULE, algorithm::SolverForQuexal::ClassName());
  registerClass<algorithm::DataLoaderQuexal>(aps::RegistersKey::MODULE, algorithm::DataLoaderQuexal::ClassName());
  registerClass<algorithm::AdjustModuleForQXRestTime>(aps::RegistersKey::MODULE,
                                                      algorithm::AdjustModuleForQXRestTime::ClassName());
  // This name has no "Module" suffix, unlike the class and the rows just below, so it cannot be
  // derived from the class name.
  registerClass<algorithm::LocalOptimizerModule>(aps::RegistersKey::MODULE, "localOptimizer");
  registerClass<algorithm::FeedbackModule>(aps::RegistersKey::MODULE, "feedbackModule");
  registerClass<algorithm::DelayAnalysisModule>(aps::RegistersKey::MODULE, "delayAnalysisModule");
  registerClass<algorithm::ReduceInventoryModule>(aps::RegistersKey::MODULE, "reduceInventoryModule");
  // rows, in this order: confLoader, solver4Rule, resultDumper, ruleLoader, dataLoader,
  // dataLoaderQuexal, adjustmentModule, adjustmentModuleForQXRestTime, greedySolver,
  // resourceLedSchedulingSolver, localOptimizer, feedbackModule, delayAnalysisModule,
  // timeBoundaryDumper, dllLoader, planCancellationModule, timeBoundaryUpdateModule,
  // solverForQuexal, dataLoaderForQEB, dataLoader4QEBPlastic, solverForQEBSheetMetal,
  // resetThatOperationsOverDelivery, resourceMinimizationModule, outsourceDetectModule,
  // preProcess4CombinationProduction, groupScheduleDetectiveModule,
  // preProcessForInfinityResource, overCapacityProductionModule, reverseModule,
  // lunMarOutput, LunMarProcessModule, reduceInventoryModule
  printGroupEnd("ModuleRegister");
}

}  // namespace registersManager
