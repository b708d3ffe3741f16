// Runs of the built scheduler on the minimal plant with one fault put into
// its files. Each must fail the run as a planner can see it (status -1, exit
// code 255, an ERROR line naming the file and the key) and leave no result
// file that could pass for a plan.
#include <functional>
#include <string>
#include <vector>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "ScenarioRun.h"
#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace {

class BadInputRun : public testsupport::TempDirTest {
 protected:
  struct Case {
    const char* name;
    std::function<void()> spoil;  // runs inside the staged folder
    std::vector<std::string> errorFragments;  // all on one ERROR line
    std::vector<std::string> plugins = scenario::builtPlugins();  // installed in "plugins/"
  };

  // Replaces the first `from` in a file of the run folder; the fault must be
  // put in, or the case would test the unchanged plant.
  static void replaceIn(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readFile(path);
    ASSERT_NE(std::string::npos, text.find(from)) << path << " holds no " << from;
    boost::algorithm::replace_first(text, from, to);
    writeFile(path, text);
  }

  // Runs each case on its own copy of the scenario folder `plant`.
  void expectEachFailsTheRun(const std::string& plant, const std::vector<Case>& cases) {
    const std::string source = std::string(APS_SCENARIO_DIR) + "/" + plant;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.name);
      const std::string dir = tempDir() + "/" + plant + "-" + std::to_string(i);
      scenario::stageRun(source, dir, c.plugins);
      fs::current_path(dir);
      c.spoil();
      fs::current_path(tempDir());

      const scenario::RunOutcome outcome = scenario::runScheduler(dir);
      EXPECT_EQ("{\"status\":-1}", outcome.status) << outcome.errorLog;
      EXPECT_EQ(255, outcome.exitCode);
      EXPECT_TRUE(scenario::hasErrorLine(outcome.errorLog, c.errorFragments))
          << "no ERROR line names all of the fault's fragments:\n" << outcome.errorLog;
      EXPECT_FALSE(fs::exists(dir + "/output/result.json")) << "a result file after a failed run";
    }
  }
};

TEST_F(BadInputRun, FailsTheRunNamingTheFileAndKey) {
  const std::vector<Case> cases = {
      {"malformed conf.json", [] { writeFile("conf.json", R"({"modules": [{"confLoader": {})"); },
       {"conf.json", "Line 1, Column"}},
      {"unknown module name", [] { replaceIn("conf.json", "\"solver4Rule\"", "\"solver4Rules\""); },
       {"conf.json.modules.3 solver4Rules miss register"}},
      {"missing operation file", [] { fs::remove("input/operation.json"); },
       {"input/operation.json", "Can not open file"}},
      {"operation naming an unknown work order", [] { replaceIn("input/operation.json", "\"WO-2\"", "\"WO-9\""); },
       {"input/operation.json", "workOrderId", "WO-9"}},
      {"operation naming an unknown resource",
       [] { replaceIn("input/operation.json", "\"resourceId\": \"WELDER\"", "\"resourceId\": \"WELDR\""); },
       {"input/operation.json", "operationOnResource", "resourceId", "WELDR", "WO-1-WELD"}},
      {"routing cycle",
       [] { replaceIn("input/operation.json", "\"prevOperationId\": \"WO-1-CUT\"",
                      "\"prevOperationId\": \"WO-1-CUT\", \"nextOperationId\": \"WO-1-CUT\""); },
       {"input/operation.json", "prevOperationId/nextOperationId", "fulfillments has circle"}},
      {"operation without a work order",
       [] { replaceIn("input/operation.json", R"("workOrderId": "WO-2", "planUnitId": "WO-2-U1", )", ""); },
       {"input/operation.json", "[2].workOrderId", "WO-2-CUT"}},
      {"parent naming no operation",
       [] { replaceIn("input/operation.json", R"("operationId": "WO-2-WELD",)",
                      R"("operationId": "WO-2-WELD", "parentId": "WO-9",)"); },
       {"input/operation.json", "[3].parentId [WO-9]", "WO-2-WELD"}},
      {"parent that is no text",
       [] { replaceIn("input/operation.json", R"("operationId": "WO-2-WELD",)",
                      R"("operationId": "WO-2-WELD", "parentId": 7,)"); },
       {"input/operation.json", "[3].parentId should be a text", "WO-2-WELD"}},
      {"fixed piece naming no operation",
       [] { replaceIn("input/resource.json", R"("fixedSchedules": [])",
                      R"("fixedSchedules": [{"processSchedule": {"operationId": "WO-9-CUT", "occupyTime": )"
                      R"([{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 09:00:00"}]}}])"); },
       {"input/resource.json", "[SAW] fixedSchedules.[0].processSchedule.operationId [WO-9-CUT]"}},
      {"two fixed pieces of one kind for one operation on one resource",
       [] { replaceIn("input/resource.json", R"("fixedSchedules": [])",
                      R"("fixedSchedules": [)"
                      R"({"processSchedule": {"operationId": "WO-1-CUT", "occupyTime": )"
                      R"([{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 09:00:00"}]}},)"
                      R"({"processSchedule": {"operationId": "WO-1-CUT", "occupyTime": )"
                      R"([{"timeBegin": "2026-01-05 10:00:00", "timeEnd": "2026-01-05 11:00:00"}]}}])"); },
       {"input/resource.json", "[SAW] fixedSchedules.[1].processSchedule.operationId [WO-1-CUT]",
        "second processSchedule"}},
      {"main resource that takes no process",
       [] {
         replaceIn("input/resource.json", R"("subTaskTypes": ["processSchedule"])",
                   R"("subTaskTypes": ["setupSchedule"])");
       },
       {"input/resource.json", "resource [SAW] subTaskTypes lacks processSchedule", "WO-1-CUT"}},
      {"data loader listed twice",
       [] { replaceIn("conf.json", R"({"dataLoader": {"inputFolder": "./input"}},)",
                      R"({"dataLoader": {"inputFolder": "./input"}}, {"dataLoader": {"inputFolder": "./input"}},)"); },
       {"conf.json modules", "\"dataLoader\" runs a second time"}},
      // Values that parse but no plan can honour.
      {"horizon that ends before it begins",
       [] { replaceIn("conf.json", "\"endTime\": \"2026-01-31 00:00:00\"", "\"endTime\": \"2026-01-01 00:00:00\""); },
       {"conf.json", "modules.0.endTime [2026-01-01 00:00:00] lies before beginTime [2026-01-05 00:00:00]"}},
      {"negative fixed duration",
       [] { replaceIn("input/operation.json", "\"fixedDur\": \"02:00:00\"", "\"fixedDur\": \"-02:00:00\""); },
       {"input/operation.json", "fixedDur [-02:00:00] must not be negative"}},
      {"negative minimum gap",
       [] { replaceIn("input/operation.json", "\"prevOperationId\": \"WO-1-CUT\"",
                      "\"prevOperationId\": \"WO-1-CUT\", \"minTimeConstraint\": \"-00:00:01\""); },
       {"input/operation.json", "minTimeConstraint [-00:00:01] must not be negative"}},
      {"negative transport duration",
       [] {
         writeFile("input/transportationDuration.json",
                   R"([{"prevResourceId": "SAW", "nextResourceId": "WELDER", "dur": "-01:00:00"}])");
       },
       {"input/transportationDuration.json", "dur [-01:00:00] must not be negative"}},
      {"negative changeover",
       [] {
         writeFile("input/switchDurForProduct.json", R"([{"resourceGroupId": "*", "resourceId": "*",
             "prev": {"series": "*", "productId": "BRACKET"},
             "next": {"series": "*", "productId": "BRACKET", "dur": "-01:00:00"}}])");
       },
       {"input/switchDurForProduct.json", "next.dur [-01:00:00] must not be negative"}},
      {"negative work order quantity",
       [] { replaceIn("input/workorder.json", "\"id\": \"WO-2\",", "\"id\": \"WO-2\", \"quantity\": -1,"); },
       {"input/workorder.json", "quantity [-1] must not be negative"}},
      {"local search without its scores",
       [] { replaceIn("conf.json", R"({"solver4Rule": {}},)", R"({"solver4Rule": {}}, {"localOptimizer": {}},)"); },
       {"conf.json", "modules.4", "evaluationFunctions", "should be a object array"}},
      {"local search naming an unknown optimiser",
       [] {
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"localOptimizer": {"evaluationFunctions": [],)"
                   R"( "optimizers": [{"optimizerForNothing": {}}]}},)");
       },
       {"conf.json", "modules.4.optimizers.0 optimizerForNothing miss register"}},
      {"inventory-limit optimiser without the plug-in of its score",
       [] {
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"localOptimizer": {"evaluationFunctions": [],)"
                   R"( "optimizers": [{"optimizerForInventoryLimit": {}}]}},)");
       },
       {"conf.json", "modules.4.optimizers.0 evaluationFunctionForInventoryLimit miss register"},
       {"qebR"}},
      {"inventory-limit optimiser without the limits its score reads",
       [] {
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"localOptimizer": {"evaluationFunctions": [],)"
                   R"( "optimizers": [{"optimizerForInventoryLimit": {}}]}},)");
       },
       {"conf.json", "Can not open file [input/inventoryLimit.json]"}},
      {"outsourcing naming an unknown resource order",
       [] {
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"outsourceDetectModule": {"sortStrategyForResource": )"
                   R"({"strategies": [{"fastest": {}}]}}},)");
       },
       {"conf.json", "modules.4.sortStrategyForResource.strategies.0 fastest miss register"}},
      {"work-in-process reduction given its tags as a text",
       [] {
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"reduceInventoryModule": {"operationTags": "中空"}},)");
       },
       {"conf.json.modules.4.operationTags should be a list"}},
      {"resource minimisation given its chain as a number",
       [] {
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"resourceMinimizationModule": {"chainedModules": 5}},)");
       },
       {"conf.json.modules.4.chainedModules should be a object"}},
      {"resource minimisation without its chain",
       [] { replaceIn("conf.json", R"({"solver4Rule": {}},)", R"({"solver4Rule": {}}, {"resourceMinimizationModule": {}},)"); },
       {"resourceMinimizationModule", "\"chainedModules\" is missing", "[SAW]"}},
      {"work order given twice",
       [] {
         replaceIn("input/workorder.json", R"({"id": "WO-2",)",
                   R"({"id": "WO-1", "productId": "BRACKET", "planUnits": []}, {"id": "WO-2",)");
       },
       {"filename:", "input/workorder.json [1].id Work aps::Order ID WO-1 Has More Than One!"}},
      {"file nested ten thousand deep",
       [] { writeFile("input/operation.json", std::string(10000, '[') + std::string(10000, ']')); },
       {"input/operation.json", "Exceeded stackLimit"}},
      {"text after the first JSON value",
       [] {
         writeFile("input/operationsNeedSchedule.json",
                   R"(["WO-1-CUT", "WO-1-WELD", "WO-2-CUT", "WO-2-WELD"] ["WO-1-CUT"])");
       },
       {"input/operationsNeedSchedule.json", "Line 1, Column 52"}},
  };
  expectEachFailsTheRun("minimal", cases);
}

// The settings of the continuous work-order-type step of the TorVen plug-in,
// in the solver's assign helper.
TEST_F(BadInputRun, TheWorkOrderTypeStepFailsTheRunNamingItsKey) {
  const std::string types = R"("workOrderTypes": [["A", "B", "C"]])";
  const std::vector<Case> cases = {
      {"negative tolerance",
       [] { replaceIn("conf.json", R"("toleranceDur": "00:30:00")", R"("toleranceDur": "-00:30:00")"); },
       {"conf.json", "modules.3", "toleranceDur [-00:30:00] must not be negative"}},
      {"type repeated next to itself",
       [&] { replaceIn("conf.json", types, R"("workOrderTypes": [["A", "A", "C"]])"); },
       {"conf.json", "modules.3", "workOrderTypes.0.1 [A] repeats a type of its sequence"}},
      {"type repeated later in its sequence",
       [&] { replaceIn("conf.json", types, R"("workOrderTypes": [["C"], ["A", "B", "C", "B"]])"); },
       {"conf.json", "modules.3", "workOrderTypes.1.3 [B] repeats a type of its sequence"}},
  };
  expectEachFailsTheRun("continuous-types-rollback", cases);
}

// Combination records that would name a routing of their own, read by the
// group detection after the first solve or by the combination
// pre-processing before it, and a furnace rule whose plug-in is not there.
TEST_F(BadInputRun, TheCombinationPlantFailsTheRunNamingTheFileAndKey) {
  const std::string groupFile = "input/groupOperations.json";
  const std::string routing = "is refused: a combination takes the routing links of its operations";
  const auto onCombination = [groupFile](const std::string& members) {
    return [groupFile, members] { replaceIn(groupFile, R"("quantity": 200,)", R"("quantity": 200, )" + members + ","); };
  };
  const auto preProcessed = [groupFile](const std::string& members) {
    return [groupFile, members] {
      replaceIn("conf.json", R"({"solver4Rule": {}},)",
                R"({"preProcess4CombinationProduction": {"combinationOperationsFileName": "groupOperations.json"}},)"
                R"( {"solver4Rule": {}},)");
      replaceIn(groupFile, R"("quantity": 200,)", R"("quantity": 200, )" + members + ",");
    };
  };
  const std::vector<Case> cases = {
      {"combination naming itself as its parent", onCombination(R"("parentId": "K-TEMPER")"),
       {groupFile, "[0].parentId [K-TEMPER] " + routing}},
      {"combination naming an operation as its parent", onCombination(R"("parentId": "WO-1-CUT")"),
       {groupFile, "[0].parentId [WO-1-CUT] " + routing}},
      {"combination naming a successor", onCombination(R"("nextOperationId": "WO-3-COAT")"),
       {groupFile, "[0].nextOperationId [WO-3-COAT] " + routing}},
      {"combination before the solve naming itself as its successor",
       preProcessed(R"("nextOperationId": "K-TEMPER")"), {groupFile, "[0].nextOperationId [K-TEMPER] " + routing}},
      {"combination before the solve naming no operation as its parent", preProcessed(R"("parentId": "WO-9")"),
       {groupFile, "[0].parentId [WO-9] " + routing}},
      {"furnace rule of a plug-in that is not installed",
       [] {
         replaceIn("input/resource.json", R"("maxBatchSize": 1,)",
                   R"("maxBatchSize": 1, "furnaceAssembly": [{"specAmount": {"name": "hooks", "value": 5}}],)");
       },
       {"input/resource.json", "furnaceResources.[0].furnaceAssembly.0 specAmount miss register",
        "(resource:[FURNACE])"},
       {"torVen"}},
  };
  expectEachFailsTheRun("combination-production", cases);
}

// The customer line's own files: the rest changes, the heads matched to a
// filler, and the customer's rule file.
TEST_F(BadInputRun, TheCustomerLineFailsTheRunNamingTheFileAndKey) {
  const std::vector<Case> cases = {
      {"negative rest change", [] { replaceIn("input/modifyCipOrSwitch.json", "\"00:10:00\"", "\"-00:00:01\""); },
       {"input/modifyCipOrSwitch.json", "[0].dur [-00:00:01] must not be negative"}},
      {"negative head duration",
       [] { replaceIn("input/resourceMatchingProduction.json", "\"dur\": \"00:06:00\"", "\"dur\": \"-00:06:00\""); },
       {"input/resourceMatchingProduction.json", "taskDurationEffective.dur [-00:06:00] must not be negative"}},
      {"negative head quantity",
       [] { replaceIn("input/resourceMatchingProduction.json", "\"quantity\": 1", "\"quantity\": -1"); },
       {"input/resourceMatchingProduction.json", "taskDurationEffective.quantity [-1] must not be negative"}},
      {"negative consolidation duration",
       [] { replaceIn("input/rules.json", "\"dur\": \"02:00:00\"", "\"dur\": \"-02:00:00\""); },
       {"input/rules.json", "dur [-02:00:00] must not be negative"}},
  };
  expectEachFailsTheRun("quexal-line", cases);
}

// The shop floor's reports, read by the feedback module after the plan:
// one that cannot be applied as it stands fails the run.
TEST_F(BadInputRun, AFeedbackReportThatCannotBeAppliedFailsTheRun) {
  const auto reporting = [](const std::string& report) {
    return [report] {
      replaceIn("conf.json", R"({"solver4Rule": {}},)", R"({"solver4Rule": {}}, {"feedbackModule": {}},)");
      writeFile("input/feedback.json", "[{\"operationId\": \"WO-1-CUT\", \"resourceId\": \"SAW\", " + report + "}]");
    };
  };
  const std::vector<Case> cases = {
      {"a window before the resource's calendar opens",
       reporting(R"("status": "finished", "processBeginTime": "2026-01-05 07:00:00",
                    "processEndTime": "2026-01-05 09:00:00")"),
       {"process feedback:WO-1-CUT_0 failed!"}},
      {"a negative quantity", reporting(R"("status": "processing", "quantity": -5)"),
       {"input/feedback.json.[0].quantity [-5] must not be negative"}},
  };
  expectEachFailsTheRun("minimal", cases);
}

}  // namespace
