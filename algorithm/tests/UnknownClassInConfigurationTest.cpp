/*
 * Builds the module executor from one faulty configuration after another and checks both the error
 * it throws and the line it prints. Small helpers wrap a JSON fragment in the settings around it,
 * so that a row of the table shows little more than the list it is about. The loop writes each
 * row's text to the same conf.json, captures standard output, constructs the executor and compares
 * the results. No module is ever run: the refusal has to come from the construction itself.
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

// "conf.json" is read leniently (keys nothing binds are ignored), but a
// class name that no register holds, in any list of any module at any depth,
// fails the reading: a dropped strategy, rule or step would plan something
// the planner did not write and report it as a success. Each row names one
// list kind through the whole executor, with the module register the
// program uses; the error names the file, the key path down to the element
// and the name.
class UnknownClassInConfiguration : public testsupport::TempDirTest {};

// One module's settings in a chain that holds only it.
std::string chainOf(const std::string& module) { return R"({"modules": [)" + module + "]}"; }

// Holds the operation order and the assign strategy with registered class names, so that the
// unknown class a row adds is the one that gets reported. It is a fragment without outer braces,
// and a row extends it with text that begins with a comma.
const char kParameter[] = R"("sortStrategyForOperation": {"strategies": [{"priorityForWorkOrder": {}}]},
                             "assignStrategyForOperation": {"EarliestAvailable": {}})";

// The first text lands inside schedulingParameter and the second after its closing brace, as
// further keys of the solver, so a non-empty second text must begin with a comma. With "a": 1 and
// , "b": 2 the solver's settings become {"schedulingParameter": {"a": 1}, "b": 2}.
std::string solverWith(const std::string& parameterKeys, const std::string& more = "") {
  return chainOf(R"({"solver4Rule": {"schedulingParameter": {)" + parameterKeys + "}" + more + "}}");
}

// Indexes in the expected paths count from zero, and some rows put a registered class first to
// show that the index follows the faulty element: sameProduct, then sameColour, gives
// operationContinueRules.1. Class names on the way down are not part of the path, so a fault
// inside solver4Rule is reported under modules.0 and the next key. A single object that is not a
// list element, such as reverseAdjustSolver, has no index.
TEST_F(UnknownClassInConfiguration, EveryListRefusesAClassNoRegisterHolds) {
  struct Row {
    // Only a label for the failure output; it plays no part in the comparison.
    const char* list;
    std::string conf;
    // The complete text of the exception, compared as a whole, so a change in the path format
    // breaks every row.
    const char* error;
  };
  // The copy is a std::string because a character array and a raw literal cannot be joined with +.
  const std::string parameter = kParameter;
  const std::vector<Row> rows = {
      {"the chain", R"({"modules": [{"confLoader": {"outputFolder": "out"}}, {"solver4Rules": {}}]})",
       "conf.json.modules.1 solver4Rules miss register"},
      {"the configuration's operation order",
       chainOf(R"({"confLoader": {"outputFolder": "out", "operatorSortStrategy": [{"priorityForWorkOrder": {}},
                                                                               {"compareByTags": {}}]}})"),
       "conf.json.modules.0.operatorSortStrategy.1 compareByTags miss register"},
      {"the configuration's resource selection",
       chainOf(R"({"confLoader": {"outputFolder": "out", "resourceSelectionStrategy": [{"fastest": {}}]}})"),
       "conf.json.modules.0.resourceSelectionStrategy.0 fastest miss register"},
      {"a solver's operation order",
       solverWith(R"("sortStrategyForOperation": {"strategies": [{"priorityForWorkOrder": {}}, {"compareByTags": {}}]},
                     "assignStrategyForOperation": {"EarliestAvailable": {}})"),
       "conf.json.modules.0.schedulingParameter.sortStrategyForOperation.strategies.1 compareByTags miss register"},
      {"a solver's resource order",
       solverWith(parameter + R"(, "sortStrategyForResource": {"strategies": [{"fastest": {}}]})"),
       "conf.json.modules.0.schedulingParameter.sortStrategyForResource.strategies.0 fastest miss register"},
      {"the best match inside a resource order",
       solverWith(parameter + R"(, "sortStrategyForResource": {"strategies": [
                                   {"bestMatchWithPrev": {"strategies": [{"sameColour": {}}]}}]})"),
       "conf.json.modules.0.schedulingParameter.sortStrategyForResource.strategies.0.strategies.0 sameColour miss "
       "register"},
      {"a solver's post-processors",
       solverWith(parameter, R"(, "assignHelper": {"withSplit": {"postProcessors": [{"splitByColour": {}}]}})"),
       // The steps are made by a strict decoder of their own, which names the list.
       "conf.json.modules.0.assignHelper.postProcessors.strategies splitByColour miss register"},
      {"the resource-led solver's header order",
       chainOf(R"({"resourceLedSchedulingSolver": {"operationSortStrategyForHeader": [{"compareByTags": {}}]}})"),
       "conf.json.modules.0.operationSortStrategyForHeader.0 compareByTags miss register"},
      {"the resource-led solver's resource limits",
       chainOf(R"({"resourceLedSchedulingSolver": {"resourceContinueRules": [{"MaxWeightLimit": {}}]}})"),
       "conf.json.modules.0.resourceContinueRules.0 MaxWeightLimit miss register"},
      {"the resource-led solver's operation values",
       chainOf(R"({"resourceLedSchedulingSolver": {"operationContinueRules": [{"sameProduct": {}}, {"sameColour": {}}]}})"),
       "conf.json.modules.0.operationContinueRules.1 sameColour miss register"},
      {"the greedy solver's key figures",
       chainOf(R"({"greedySolver": {"calculators": [{"leadTimeMinimization": {}}, {"profit": {}}]}})"),
       "conf.json.modules.0.calculators.1 profit miss register"},
      {"the greedy solver's first orders",
       chainOf(R"({"greedySolver": {"initOperationCompares": [{"compareByTags": {}}]}})"),
       "conf.json.modules.0.initOperationCompares.0 compareByTags miss register"},
      {"the greedy solver's resource order",
       chainOf(R"({"greedySolver": {"sortStrategyForResource": {"strategies": [{"fastest": {}}]}}})"),
       "conf.json.modules.0.sortStrategyForResource.strategies.0 fastest miss register"},
      {"the outsourcing's resource order",
       chainOf(R"({"outsourceDetectModule": {"sortStrategyForResource": {"strategies": [{"fastest": {}}]}}})"),
       "conf.json.modules.0.sortStrategyForResource.strategies.0 fastest miss register"},
      {"the resource minimisation's chain",
       chainOf(R"({"resourceMinimizationModule": {"chainedModules": {"modules": [{"solver4Rules": {}}]}}})"),
       "conf.json.modules.0.chainedModules.modules.0 solver4Rules miss register"},
      {"the local search's optimisers",
       chainOf(R"({"localOptimizer": {"evaluationFunctions": [], "optimizers": [{"optimizerForNothing": {}}]}})"),
       "conf.json.modules.0.optimizers.0 optimizerForNothing miss register"},
      {"an optimiser's validators",
       chainOf(R"({"localOptimizer": {"evaluationFunctions": [],
                                      "optimizers": [{"optimizerForDueDate": {"validators": [{"noSuchValidator": {}}]}}]}})"),
       "conf.json.modules.0.optimizers.0.validators.0 noSuchValidator miss register"},
      {"the local search's scores",
       chainOf(R"({"localOptimizer": {"evaluationFunctions": [{"evaluationFunctionForDueDate": {}}, {"happiness": {}}]}})"),
       "conf.json.modules.0.evaluationFunctions.1 happiness miss register"},
      {"the work-in-process reduction's backward solver",
       chainOf(R"({"reduceInventoryModule": {"operationTags": [], "reverseAdjustSolver": {"solver5Rule": {}}}})"),
       "conf.json.modules.0.reverseAdjustSolver solver5Rule miss register"},
      // The glass line makes the order of its infinite phase itself; the
      // node after the module's index names that built-in order.
      {"the glass line's own order, a class a plug-in registers", chainOf(R"({"LunMarProcessModule": {}})"),
       "conf.json.modules.0.infinityOrder.0 compareByTags miss register"},
      {"a score a plug-in registers",
       chainOf(R"({"localOptimizer": {"evaluationFunctions": [], "optimizers": [{"optimizerForInventoryLimit": {}}]}})"),
       "conf.json.modules.0.optimizers.0 evaluationFunctionForInventoryLimit miss register"},
  };
  for (const Row& row : rows) {
    // Without the label a failure inside the loop would not tell which row it belongs to.
    SCOPED_TRACE(row.list);
    writeFile("conf.json", row.conf);
    // The capture has to begin before the executor is built, since the class name is printed while
    // the configuration is being read.
    testing::internal::CaptureStdout();
    // The exception is caught and kept as a value, so control returns here and the capture can be
    // ended.
    const testsupport::Thrown thrown = testsupport::thrownBy([] {
      libkestrel::ModuleExecutor executor(aps::RegistersManager::getRegister(aps::RegistersKey::MODULE), "conf.json",
                                          true);
    });
    // Ending the capture before the first assertion matters: ASSERT_NE returns from the test when
    // it fails, and the capture would otherwise stay open.
    const std::string printed = testing::internal::GetCapturedStdout();
    // A wrong exception type ends the whole test at this row, whereas the EXPECT checks below let
    // the remaining rows run.
    ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    EXPECT_EQ(row.error, thrown.what);
    // The name is the last word before " miss register".
    const std::string error = row.error;
    // Cutting a fixed length relies on each expected error ending in this suffix. For the greedy
    // solver's key figures the rest is "conf.json.modules.0.calculators.1 profit", and the text
    // after its last space is "profit".
    const std::string head = error.substr(0, error.size() - std::string(" miss register").size());
    const std::string name = head.substr(head.rfind(' ') + 1);
    // Comparing the whole captured text also proves that the name is printed once and that nothing
    // else is written to standard output.
    EXPECT_EQ("ERROR can not find class '" + name + "'\n", printed);
  }
}

}  // namespace
}  // namespace algorithm_test
