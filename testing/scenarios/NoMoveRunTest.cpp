// Runs of the built scheduler on "planner-moves" with "adjustmentModule"
// after "solver4Rule" and no move to apply: an empty list, no file, or a
// file name that is a link to nothing. Each run ends with status 1 and the
// very result "solver4Rule" alone writes (every piece with its schedules,
// the same key figures); only the link to nothing is said, in a WARN line.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "ModuleTable.h"
#include "PlanChecker.h"
#include "ScenarioRun.h"
#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace {

class NoMoveRun : public testsupport::TempDirTest {};

TEST_F(NoMoveRun, TheAdjustmentModuleWithoutMovesWritesThePlanTheSolverMade) {
  const std::string source = std::string(APS_SCENARIO_DIR) + "/planner-moves";
  const std::string solverDir = tempDir() + "/solver";
  scenario::stageChain(source, solverDir, "Positive", testsupport::parseJson(R"([{"solver4Rule": {}}])"));
  const scenario::RunOutcome solverRun = scenario::runScheduler(solverDir);
  ASSERT_EQ("{\"status\":1}", solverRun.status) << solverRun.errorLog;
  const std::string solverResult = scenario::fileText(solverDir + "/output/result.json");
  ASSERT_EQ("100%", plancheck::readJsonFile(solverDir + "/output/result.json")["kpi"]["coverPercent"].asString());

  struct Row {
    const char* scene;
    const char* file;  // null: no file
    bool link;         // the file's name is a link to a file that does not exist
  };
  const Row rows[] = {{"an empty list", "[]", false}, {"no file", nullptr, false}, {"a link to nothing", nullptr, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    const std::string dir = tempDir() + "/" + row.scene;
    scenario::stageChain(source, dir, "Positive",
                         testsupport::parseJson(R"([{"solver4Rule": {}}, {"adjustmentModule": {}}])"));
    const std::string moves = dir + "/input/adjustmentForOperation.json";
    fs::remove(moves);
    if (row.file) scenario::writeJson(moves, testsupport::parseJson(row.file));
    if (row.link) fs::create_symlink(dir + "/input/moves-gone.json", moves);
    const scenario::RunOutcome outcome = scenario::runScheduler(dir);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    EXPECT_FALSE(scenario::hasErrorLine(outcome.errorLog, {})) << outcome.errorLog;
    EXPECT_EQ(row.link, outcome.log.find(" is a link to nothing; no move is applied") != std::string::npos)
        << outcome.log;
    EXPECT_EQ(solverResult, scenario::fileText(dir + "/output/result.json"));
    const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));
  }
}

}  // namespace
