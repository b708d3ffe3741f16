// Runs of the built scheduler on "fixed-switch-pieces": F is frozen on the
// "Dynamic" press S1 with the setup (07:15-07:30), process (07:30-08:30) and
// cleanup (08:30-08:45) the input fixes; the table asks 10 minutes of
// cleanup after product A and 30 minutes of setup before it. N (product B,
// an hour) and M (product B, ten minutes, due first) are planned beside it.
// The fixed setup and cleanup stay as given, like the process: M fits
// before the fixed setup, N begins after the fixed cleanup. The same holds
// after the modules that place work again beside frozen work (a feedback
// step without a file places the whole plan again forwards, where N's
// backward place ends with the last shift), and backwards: every run ends with status 1, all work placed, and a plan the
// whole-plan checker passes (frozen pieces where the input put them, no
// piece on top of them).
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

class FixedSwitchPiecesRun : public testsupport::TempDirTest {};

TEST_F(FixedSwitchPiecesRun, FixedSetupAndCleanupStayAsGivenAndNeighboursFitOutside) {
  const std::string source = std::string(APS_SCENARIO_DIR) + "/fixed-switch-pieces";
  struct Row {
    const char* name;
    const char* steps;
    bool solverOrder;  // M is placed first, N after it (the local search may join M to N)
  };
  const Row rows[] = {
      {"solver", R"([{"solver4Rule": {}}])", true},
      {"greedy", R"([{"solver4Rule": {}}, {"greedySolver": {"solutionCount": 4, "iteratorCount": 2}}])", true},
      {"local search", R"([{"solver4Rule": {}}, {"localOptimizer": {"optimizers": [{"optimizerForSwitchTask": {}}],
          "evaluationFunctions": [{"evaluationFunctionForSwitchTask": {}}], "stopCountWithoutBatterSolutions": 3}}])",
       false},
      {"helper without split", R"([{"solver4Rule": {"assignHelper": {"withoutSplit": {}}}}])", true},
      {"feedback with nothing to report", R"([{"solver4Rule": {}}, {"feedbackModule": {}}])", true},
  };
  for (const char* direction : {"Positive", "Reverse"}) {
    for (const Row& row : rows) {
      const std::string name = std::string(direction) + "-" + row.name;
      SCOPED_TRACE(name);
      const std::string dir = tempDir() + "/" + name;
      scenario::stageChain(source, dir, direction, testsupport::parseJson(row.steps));
      const scenario::RunOutcome outcome = scenario::runScheduler(dir);
      ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
      const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
      EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));
      for (const char* id : {"F", "N", "M"}) {
        const plancheck::OperationOutcome placed = plancheck::outcomeOf(result, id);
        EXPECT_TRUE(placed.hasPieces && !placed.hasReasons) << id;
      }
      if (std::string(direction) != "Positive" || !row.solverOrder) continue;
      EXPECT_EQ("2026-01-05 07:00:00", plancheck::formatInstant(plancheck::outcomeOf(result, "M").begin))
          << "M fits before F's fixed setup";
      EXPECT_LE(plancheck::parseInstant("2026-01-05 08:45:00"), plancheck::outcomeOf(result, "N").begin)
          << "N begins after F's fixed cleanup";
    }
  }
}

}  // namespace
