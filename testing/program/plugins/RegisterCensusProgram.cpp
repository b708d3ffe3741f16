// Prints what the process-wide registry and the algorithm library's own
// registers hold, optionally after loading every plug-in of a folder as the
// executable does. The register census test runs it once without and once
// with plug-ins, each in a process of its own, so that no test binary ever
// holds a plug-in.
//
//   register_census [<plug-in folder>]
//
// After a line "--- census ---" (the plug-ins print their registration lines
// before it), one line per register: "<register>: <count>" followed by one line
// "  <name>" per name it holds, or "<register>: none" for a keyed register
// the process does not have.
#include <iostream>
#include <string>

#include "algorithm/registers/AdjustValidatorModules.h"
#include "algorithm/registers/KPIModules.h"
#include "algorithm/registers/OperationContinueConditionModules.h"
#include "algorithm/registers/OptimizerModules.h"
#include "algorithm/registers/ResourceContinueConditionModules.h"
#include "algorithm/registers/ResourceModules.h"
#include "algorithm/registers/RuleModules.h"
#include "algorithm/registers/ScheduleComparatorModules.h"
#include "algorithm/registers/ScheduleModules.h"
#include "algorithm/registers/SpecialRuleModulesForQuexal.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "objweave/ClassRegister.h"

namespace {

void print(const std::string& name, const objweave::ClassRegister* classes) {
  if (!classes) {
    std::cout << name << ": none\n";
    return;
  }
  std::cout << name << ": " << classes->getTable().size() << "\n";
  for (const auto& entry : classes->getTable()) std::cout << "  " << entry.first << "\n";
}

template <class R>
void printSingleton(const std::string& name) {
  print(name, &aps::Singleton<R>::instance());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) aps::Singleton<libkestrel::DllManager>::instance().autoLoad(argv[1]);

  std::cout << "--- census ---\n";
  using aps::RegistersKey;
  for (const std::string* key : RegistersKey::ALL) {
    print(*key, aps::RegistersManager::getRegister(*key));
  }
  printSingleton<algorithm::KPIModules>("KPIModules");
  printSingleton<algorithm::OptimizerModules>("OptimizerModules");
  printSingleton<algorithm::AdjustValidatorModules>("AdjustValidatorModules");
  printSingleton<algorithm::ScheduleComparatorModules>("ScheduleComparatorModules");
  printSingleton<algorithm::OperationContinueConditionModules>("OperationContinueConditionModules");
  printSingleton<algorithm::ResourceContinueConditionModules>("ResourceContinueConditionModules");
  printSingleton<algorithm::ScheduleModules>("ScheduleModules");
  printSingleton<algorithm::ResourceModules>("ResourceModules");
  // The rule loader and a Quexal rule set build these per load.
  const algorithm::RuleModules ruleSets;
  print("RuleModules", &ruleSets);
  const algorithm::SpecialRuleModulesForQuexal quexalRules;
  print("SpecialRuleModulesForQuexal", &quexalRules);
  std::cout.flush();
  return 0;
}
