// Runs of the built scheduler on "greedy-frozen-changeover": seven
// operations, one of them with a frozen piece of 8 of its 9 units on S1, a
// "Dynamic" resource with a changeover table between products. Placements
// next to the frozen piece rebuild its changeover; every later plan still
// starts from the fixed timeline that listed the piece it had before.
//
// The greedy solver plans after "solver4Rule" with every KPI target, and
// "solver4Rule" plans with the helper without split: each run ends with
// status 1, no ERROR, a plan that passes the whole-plan checker, the frozen
// piece written once where the input put it and its operation planned for
// no more than it lacks. The same helper settings plan a glass line whose
// paired steps share a "connId", and generated plants with linked lines.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ModuleTable.h"
#include "PlanChecker.h"
#include "PlantGenerator.h"
#include "ScenarioRun.h"
#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"

namespace {

class FrozenChangeoverRun : public testsupport::TempDirTest {
 protected:
  // The scenario folder in `dir`, its "solver4Rule" and what follows it
  // replaced by `steps`.
  static void stage(const std::string& dir, const std::string& steps,
                    const std::string& folder = "greedy-frozen-changeover") {
    scenario::stageRun(std::string(APS_SCENARIO_DIR) + "/" + folder, dir);
    Json::Value conf = plancheck::readJsonFile(dir + "/conf.json");
    Json::Value modules(Json::arrayValue);
    for (const Json::Value& module : conf["modules"]) {
      const std::string name = module.getMemberNames().front();
      if (name == "confLoader" || name == "dataLoader" || name == "ruleLoader") modules.append(module);
    }
    for (const Json::Value& step : testsupport::parseJson(steps)) modules.append(step);
    modules.append(testsupport::parseJson(R"({"resultDumper": {"resultFile": "result.json"}})"));
    conf["modules"] = modules;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::ofstream(dir + "/conf.json") << Json::writeString(builder, conf);
  }

  // Units written on resources per operation (its own records and its
  // pieces'), and the records of the frozen piece.
  static std::map<std::string, double> unitsPlaced(const Json::Value& result, std::vector<Json::Value>* frozen) {
    std::map<std::string, double> units;
    for (const Json::Value& order : result["operations"]) {
      for (const Json::Value& unit : order["planUnits"]) {
        for (const Json::Value& record : unit["operations"]) {
          bool placed = false;
          for (const Json::Value& schedule : record["schedules"]) {
            if (schedule["type"].asString() == "processSchedule" && !schedule["resourceIds"].empty()) placed = true;
          }
          if (!placed) continue;
          const std::string owner =
              record.isMember("parentId") ? record["parentId"].asString() : record["operationId"].asString();
          units[owner] += record["quantity"].asDouble();
          if (record["operationId"].asString() == "W1-1-F") frozen->push_back(record);
        }
      }
    }
    return units;
  }

  static void expectSoundRun(const std::string& dir) {
    const scenario::RunOutcome outcome = scenario::runScheduler(dir);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.exitCode << "\n" << outcome.errorLog;
    EXPECT_FALSE(scenario::hasErrorLine(outcome.errorLog, {})) << outcome.errorLog;
    const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));

    std::vector<Json::Value> frozen;
    const std::map<std::string, double> units = unitsPlaced(result, &frozen);
    ASSERT_EQ(1u, frozen.size()) << "the frozen piece is written once";
    EXPECT_DOUBLE_EQ(8, frozen.front()["quantity"].asDouble());
    bool where = false;
    for (const Json::Value& schedule : frozen.front()["schedules"]) {
      if (schedule["type"].asString() != "processSchedule") continue;
      where = schedule["resourceIds"] == testsupport::parseJson(R"(["S1"])") &&
              schedule["occupyTime"] ==
                  testsupport::parseJson(R"([{"timeBegin": "2026-01-06 10:00:00", "timeEnd": "2026-01-06 11:00:00"}])");
    }
    EXPECT_TRUE(where) << frozen.front();
    const std::map<std::string, double> quantity = {{"W1-0", 9},  {"W1-1", 9},  {"W2-0", 4}, {"W3-0", 4},
                                                    {"W4-0", 12}, {"W4-1", 12}, {"W4-2", 12}};
    std::int64_t covered = 0;
    for (const auto& entry : quantity) {
      const auto found = units.find(entry.first);
      const double placed = found == units.end() ? 0.0 : found->second;
      EXPECT_LE(placed, entry.second) << entry.first << " is planned for more than it holds";
      if (placed == entry.second) ++covered;
    }
    EXPECT_EQ(std::to_string(100 - (7 - covered) * 100 / 7) + "%", result["kpi"]["coverPercent"].asString())
        << "the key figures count what the plan covers:\n"
        << result["kpi"];
    for (const Json::Value& id : result["kpi"]["uncoverInfo"]["operations"]) {
      const plancheck::OperationOutcome outcome = plancheck::outcomeOf(result, id.asString());
      EXPECT_TRUE(outcome.hasReasons) << id.asString() << " is listed uncovered without a reason";
    }
  }
};

TEST_F(FrozenChangeoverRun, TheGreedySolverPlansWithEveryTarget) {
  for (const char* target : {"orderMaximizationWithoutDelay", "resourceUtilizationMaxinize", "leadTimeMinimization",
                             "minimizeIdleTime", "inventoryMinimization"}) {
    SCOPED_TRACE(target);
    const std::string dir = tempDir() + "/" + target;
    stage(dir, std::string(R"([{"solver4Rule": {}}, {"greedySolver": {"solutionCount": 8, "iteratorCount": 4, )"
                           R"("target": ")") +
                   target + R"("}}])");
    expectSoundRun(dir);
  }
}

TEST_F(FrozenChangeoverRun, TheHelperWithoutSplitPlacesWhatIsLeftOnce) {
  struct Row {
    const char* name;
    const char* steps;
  };
  const std::vector<Row> rows = {
      {"its default chain", R"([{"solver4Rule": {"assignHelper": {"withoutSplit": {}}}}])"},
      {"the inventory-reduction solver's settings",
       R"([{"solver4Rule": {"assignHelper": {"withoutSplit": {"preProcess": {"forcingSSEE": {}},
           "postProcessors": [{"makeEffective": {"justSetAssign": true}}]}}}}])"},
      {"then the greedy solver",
       R"([{"solver4Rule": {"assignHelper": {"withoutSplit": {}}}},
           {"greedySolver": {"solutionCount": 4, "iteratorCount": 2}}])"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string dir = tempDir() + "/" + row.name;
    stage(dir, row.steps);
    expectSoundRun(dir);
  }
}

// The settings the inventory-reduction post-processor gives its own solver,
// on the glass line whose pairs of steps run start to start and end to end
// on resources of one "connId": every step is placed with its pair.
TEST_F(FrozenChangeoverRun, TheInventoryReductionSolverSettingsPlaceEveryPairedStep) {
  const std::string dir = tempDir() + "/glass-line";
  stage(dir,
        R"([{"solver4Rule": {"assignHelper": {"withoutSplit": {"preProcess": {"forcingSSEE": {}},
            "postProcessors": [{"makeEffective": {"justSetAssign": true}}]}}}}])",
        "glass-line-gh");
  const scenario::RunOutcome outcome = scenario::runScheduler(dir);
  ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.exitCode << "\n" << outcome.errorLog;
  EXPECT_FALSE(scenario::hasErrorLine(outcome.errorLog, {})) << outcome.errorLog;
  const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
  EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));
  EXPECT_EQ("100%", result["kpi"]["coverPercent"].asString()) << result["kpi"];
}

// The same settings on generated plants whose steps run on linked lines
// beside frozen work: a line step tried on a later combination after an
// attempt that found no time (52), a line whose first resource changes over
// before its pieces (62), and a line member of which part is frozen, planned
// backwards (3). The splitting helper on such plants: a line pair whose
// second step takes a smaller piece than the first (57, 81, backwards), and
// a tagged step whose successor is placed piece by piece until a piece finds
// no room beside its own successor (56). A line whose first step holds
// frozen work three days on, with either helper and in both directions
// (22): the line is not grouped, and its second step ends after the frozen
// work. A tagged step whose refused attempt takes back its successor's
// pieces, one of them frozen (189): only the pieces of the attempt go. Each
// run ends with a plan the
// whole-plan checker passes: all work placed, or left with a reason and
// counted uncovered, and no piece left with times but no resource.
TEST_F(FrozenChangeoverRun, TheInventoryReductionSolverSettingsPlanGeneratedLinkedLines) {
  const char* const withoutSplit =
      R"([{"solver4Rule": {"assignHelper": {"withoutSplit": {"preProcess": {"forcingSSEE": {}},
          "postProcessors": [{"makeEffective": {"justSetAssign": true}}]}}}}])";
  const char* const withSplit =
      R"([{"solver4Rule": {"assignHelper": {"withSplit": {"preProcess": {"forcingssee": {}}}}}}])";
  const char* const together = R"([{"solver4Rule": {"assignHelper": {"withSplit": {"postProcessors":
          [{"scheduletogether": {"operationTagsWithNext": ["line"]}}, {"makeEffective": {}}]}}}}])";
  struct Plant {
    unsigned seed;
    const char* direction;
    const char* steps;
  };
  const Plant plants[] = {{52, "Positive", withoutSplit}, {62, "Positive", withoutSplit},
                          {3, "Reverse", withoutSplit},   {57, "Reverse", withSplit},
                          {81, "Reverse", withSplit},     {56, "Positive", together},
                          {22, "Positive", withSplit},    {22, "Reverse", withoutSplit},
                          {189, "Positive", together}};
  for (const Plant& plant : plants) {
    const std::string name = tempDir() + "/seed" + std::to_string(plant.seed) + "-" + plant.direction;
    SCOPED_TRACE(name + " " + plant.steps);
    plancheck::generatePlant(plant.seed, name + "-plant");
    scenario::stageChain(name + "-plant", name, plant.direction, testsupport::parseJson(plant.steps));
    const scenario::RunOutcome outcome = scenario::runScheduler(name);
    EXPECT_EQ("{\"status\":1}", outcome.status) << outcome.exitCode << "\n" << outcome.errorLog;
    if (outcome.status != "{\"status\":1}") continue;
    const Json::Value result = plancheck::readJsonFile(name + "/output/result.json");
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(name + "/input")));
  }
}

}  // namespace
