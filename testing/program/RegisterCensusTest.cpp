// What each register holds in a process without plug-ins and in one that
// loaded both customer plug-ins as the executable does: the plug-ins add
// exactly their own names, to the keyed registers only, and keep every name
// the libraries registered. Each census runs in a process of its own.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objweave/ClassRegister.h"
#include "testsupport/RegisterCensus.h"
#include "testsupport/TempDirTest.h"

namespace {

typedef testsupport::RegisterCensus Census;

class RegisterCensus : public testsupport::TempDirTest {
 protected:
  // The census after loading the given plug-ins from a folder of their own.
  static Census take(std::initializer_list<const char*> plugins) {
    return testsupport::takeRegisterCensus(APS_REGISTER_CENSUS, std::vector<std::string>(plugins.begin(), plugins.end()));
  }

  static std::set<std::string> normalized(std::initializer_list<const char*> names) {
    std::set<std::string> keys;
    for (const char* name : names) keys.insert(objweave::ClassRegisterBase::normalizeName(name));
    return keys;
  }
};

TEST_F(RegisterCensus, BothPluginsAddExactlyTheirNamesToTheKeyedRegisters) {
  const Census without = take({});
  const Census with = take({APS_TORVEN_PLUGIN, APS_QEB_PLUGIN});

  struct Row {
    const char* registerName;
    int without;  // -1: the process has no such register
    std::size_t with;
    std::initializer_list<const char*> added;
  };
  const Row rows[] = {
      {"Module", 32, 34, {"autoAdjustThatOperationsOverDeliveryByDueDate",
                          "autoAdjustThatOperationsSatisfyDeliveryByLatestEnd"}},
      {"Batch Limit Rule", 4, 5, {"specAmount"}},
      {"Continuous Strategy", -1, 2, {"continuousForAnySpecGroup", "continuousForSpecs"}},
      {"Evaluation Function Strategy", 9, 10, {"evaluationFunctionForInventoryLimit"}},
      {"Operation Compare Strategy", 33, 36, {"compareByTags", "sizeForSpec", "compareByDemandType"}},
      {"Post Process", 8, 10, {"combinationSchedule", "continuousScheduleForWorkOrderType"}},
      {"Resource Compare Strategy", 20, 23, {"compareForContinue", "mostSuitableSpec", "compareByResourceTag"}},
      {"Counters", 6, 6, {}},
      {"Assign Strategy", 4, 4, {}},
      {"Pre Process", 3, 3, {}},
      {"Spec", 3, 3, {}},
      {"Split Strategy", 2, 2, {}},
      {"Spec Request", 2, 2, {}},
      {"Cache For Operation Selection", 1, 1, {}},
      // the library's own registers: complete without plug-ins, and no
      // plug-in adds to them
      {"KPIModules", 5, 5, {}},
      {"OptimizerModules", 5, 5, {}},
      {"AdjustValidatorModules", 1, 1, {}},
      {"ScheduleComparatorModules", 7, 7, {}},
      {"RuleModules", 1, 1, {}},
      {"SpecialRuleModulesForQuexal", 1, 1, {}},
      {"OperationContinueConditionModules", 5, 5, {}},
      {"ResourceContinueConditionModules", 3, 3, {}},
      {"ScheduleModules", 3, 3, {}},
      {"ResourceModules", 4, 4, {}},
  };
  std::set<std::string> listed;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.registerName);
    listed.insert(row.registerName);
    if (row.without < 0) {
      EXPECT_EQ(0u, without.count(row.registerName)) << "no such register without plug-ins";
    } else {
      ASSERT_EQ(1u, without.count(row.registerName));
      EXPECT_EQ(static_cast<std::size_t>(row.without), without.at(row.registerName).size());
    }
    ASSERT_EQ(1u, with.count(row.registerName));
    EXPECT_EQ(row.with, with.at(row.registerName).size());
    std::set<std::string> expected = row.without < 0 ? std::set<std::string>() : without.at(row.registerName);
    const std::set<std::string> added = normalized(row.added);
    expected.insert(added.begin(), added.end());
    EXPECT_EQ(expected, with.at(row.registerName)) << "the plug-ins add exactly their names and keep the rest";
  }
  for (const auto& entry : with) EXPECT_EQ(1u, listed.count(entry.first)) << "a register outside the table: " << entry.first;
}

}  // namespace
