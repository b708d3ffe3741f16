/*
 * Feeds a table of broken module configurations to the executor's constructor and checks the exact
 * text of the error each one raises. Every row wraps one faulty module in a chain, writes it to
 * disk as "conf.json", and has the executor read that file back. The failure has to be a
 * ParseErrorException whose message starts with the file name and walks down to the offending
 * setting. No module is ever run, so the rows need no plan and no input data.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

// A module setting of the wrong kind fails the reading of "conf.json" with
// the whole key path down to the setting: optional settings (a list, a
// duration, a nested chain or order) name their key as required ones do,
// and a nested record given a number or a list is refused as a whole under
// its own key instead of under the first key it would read.
class SettingKeyPath : public testsupport::TempDirTest {};

// The module under test goes in at position 1, behind a well-formed "confLoader" at position 0,
// which is why the expected paths begin with "conf.json.modules.1". `module` is pasted in
// unescaped, so it must be a complete JSON object. Putting another module in front would shift the
// index in every row.
std::string chainOf(const std::string& module) { return R"({"modules": [{"confLoader": {"outputFolder": "out"}}, )" + module + "]}"; }

TEST_F(SettingKeyPath, AWrongKindOfValueNamesItsKey) {
  struct Row {
    const char* setting;
    std::string conf;
    // The whole message, compared for equality and not as a fragment, so a change in wording or
    // punctuation fails the row.
    const char* error;
  };
  // Numbers in a path are zero-based list positions. The name that selects a helper's kind is left
  // out of the path: {"assignHelper": {"withSplit": {"postProcessors": [..]}}} is reported as
  // assignHelper.postProcessors.0, while a step's own name, such as makeEffective, is kept. A key
  // is repeated as the file spells it, hence "JustSetAssign" in the last row.
  const std::vector<Row> rows = {
      {"a tag list given as a text", chainOf(R"({"reduceInventoryModule": {"operationTags": "中空"}})"),
       "conf.json.modules.1.operationTags should be a list"},
      {"a duration given as a number", chainOf(R"({"groupScheduleDetectiveModule": {"maxGroupDur": 5}})"),
       "conf.json.modules.1.maxGroupDur error: jv=5"},
      {"a nested chain given as a number", chainOf(R"({"resourceMinimizationModule": {"chainedModules": 5}})"),
       "conf.json.modules.1.chainedModules should be a object"},
      {"a nested chain given as a list", chainOf(R"({"resourceMinimizationModule": {"chainedModules": []}})"),
       "conf.json.modules.1.chainedModules should be a object"},
      {"a nested chain without its list", chainOf(R"({"resourceMinimizationModule": {"chainedModules": {}}})"),
       "conf.json.modules.1.chainedModules.modules not found"},
      {"a nested chain's list given as an object",
       chainOf(R"({"resourceMinimizationModule": {"chainedModules": {"modules": {"solver4Rule": {}}}}})"),
       "conf.json.modules.1.chainedModules.modules should be a object array"},
      {"a nested chain's module given as a text",
       chainOf(R"({"resourceMinimizationModule": {"chainedModules": {"modules": [{"solver4Rule": {}}, "x"]}}})"),
       "conf.json.modules.1.chainedModules.modules.1 should be a object"},
      {"a resource order given as a number", chainOf(R"({"greedySolver": {"sortStrategyForResource": 5}})"),
       "conf.json.modules.1.sortStrategyForResource should be a object"},
      {"a module's settings given as a number", chainOf(R"({"resourceMinimizationModule": 5})"),
       "conf.json.modules.1 should be a object"},
      {"a split helper whose step leaves the pieces it commits pending",
       chainOf(R"({"solver4Rule": {"assignHelper": {"withSplit": {"postProcessors": [)"
               R"({"makeEffective": {"justSetAssign": true}}]}}}})"),
       "conf.json.modules.1.assignHelper.postProcessors.0.makeEffective.justSetAssign should be false: "
       "\"withSplit\" commits a piece only by making it effective"},
      {"a split helper's chain given as an object holding the steps",
       chainOf(R"({"solver4Rule": {"assignHelper": {"withSplit": {"postProcessors": {"strategies": [)"
               R"({"makeEffective": {}}, {"makeEffective": {"justSetAssign": true}}]}}}}})"),
       "conf.json.modules.1.assignHelper.postProcessors.strategies.1.makeEffective.justSetAssign should be false: "
       "\"withSplit\" commits a piece only by making it effective"},
      {"a helper without split whose step would make what it places effective",
       chainOf(R"({"solver4Rule": {"assignHelper": {"withoutSplit": {"postProcessors": [{"makeEffective": {}}]}}}})"),
       "conf.json.modules.1.assignHelper.postProcessors.0.makeEffective.justSetAssign should be true: "
       "\"withoutSplit\" makes what it places effective itself"},
      {"a helper without split with such a step in a nested chain",
       chainOf(R"({"solver4Rule": {"assignHelper": {"withoutSplit": {"postProcessors": [)"
               R"({"postProcessors": {"strategies": [{"makeEffective": {"justSetAssign": false}}]}}]}}}})"),
       "conf.json.modules.1.assignHelper.postProcessors.0.postProcessors.strategies.0.makeEffective.justSetAssign "
       "should be true: \"withoutSplit\" makes what it places effective itself"},
      {"the step's key written in another case",
       chainOf(R"({"solver4Rule": {"assignHelper": {"withoutSplit": {"postProcessors": [)"
               R"({"makeEffective": {"JustSetAssign": false}}]}}}})"),
       "conf.json.modules.1.assignHelper.postProcessors.0.makeEffective.JustSetAssign should be true: "
       "\"withoutSplit\" makes what it places effective itself"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting);
    // Each row overwrites the same file. Its name is also the first part of every expected path,
    // so renaming it means changing every row.
    writeFile("conf.json", row.conf);
    const testsupport::Thrown thrown = testsupport::thrownBy([] {
      // Construction alone must throw, because the chain is read there.
      libkestrel::ModuleExecutor executor(aps::RegistersManager::getRegister(aps::RegistersKey::MODULE), "conf.json",
                                          true);
    });
    // A wrong exception type ends the whole test, so the remaining rows do not run; a wrong text
    // only marks its own row and the loop goes on.
    ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    EXPECT_EQ(row.error, thrown.what);
  }
}

}  // namespace
}  // namespace algorithm_test
