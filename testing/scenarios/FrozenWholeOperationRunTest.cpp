// Runs of the built scheduler on the minimal plant with a fixed piece in
// resource.json that names a whole backlog operation (WO-1-CUT on SAW, 10:00
// to 12:00 on the first day) rather than a sub-operation record: the whole
// operation is frozen there. Through every chain and in both directions the
// cut is written once, with its 10 units, where the input put it; nothing of
// it is planned again; its weld waits for it; the plan passes the whole-plan
// checker and its key figures count the cut covered; the run logs no ERROR.
// A shop-floor report on the frozen cut is the floor's word over it: one
// that repeats the frozen window changes nothing, one of work still running
// leaves the cut with the units made by then and plans the rest after it.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "PlanChecker.h"
#include "ScenarioRun.h"
#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"

namespace {

struct Chain {
  const char* name;
  const char* steps;     // the modules between the loaders and the result writer
  const char* feedback;  // feedback.json, or null for none
  // The cut's records with work, "begin~end xunits" each, in result order.
  std::vector<std::string> cut = {"10:00:00~12:00:00 x10"};
};

const char* const kFrozenBegin = "2026-01-05 10:00:00";
const char* const kFrozenEnd = "2026-01-05 12:00:00";

class FrozenWholeOperationRun : public testsupport::TempDirTest {
 protected:
  static void writeJson(const std::string& path, const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::ofstream(path) << Json::writeString(builder, value);
  }

  // The minimal plant in `dir`, its cut frozen whole, run through `chain`.
  static void stage(const std::string& dir, const Chain& chain, const std::string& direction) {
    scenario::stageRun(std::string(APS_SCENARIO_DIR) + "/minimal", dir);
    Json::Value conf = plancheck::readJsonFile(dir + "/conf.json");
    Json::Value modules(Json::arrayValue);
    for (const Json::Value& module : conf["modules"]) {
      const std::string name = module.getMemberNames().front();
      if (name == "confLoader" || name == "dataLoader" || name == "ruleLoader") modules.append(module);
    }
    modules[0]["confLoader"]["scheduleDirection"] = direction;
    for (const Json::Value& step : testsupport::parseJson(chain.steps)) modules.append(step);
    modules.append(testsupport::parseJson(R"({"resultDumper": {"resultFile": "result.json"}})"));
    conf["modules"] = modules;
    writeJson(dir + "/conf.json", conf);

    Json::Value resources = plancheck::readJsonFile(dir + "/input/resource.json");
    for (Json::Value& resource : resources["singleResources"]) {
      if (resource["resourceId"].asString() != "SAW") continue;
      resource["fixedSchedules"].append(testsupport::parseJson(
          std::string(R"({"processSchedule": {"operationId": "WO-1-CUT", "occupyTime": [{"timeBegin": ")") +
          kFrozenBegin + R"(", "timeEnd": ")" + kFrozenEnd + R"("}]}})"));
    }
    writeJson(dir + "/input/resource.json", resources);
    if (chain.feedback) writeJson(dir + "/input/feedback.json", testsupport::parseJson(chain.feedback));
  }

  // The records written under `operation` (its own and its pieces') that
  // hold work on a resource.
  static std::vector<Json::Value> recordsWithWork(const Json::Value& result, const std::string& operation) {
    std::vector<Json::Value> found;
    for (const Json::Value& order : result["operations"]) {
      for (const Json::Value& unit : order["planUnits"]) {
        for (const Json::Value& record : unit["operations"]) {
          const std::string owner = record.isMember("parentId") ? record["parentId"].asString()
                                                                : record["operationId"].asString();
          if (owner != operation) continue;
          for (const Json::Value& schedule : record["schedules"]) {
            if (!schedule["occupyTime"].empty() && !schedule["resourceIds"].empty()) {
              found.push_back(record);
              break;
            }
          }
        }
      }
    }
    return found;
  }
};

TEST_F(FrozenWholeOperationRun, TheFrozenOperationIsWrittenOnceWhereTheInputPutItAndItsSuccessorWaits) {
  const char* const localOptimizer =
      R"([{"solver4Rule": {}}, {"localOptimizer": {"evaluationFunctions": [{"residenceTime": {}}],
          "stopCountWithoutBatterSolutions": 2, "maxCountForRoulette": 3}}])";
  const std::vector<Chain> chains = {
      {"solver4Rule", R"([{"solver4Rule": {}}])", nullptr},
      {"greedySolver", R"([{"solver4Rule": {}}, {"greedySolver": {"solutionCount": 4, "iteratorCount": 2}}])",
       nullptr},
      {"localOptimizer", localOptimizer, nullptr},
      {"feedbackModule, finished", R"([{"solver4Rule": {}}, {"feedbackModule": {}}])",
       R"([{"operationId": "WO-1-CUT", "resourceId": "SAW", "status": "finished",
            "processBeginTime": "2026-01-05 10:00:00", "processEndTime": "2026-01-05 12:00:00"}])"},
      {"feedbackModule, processing", R"([{"solver4Rule": {}}, {"feedbackModule": {}}])",
       R"([{"operationId": "WO-1-CUT", "resourceId": "SAW", "status": "processing", "quantity": 4,
            "processBeginTime": "2026-01-05 10:00:00", "currentTime": "2026-01-05 11:00:00"}])",
       {"10:00:00~11:00:00 x4", "11:00:00~13:00:00 x6"}},
  };
  int run = 0;
  for (const Chain& chain : chains) {
    for (const char* direction : {"Positive", "Reverse"}) {
      SCOPED_TRACE(std::string(chain.name) + ", " + direction);
      const std::string dir = tempDir() + "/run-" + std::to_string(run++);
      stage(dir, chain, direction);
      const scenario::RunOutcome outcome = scenario::runScheduler(dir);
      ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
      EXPECT_FALSE(scenario::hasErrorLine(outcome.errorLog, {})) << outcome.errorLog;

      const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
      EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));

      std::vector<std::string> cut;
      std::string cutEnd;
      for (const Json::Value& record : recordsWithWork(result, "WO-1-CUT")) {
        ASSERT_EQ(1u, record["schedules"].size()) << record;
        const Json::Value& piece = record["schedules"][0];
        EXPECT_EQ("processSchedule", piece["type"].asString());
        EXPECT_EQ(testsupport::parseJson(R"(["SAW"])"), piece["resourceIds"]);
        ASSERT_EQ(1u, piece["occupyTime"].size()) << record;
        const Json::Value& slot = piece["occupyTime"][0];
        cutEnd = std::max(cutEnd, slot["timeEnd"].asString());
        std::ostringstream text;
        text << slot["timeBegin"].asString().substr(11) << "~" << slot["timeEnd"].asString().substr(11) << " x"
             << record["quantity"].asDouble();
        cut.push_back(text.str());
      }
      EXPECT_EQ(chain.cut, cut) << "the frozen cut is written once, where the input or the report put it:\n"
                                << result["operations"][0];

      const plancheck::OperationOutcome weld = plancheck::outcomeOf(result, "WO-1-WELD");
      ASSERT_TRUE(weld.hasPieces);
      EXPECT_LE(plancheck::parseInstant(cutEnd), weld.begin) << "the weld waits for the frozen cut";
      EXPECT_EQ("100%", result["kpi"]["coverPercent"].asString());
      EXPECT_EQ(0, result["kpi"]["uncoverInfo"]["count"].asInt());
    }
  }
}

}  // namespace
