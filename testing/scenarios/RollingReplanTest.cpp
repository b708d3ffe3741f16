// A rolling re-plan, day after day, run by the built scheduler on generated
// plants in both directions: day 1 plans the plant; each next day is the
// day before cut at noon (cutIntoNextDay: the pieces begun by then frozen,
// reports on some of them, a cancellation of others), planned from the cut
// by "planCancellationModule", "solver4Rule" and "feedbackModule". Every
// day's plan passes the whole-plan checker given that day's reports,
// cancellation file and cut: each report at its window on its resource,
// each cancelled piece given back and listed, no unit lost or invented, no
// new piece before the cut, the links to frozen and reported work kept.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "ModuleTable.h"
#include "NextDayInput.h"
#include "PlanChecker.h"
#include "PlantGenerator.h"
#include "ScenarioRun.h"
#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"

namespace {

class RollingReplan : public testsupport::TempDirTest {};

TEST_F(RollingReplan, EveryDayKeepsItsReportsGivesBackItsCancelledPiecesAndLosesNoUnit) {
  const unsigned seeds[] = {3, 12, 17, 22};
  const char* const cuts[] = {"2026-01-05 12:00:00", "2026-01-06 12:00:00"};
  Json::Value firstDay(Json::arrayValue);
  firstDay.append(testsupport::parseJson(R"({"solver4Rule": {}})"));
  Json::Value nextDay(Json::arrayValue);
  for (const char* step : {R"({"planCancellationModule": {}})", R"({"solver4Rule": {}})", R"({"feedbackModule": {}})"}) {
    nextDay.append(testsupport::parseJson(step));
  }
  unsigned finished = 0, running = 0, cancelled = 0, severalResources = 0;
  for (const unsigned seed : seeds) {
    for (const char* direction : {"Positive", "Reverse"}) {
      const std::string name = "seed" + std::to_string(seed) + "-" + direction;
      plancheck::PlantOptions options;
      options.resourceShapes = false;
      options.recordKeys = false;
      options.operationKeys = false;
      plancheck::generatePlant(seed, name + "-plant", options);
      std::string day = name + "-day1";
      scenario::stageChain(name + "-plant", day, direction, firstDay);
      scenario::RunOutcome run = scenario::runScheduler(day);
      ASSERT_EQ("{\"status\":1}", run.status) << name << "\n" << run.errorLog;
      plancheck::PlanInput input = plancheck::readPlanInput(day + "/input");
      Json::Value result = plancheck::readJsonFile(day + "/output/result.json");
      ASSERT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, input)) << day;
      for (int d = 0; d < 2; ++d) {
        const std::string tag = "D" + std::to_string(d + 2);
        const std::string plant = name + "-plant" + std::to_string(d + 2);
        const plancheck::NextDay next = plancheck::cutIntoNextDay(day, result, cuts[d], seed * 10 + d, tag, plant);
        day = name + "-day" + std::to_string(d + 2);
        SCOPED_TRACE(day);
        scenario::stageChain(plant, day, direction, nextDay);
        run = scenario::runScheduler(day);
        ASSERT_EQ("{\"status\":1}", run.status) << run.errorLog;
        input = next.input;
        input.direction = direction;
        result = plancheck::readJsonFile(day + "/output/result.json");
        EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, input));
        finished += next.reported - next.running;
        running += next.running;
        cancelled += next.cancelled;
        severalResources += next.severalResources;
      }
    }
  }
  // The days hold every kind of report and a cancellation.
  EXPECT_LT(0u, finished);
  EXPECT_LT(0u, running);
  EXPECT_LT(0u, cancelled);
  EXPECT_LT(0u, severalResources);
}

}  // namespace
