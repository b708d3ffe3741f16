// Runs of the built scheduler on "continuous-resource-candidates": a
// continuous resource VAT1, which the planner does not support, named by a
// main candidate beside others, by a tool candidate, and by the only
// candidate of WO-2-BREW. The loader leaves those candidates out with a
// WARN line each; the greedy solver, which plans on copies of the
// operations, then plans with every target in both directions: status 1, a
// plan the whole-plan checker passes, WO-2-BREW unplaced with the reason
// that it has no main candidate. (The other modules run on the same plant
// among the replanning runs.)
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "ModuleTable.h"
#include "PlanChecker.h"
#include "ScenarioRun.h"
#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"

namespace {

class ContinuousResourceRun : public testsupport::TempDirTest {};

TEST_F(ContinuousResourceRun, TheGreedySolverPlansTheOtherCandidatesWithEveryTargetInBothDirections) {
  const std::string source = std::string(APS_SCENARIO_DIR) + "/continuous-resource-candidates";
  for (const char* direction : {"Positive", "Reverse"}) {
    for (const char* target : {"orderMaximizationWithoutDelay", "resourceUtilizationMaxinize", "leadTimeMinimization",
                               "minimizeIdleTime", "inventoryMinimization"}) {
      const std::string name = std::string(direction) + "-" + target;
      SCOPED_TRACE(name);
      const std::string dir = tempDir() + "/" + name;
      scenario::stageChain(source, dir, direction,
                           testsupport::parseJson(std::string(R"([{"solver4Rule": {}}, {"greedySolver":
                               {"solutionCount": 4, "iteratorCount": 2, "target": ")") +
                                                  target + R"("}}])"));
      const scenario::RunOutcome outcome = scenario::runScheduler(dir);
      ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.exitCode << "\n" << outcome.errorLog;
      EXPECT_EQ(0, outcome.exitCode);
      for (const char* operation : {"WO-1-MIX", "WO-1-FILL", "WO-2-MIX", "WO-2-BREW"}) {
        EXPECT_NE(std::string::npos,
                  outcome.log.find(std::string("operation.json operation [") + operation +
                                   "] operationOnResource.resourceId [VAT1]"))
            << operation;
      }
      const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
      EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));
      const plancheck::OperationOutcome brew = plancheck::outcomeOf(result, "WO-2-BREW");
      EXPECT_FALSE(brew.hasPieces);
      EXPECT_EQ(std::vector<std::string>{"MAIN_CANDIDATESOURCE_MISSING"}, brew.reasonTypes);
      for (const char* placed : {"WO-1-MIX", "WO-1-FILL", "WO-2-MIX"}) {
        EXPECT_TRUE(plancheck::outcomeOf(result, placed).hasPieces) << placed;
      }
    }
  }
}

}  // namespace
