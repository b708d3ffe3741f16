// Runs of the built scheduler on the combination plant where one of the
// operations a furnace run makes waits two hours after its cut: the run,
// read before the solve or found in a first plan, in both directions, waits
// for that cut with the gap, as the operation alone would.
#include <fstream>
#include <string>
#include <vector>

#include <boost/algorithm/string/replace.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "PlanChecker.h"
#include "ScenarioRun.h"
#include "testsupport/TempDirTest.h"

namespace combination_links {

void replaceInFile(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = scenario::fileText(path);
  ASSERT_NE(std::string::npos, text.find(from)) << path << " holds no " << from;
  boost::algorithm::replace_first(text, from, to);
  std::ofstream(path, std::ios::binary) << text;
}

class CombinationLinks : public testsupport::TempDirTest {};

TEST_F(CombinationLinks, ARunWaitsForEachOperationsPredecessorWithItsGap) {
  struct Row {
    const char* name;
    const char* direction;
    bool beforeTheSolve;  // read by "preProcess4CombinationProduction", else found after it
  };
  const Row rows[] = {
      {"read before the solve", "Positive", true},
      {"read before a backward solve", "Reverse", true},
      {"found in the plan", "Positive", false},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string dir = "run" + std::to_string(index++);
    scenario::stageRun(std::string(APS_SCENARIO_DIR) + "/combination-production", dir);
    replaceInFile(dir + "/input/operation.json", R"("prevOperationId": "WO-1-CUT",)",
                  R"("prevOperationId": "WO-1-CUT", "minTimeConstraint": "02:00:00",)");
    replaceInFile(dir + "/conf.json", R"("scheduleDirection": "Positive")",
                  std::string(R"("scheduleDirection": ")") + row.direction + "\"");
    if (row.beforeTheSolve) {
      replaceInFile(dir + "/conf.json", R"({"groupScheduleDetectiveModule": {"maxGroupDur": "02:00:00"}},)", "");
      replaceInFile(dir + "/conf.json", R"({"solver4Rule": {}},)",
                    R"({"preProcess4CombinationProduction": {"combinationOperationsFileName": "groupOperations.json"}},)"
                    R"( {"solver4Rule": {}},)");
    }
    const scenario::RunOutcome outcome = scenario::runScheduler(dir);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));
    EXPECT_TRUE(plancheck::outcomeOf(result, "WO-1-TEMPER").hasPieces);
  }
}

}  // namespace combination_links
