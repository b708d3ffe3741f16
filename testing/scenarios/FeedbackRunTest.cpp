// Runs of the built scheduler re-planning a day on small plants written
// here, each plan judged by the whole-plan checker with the feedback and
// cancellation files: a report that repeats the plan leaves the rest of it
// where it was, a report on a frozen piece moves it, frozen work keeps its
// links when the plan is placed again backwards, a window across a break
// or a night is taken, a report never makes more units than its piece
// holds, no module after the reports moves them, several reports on one
// operation are taken in any resource order, and a cancellation that names
// a frozen piece gives it back.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "ModuleTable.h"
#include "PlanChecker.h"
#include "PlantGenerator.h"
#include "ScenarioRun.h"
#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace feedback_run {

// Working days 2026-01-05 to 2026-01-16 with the given shifts each day.
std::string calendar(const std::vector<std::pair<const char*, const char*>>& shifts, int days = 12) {
  std::string out;
  for (int day = 0; day < days; ++day) {
    char date[32];
    std::snprintf(date, sizeof date, "2026-01-%02d", 5 + day);
    for (const auto& shift : shifts) {
      out += std::string(out.empty() ? "" : ", ") + R"({"timeBegin": ")" + date + " " + shift.first +
             R"(", "timeEnd": ")" + date + " " + shift.second + R"("})";
    }
  }
  return "[" + out + "]";
}

std::string resource(const std::string& id, const std::string& times, const std::string& fixed = "[]") {
  return R"({"resourceId": ")" + id + R"(", "resourceCode": ")" + id +
         R"(", "subTaskTypes": ["processSchedule"], "fixedSchedules": )" + fixed + R"(, "availableTimes": )" + times +
         "}";
}

// An operation of its work order ("WO-1-A": work order "WO-1") taking
// `minutes` a unit on each candidate; `extra` adds members.
std::string operation(const std::string& id, double quantity, const std::string& candidates,
                      const std::string& extra = "") {
  const std::string order = id.substr(0, id.find('-', 3));
  std::ostringstream text;
  text << R"({"operationId": ")" << id << R"(", "operationCode": ")" << id << R"(", "workOrderId": ")" << order
       << R"(", "planUnitId": ")" << order << R"(-U1", "quantity": )" << quantity
       << R"(, "operationOnResource": )" << candidates << (extra.empty() ? "" : ", " + extra) << "}";
  return text.str();
}

std::string perUnit(const std::string& resourceId, const char* minutes, const std::string& extra = "") {
  return R"({"resourceId": ")" + resourceId +
         R"(", "processDuration": {"taskDurationEffective": {"dur": ")" + minutes + R"(", "quantity": 1}})" +
         (extra.empty() ? "" : ", " + extra) + "}";
}

// A plant: its files, and the steps of its chain between the loaders and
// the result.
struct SmallPlant {
  std::string direction = "Positive";
  std::string begin = "2026-01-05 00:00:00";
  std::string end = "2026-01-17 00:00:00";
  std::vector<std::string> resources;
  std::vector<std::string> operations;
  std::vector<std::string> backlog;
  std::vector<std::string> orders;  // work order ids
  std::vector<std::string> beforeSolver;  // steps between the loaders and "solver4Rule"
  std::string cancelled;                  // operationsNeedCancelled.json; empty: none
};

void writeText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

class FeedbackRun : public testsupport::TempDirTest {
 protected:
  // Writes the plant to `dir` with `steps` after "solver4Rule" and the
  // feedback file, runs it, and returns what it wrote.
  scenario::RunOutcome run(const std::string& dir, const SmallPlant& plant, const std::vector<std::string>& steps,
                           const std::string& feedback) {
    std::string modules = R"({"confLoader": {"scheduleDirection": ")" + plant.direction +
                          R"(", "operationAssignStrategy": "EarliestAvailable",
        "resourceSelectionStrategy": [{"earliestAvailable": {}}], "beginTime": ")" +
                          plant.begin + R"(", "endTime": ")" + plant.end +
                          R"(", "inputFolder": "./input", "outputFolder": "./output"}},
        {"dataLoader": {"inputFolder": "./input"}}, {"ruleLoader": {}})";
    for (const std::string& step : plant.beforeSolver) modules += ", " + step;
    modules += R"(, {"solver4Rule": {}})";
    for (const std::string& step : steps) modules += ", " + step;
    modules += R"(, {"resultDumper": {"resultFile": "result.json"}})";
    writeText(dir + "/conf.json", R"({"modules": [)" + modules + "]}");
    writeText(dir + "/input/resource.json", R"({"singleResources": [)" + joined(plant.resources) + "]}");
    writeText(dir + "/input/operation.json", "[" + joined(plant.operations) + "]");
    std::vector<std::string> backlog;
    for (const std::string& id : plant.backlog) backlog.push_back("\"" + id + "\"");
    writeText(dir + "/input/operationsNeedSchedule.json", "[" + joined(backlog) + "]");
    std::vector<std::string> orders;
    for (const std::string& id : plant.orders) {
      orders.push_back(R"({"id": ")" + id + R"(", "productId": "P1", "dueDate": "2026-01-16 16:00:00", "planUnits": [{"planUnitId": ")" +
                       id + R"(-U1"}]})");
    }
    writeText(dir + "/input/workorder.json", "[" + joined(orders) + "]");
    writeText(dir + "/input/product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
    writeText(dir + "/input/rules.json", "[]");
    if (!feedback.empty()) writeText(dir + "/input/feedback.json", feedback);
    if (!plant.cancelled.empty()) writeText(dir + "/input/operationsNeedCancelled.json", plant.cancelled);
    scenario::stageRun(dir, dir + "-run");
    return scenario::runScheduler(dir + "-run");
  }

  static Json::Value resultOf(const std::string& dir) {
    return plancheck::readJsonFile(dir + "-run/output/result.json");
  }
  static std::vector<std::string> check(const std::string& dir) {
    return plancheck::checkPlan(resultOf(dir), plancheck::readPlanInput(dir + "-run/input"));
  }
};

// The process slots of every record of `operation` (own record and pieces),
// "resource begin-end" each, in result order.
std::vector<std::string> placementsOf(const Json::Value& result, const std::string& operation) {
  std::vector<std::string> out;
  for (const Json::Value& order : result["operations"]) {
    for (const Json::Value& unit : order["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) {
        if (record.get("parentId", record["operationId"]).asString() != operation) continue;
        for (const Json::Value& schedule : record["schedules"]) {
          if (schedule["type"].asString() != "processSchedule") continue;
          std::string text = schedule["resourceIds"][0].asString();
          for (const Json::Value& slot : schedule["occupyTime"]) {
            text += " " + slot["timeBegin"].asString().substr(5) + "~" + slot["timeEnd"].asString().substr(11);
          }
          std::ostringstream quantity;
          quantity << " x" << record["quantity"].asDouble();
          out.push_back(text + quantity.str());
        }
      }
    }
  }
  return out;
}

// A (R1) then B (R2), 10 units of 12 minutes each: the solver plans A on
// the first day 08:00-10:00 and B 10:00-12:00.
SmallPlant twoSteps() {
  SmallPlant plant;
  const std::string days = calendar({{"08:00:00", "17:00:00"}});
  plant.resources = {resource("R1", days), resource("R2", days)};
  plant.operations = {
      operation("WO-1-A", 10, "[" + perUnit("R1", "00:12:00") + "]", R"("nextOperationId": "WO-1-B")"),
      operation("WO-1-B", 10, "[" + perUnit("R2", "00:12:00") + "]", R"("prevOperationId": "WO-1-A")")};
  plant.backlog = {"WO-1-A", "WO-1-B"};
  plant.orders = {"WO-1"};
  return plant;
}

// CUT (4 units, 15 minutes each, on SAW) then WELD, which W1 and W2 take
// two units each: WELD is planned in two pieces.
SmallPlant splitSuccessor() {
  SmallPlant plant;
  const std::string days = calendar({{"08:00:00", "17:00:00"}});
  plant.resources = {resource("SAW", days), resource("W1", days), resource("W2", days)};
  plant.operations = {
      operation("WO-1-CUT", 4, "[" + perUnit("SAW", "00:15:00") + "]", R"("nextOperationId": "WO-1-WELD")"),
      operation("WO-1-WELD", 4,
                "[" + perUnit("W1", "00:30:00", R"("maxMadeBatch": 2)") + ", " +
                    perUnit("W2", "00:45:00", R"("maxMadeBatch": 2)") + "]",
                R"("prevOperationId": "WO-1-CUT")")};
  plant.backlog = {"WO-1-CUT", "WO-1-WELD"};
  plant.orders = {"WO-1"};
  return plant;
}

TEST_F(FeedbackRun, AReportThatRepeatsThePlanChangesNothingElse) {
  struct Row {
    const char* name;
    SmallPlant plant;
    const char* feedback;
    const char* reported;  // the reported operation
    std::vector<std::string> reportedAfter;
  };
  const Row rows[] = {
      // B is running since its planned begin: its piece is fixed up to the
      // report, the rest follows it, and A stays where it was.
      {"a running successor", twoSteps(),
       R"([{"operationId": "WO-1-B", "resourceId": "R2", "status": "processing",
            "processBeginTime": "2026-01-05 10:00:00", "currentTime": "2026-01-05 11:00:00", "quantity": 5}])",
       "WO-1-B", {"R2 01-05 10:00:00~11:00:00 x5", "R2 01-05 11:00:00~12:00:00 x5"}},
      // One piece of WELD is done at its planned times: CUT and the other
      // piece stay where they were.
      {"a finished piece of a split successor", splitSuccessor(),
       R"([{"operationId": "WO-1-WELD", "resourceId": "W1", "status": "finished",
            "processBeginTime": "2026-01-05 09:00:00", "processEndTime": "2026-01-05 10:00:00", "quantity": 2}])",
       "WO-1-WELD", {}},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string base = "base" + std::to_string(index);
    const std::string fed = "fed" + std::to_string(index++);
    ASSERT_EQ("{\"status\":1}", run(base, row.plant, {}, "").status);
    const scenario::RunOutcome outcome = run(fed, row.plant, {R"({"feedbackModule": {}})"}, row.feedback);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    EXPECT_EQ(std::vector<std::string>(), check(fed));
    const Json::Value before = resultOf(base);
    const Json::Value after = resultOf(fed);
    for (const std::string& id : row.plant.backlog) {
      if (id == row.reported && !row.reportedAfter.empty()) {
        EXPECT_EQ(row.reportedAfter, placementsOf(after, id));
      } else {
        EXPECT_EQ(placementsOf(before, id), placementsOf(after, id)) << id;
      }
    }
    EXPECT_EQ(before["kpi"]["coverPercent"], after["kpi"]["coverPercent"]);
  }
}

// Planning backwards, A (8 units) has a frozen piece of 2 on R1 all day on
// 01-07 and no room for the rest; B follows it start to start and end to
// end. The solver places B late, after A's piece; the module, with no
// report at all, leaves it there.
TEST_F(FeedbackRun, ReplanningBackwardsKeepsTheLinksToFrozenWork) {
  SmallPlant plant;
  plant.direction = "Reverse";
  const std::string frozen =
      R"([{"processSchedule": {"operationId": "WO-1-A-F", "occupyTime":
            [{"timeBegin": "2026-01-07 08:00:00", "timeEnd": "2026-01-07 16:00:00"}]}}])";
  const std::string days = calendar({{"08:00:00", "16:00:00"}});
  plant.resources = {resource("R1", calendar({{"08:00:00", "16:00:00"}}, 3), frozen), resource("R2", days),
                     resource("R3", days)};
  const std::string a = "[" + perUnit("R1", "04:00:00") + "]";
  plant.operations = {
      operation("WO-1-A", 8, a, R"("nextOperationId": "WO-1-B")"),
      operation("WO-1-A-F", 2, a, R"("parentId": "WO-1-A")"),
      operation("WO-1-B", 8,
                "[" + perUnit("R2", "01:00:00", R"("maxMadeBatch": 2)") + ", " +
                    perUnit("R3", "01:00:00", R"("maxMadeBatch": 2)") + "]",
                R"("prevOperationId": "WO-1-A", "connType": "SSEE")")};
  plant.backlog = {"WO-1-A", "WO-1-B"};
  plant.orders = {"WO-1"};
  ASSERT_EQ("{\"status\":1}", run("base", plant, {}, "").status);
  const scenario::RunOutcome outcome = run("fed", plant, {R"({"feedbackModule": {}})"}, "[]");
  ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
  EXPECT_EQ(std::vector<std::string>(), check("base"));
  EXPECT_EQ(std::vector<std::string>(), check("fed"));
  EXPECT_EQ(placementsOf(resultOf("base"), "WO-1-B"), placementsOf(resultOf("fed"), "WO-1-B"));
}

// CUT (SAW) then WELD (WELDER, 2 hours), both working 08:00-12:00 and
// 13:00-17:00: WELD's piece runs across the lunch break or the night, as
// the solver placed it, and is reported back at its own times.
TEST_F(FeedbackRun, AReportWindowAcrossABreakOrANightIsTakenOneStartingInABreakIsNot) {
  struct Row {
    const char* name;
    const char* cut;  // CUT's duration: WELD begins when it ends
    const char* begin;
    const char* end;
    const char* placed;  // "" : refused
  };
  const Row rows[] = {
      {"across the break", "03:00:00", "2026-01-05 11:00:00", "2026-01-05 14:00:00",
       "WELDER 01-05 11:00:00~12:00:00 01-05 13:00:00~14:00:00 x1"},
      {"across the night", "07:00:00", "2026-01-05 16:00:00", "2026-01-06 09:00:00",
       "WELDER 01-05 16:00:00~17:00:00 01-06 08:00:00~09:00:00 x1"},
      {"beginning in the break", "03:00:00", "2026-01-05 12:30:00", "2026-01-05 14:00:00", ""},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SmallPlant plant;
    const std::string days = calendar({{"08:00:00", "12:00:00"}, {"13:00:00", "17:00:00"}});
    plant.resources = {resource("SAW", days), resource("WELDER", days)};
    plant.operations = {
        operation("WO-1-CUT", 1,
                  R"([{"resourceId": "SAW", "processDuration": {"fixedDur": ")" + std::string(row.cut) + R"("}}])",
                  R"("nextOperationId": "WO-1-WELD")"),
        operation("WO-1-WELD", 1, R"([{"resourceId": "WELDER", "processDuration": {"fixedDur": "02:00:00"}}])",
                  R"("prevOperationId": "WO-1-CUT")")};
    plant.backlog = {"WO-1-CUT", "WO-1-WELD"};
    plant.orders = {"WO-1"};
    const std::string dir = "run" + std::to_string(index++);
    const scenario::RunOutcome outcome =
        run(dir, plant, {R"({"feedbackModule": {}})"},
            std::string(R"([{"operationId": "WO-1-WELD", "resourceId": "WELDER", "status": "finished",
                "processBeginTime": ")") + row.begin + R"(", "processEndTime": ")" + row.end + R"(", "quantity": 1}])");
    if (!*row.placed) {
      EXPECT_EQ("{\"status\":-1}", outcome.status);
      EXPECT_TRUE(scenario::hasErrorLine(outcome.errorLog, {"WO-1-WELD", "WELDER", "lies outside the resource's calendar"}))
          << outcome.errorLog;
      continue;
    }
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    EXPECT_EQ(std::vector<std::string>{row.placed}, placementsOf(resultOf(dir), "WO-1-WELD"));
    EXPECT_EQ(std::vector<std::string>(), check(dir));
  }
}

// B (10 units, planned 10:00-12:00 on R2) reported with more units than
// its piece holds: where the reported quantity would stand for the
// piece's, the run is refused naming the record; with an end and no
// current time it only says the work is done.
TEST_F(FeedbackRun, AReportNeverMakesMoreUnitsThanItsPieceHolds) {
  struct Row {
    const char* name;
    const char* times;
    bool refused;
  };
  const Row rows[] = {
      {"running, with a current time", R"("processBeginTime": "2026-01-05 10:00:00", "currentTime": "2026-01-05 11:00:00")",
       true},
      {"on another resource", R"("processBeginTime": "2026-01-05 10:00:00", "processEndTime": "2026-01-05 11:00:00")",
       true},
      {"finished at an end", R"("processBeginTime": "2026-01-05 10:00:00", "processEndTime": "2026-01-05 12:00:00")",
       false},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SmallPlant plant = twoSteps();
    const bool elsewhere = std::string(row.name) == "on another resource";
    if (elsewhere) plant.resources.push_back(resource("R3", calendar({{"08:00:00", "17:00:00"}})));
    const std::string dir = "run" + std::to_string(index++);
    const scenario::RunOutcome outcome =
        run(dir, plant, {R"({"feedbackModule": {}})"},
            std::string(R"([{"operationId": "WO-1-B", "resourceId": ")") + (elsewhere ? "R3" : "R2") +
                R"(", "status": "processing", "quantity": 30, )" + row.times + "}]");
    if (row.refused) {
      EXPECT_EQ("{\"status\":-1}", outcome.status);
      EXPECT_TRUE(scenario::hasErrorLine(outcome.errorLog, {"feedback.json.[0].quantity [30]", "10 units of WO-1-B"}))
          << outcome.errorLog;
      continue;
    }
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    EXPECT_EQ(std::vector<std::string>(), check(dir));
  }
}

// Reports of work done later than planned (B finished 13:00-15:00 instead
// of 10:00-12:00) and of work running (A since 10:00, 3 of 10 units at
// 10:36), on a one-day plan with work left over (C does not fit), so that
// the modules after the reports have something to try: every one of them
// leaves the reports where they are, the running piece apart from its rest.
TEST_F(FeedbackRun, NoModuleAfterTheReportsMovesThem) {
  const std::string reports = R"([
      {"operationId": "WO-1-B", "resourceId": "R2", "status": "finished",
       "processBeginTime": "2026-01-05 13:00:00", "processEndTime": "2026-01-05 15:00:00", "quantity": 10},
      {"operationId": "WO-2-A", "resourceId": "R1", "status": "processing",
       "processBeginTime": "2026-01-05 10:00:00", "currentTime": "2026-01-05 10:36:00", "quantity": 3}])";
  SmallPlant plant = twoSteps();
  plant.end = "2026-01-06 00:00:00";
  plant.operations.push_back(
      operation("WO-2-A", 10, "[" + perUnit("R1", "00:12:00") + ", " + perUnit("R2", "00:15:00") + "]"));
  plant.operations.push_back(
      operation("WO-3-C", 20, "[" + perUnit("R1", "00:30:00") + ", " + perUnit("R2", "00:30:00") + "]"));
  plant.backlog.push_back("WO-2-A");
  plant.backlog.push_back("WO-3-C");
  plant.orders.push_back("WO-2");
  plant.orders.push_back("WO-3");
  const char* const modules[] = {
      R"({"greedySolver": {"solutionCount": 4, "iteratorCount": 2}})",
      R"({"overCapacityProductionModule": {"maxProcessEfficiency": 1.5, "step": 0.1}})",
      R"({"localOptimizer": {"evaluationFunctions": [{"residenceTime": {}}], "stopCountWithoutBatterSolutions": 2,
          "maxCountForRoulette": 3}})",
  };
  int index = 0;
  for (const char* module : modules) {
    SCOPED_TRACE(module);
    const std::string dir = "run" + std::to_string(index++);
    const scenario::RunOutcome outcome = run(dir, plant, {R"({"feedbackModule": {}})", module}, reports);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    EXPECT_EQ(std::vector<std::string>(), check(dir));
    EXPECT_EQ((std::vector<std::string>{"R1 01-05 10:00:00~10:36:00 x3", "R1 01-05 10:36:00~12:00:00 x7"}),
              placementsOf(resultOf(dir), "WO-2-A"));
  }
}

// CUT (10 units, 12 minutes each on SAW-1) holds P, a piece of all ten
// units that yesterday's plan froze on SAW-1 08:00-10:00; today's plan
// begins at 09:00. A report on P is the floor's word over the frozen
// piece: running since 08:00 with 5 units made by 09:00, P holds those 5 up
// to 09:00 and the other 5 are planned from 09:00; finished at its frozen
// window, nothing changes.
TEST_F(FeedbackRun, AReportOnAFrozenPieceIsTaken) {
  struct Row {
    const char* name;
    const char* report;
    std::vector<std::string> placed;  // CUT's records after the run
  };
  const Row rows[] = {
      {"running, half made", R"("status": "processing", "processBeginTime": "2026-01-05 08:00:00",
           "currentTime": "2026-01-05 09:00:00", "quantity": 5)",
       {"SAW-1 01-05 08:00:00~09:00:00 x5", "SAW-1 01-05 09:00:00~10:00:00 x5"}},
      {"finished at its frozen window", R"("status": "finished", "processBeginTime": "2026-01-05 08:00:00",
           "processEndTime": "2026-01-05 10:00:00", "quantity": 10)",
       {"SAW-1 01-05 08:00:00~10:00:00 x10"}},
  };
  SmallPlant plant;
  plant.begin = "2026-01-05 09:00:00";
  const std::string frozen = R"([{"processSchedule": {"operationId": "WO-1-CUT-P", "occupyTime":
      [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 10:00:00"}]}}])";
  plant.resources = {resource("SAW-1", calendar({{"08:00:00", "17:00:00"}}), frozen)};
  const std::string saw = "[" + perUnit("SAW-1", "00:12:00") + "]";
  plant.operations = {operation("WO-1-CUT", 10, saw), operation("WO-1-CUT-P", 10, saw, R"("parentId": "WO-1-CUT")")};
  plant.backlog = {"WO-1-CUT"};
  plant.orders = {"WO-1"};
  ASSERT_EQ("{\"status\":1}", run("base", plant, {}, "").status);
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string dir = "run" + std::to_string(index++);
    const scenario::RunOutcome outcome =
        run(dir, plant, {R"({"feedbackModule": {}})"},
            std::string(R"([{"operationId": "WO-1-CUT-P", "resourceId": "SAW-1", )") + row.report + "}]");
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    EXPECT_EQ(row.placed, placementsOf(resultOf(dir), "WO-1-CUT"));
    EXPECT_EQ(std::vector<std::string>(), check(dir));
    EXPECT_EQ(resultOf("base")["kpi"]["coverPercent"], resultOf(dir)["kpi"]["coverPercent"]);
  }
}

// CUT (10 units, 12 minutes each on SAW) holds two frozen pieces of
// yesterday's plan: CUT-X (5 units, 01-06 09:00-10:00), which the planner
// cancels, and CUT-Y (2 units, 01-06 13:00-13:24), which the file does not
// name. CUT-X is given back and listed, its time is free, CUT-Y stays, and
// CUT is planned for all its units.
TEST_F(FeedbackRun, ACancellationThatNamesAFrozenPieceCancelsIt) {
  SmallPlant plant;
  const std::string frozen = R"([
      {"processSchedule": {"operationId": "WO-1-CUT-X", "occupyTime":
          [{"timeBegin": "2026-01-06 09:00:00", "timeEnd": "2026-01-06 10:00:00"}]}},
      {"processSchedule": {"operationId": "WO-1-CUT-Y", "occupyTime":
          [{"timeBegin": "2026-01-06 13:00:00", "timeEnd": "2026-01-06 13:24:00"}]}}])";
  plant.resources = {resource("SAW", calendar({{"08:00:00", "17:00:00"}}), frozen)};
  const std::string saw = "[" + perUnit("SAW", "00:12:00") + "]";
  plant.operations = {operation("WO-1-CUT", 10, saw), operation("WO-1-CUT-X", 5, saw, R"("parentId": "WO-1-CUT")"),
                      operation("WO-1-CUT-Y", 2, saw, R"("parentId": "WO-1-CUT")")};
  plant.backlog = {"WO-1-CUT"};
  plant.orders = {"WO-1"};
  plant.beforeSolver = {R"({"planCancellationModule": {}})"};
  plant.cancelled = R"(["WO-1-CUT-X"])";
  const scenario::RunOutcome outcome = run("run", plant, {}, "");
  ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
  const Json::Value result = resultOf("run");
  EXPECT_EQ(testsupport::parseJson(R"(["WO-1-CUT-X"])"), result["cancelledOperations"]);
  EXPECT_EQ(10, plancheck::outcomeOf(result, "WO-1-CUT").units);
  EXPECT_EQ((std::vector<std::string>{"SAW 01-06 13:00:00~13:24:00 x2", "SAW 01-05 08:00:00~09:36:00 x8"}),
            placementsOf(result, "WO-1-CUT"));
  EXPECT_EQ(std::vector<std::string>(), check("run"));
}

// A (6 units) may run on R2 (30 minutes for up to 2 units) or on R1 (4
// minutes a unit): the solver plans A_0 (2 units) on R2 08:00-08:30 and
// A_1 (4 units) on R1 08:00-08:16. The floor reports A_0 done and A_1
// running with 2 units at 08:08. Both reports are facts whatever order the
// resource file lists the resources in, and the rest of A_1 stays on R1.
TEST_F(FeedbackRun, SeveralReportsOnOneOperationAreTakenInAnyResourceOrder) {
  const std::string reports = R"([
      {"operationId": "WO-1-A_0", "resourceId": "R2", "status": "finished",
       "processBeginTime": "2026-01-05 08:00:00", "processEndTime": "2026-01-05 08:30:00", "quantity": 2},
      {"operationId": "WO-1-A_1", "resourceId": "R1", "status": "processing",
       "processBeginTime": "2026-01-05 08:00:00", "currentTime": "2026-01-05 08:08:00", "quantity": 2}])";
  const std::string days = calendar({{"08:00:00", "16:00:00"}});
  const std::string r1 = resource("R1", days);
  const std::string r2 = resource("R2", days);
  const struct {
    const char* name;
    std::vector<std::string> resources;
  } rows[] = {{"R1 listed first", {r1, r2}}, {"R2 listed first", {r2, r1}}};
  int index = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SmallPlant plant;
    plant.resources = row.resources;
    plant.operations = {operation(
        "WO-1-A", 6,
        R"([{"resourceId": "R2", "processDuration": {"fixedDur": "00:30:00"}, "maxMadeBatch": 2}, )" +
            perUnit("R1", "00:04:00") + "]")};
    plant.backlog = {"WO-1-A"};
    plant.orders = {"WO-1"};
    const std::string base = "base" + std::to_string(index);
    const std::string dir = "fed" + std::to_string(index++);
    ASSERT_EQ("{\"status\":1}", run(base, plant, {}, "").status);
    ASSERT_EQ((std::vector<std::string>{"R2 01-05 08:00:00~08:30:00 x2", "R1 01-05 08:00:00~08:16:00 x4"}),
              placementsOf(resultOf(base), "WO-1-A"));
    const scenario::RunOutcome outcome = run(dir, plant, {R"({"feedbackModule": {}})"}, reports);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    std::vector<std::string> placed = placementsOf(resultOf(dir), "WO-1-A");
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ((std::vector<std::string>{"R1 01-05 08:00:00~08:08:00 x2", "R1 01-05 08:08:00~08:16:00 x2",
                                        "R2 01-05 08:00:00~08:30:00 x2"}),
              placed);
    EXPECT_EQ(std::vector<std::string>(), check(dir));
  }
}

// Generated plants whose solver4Rule plan splits operations over several
// resources, reported back as the plan stands: a report on one piece of a
// split operation is taken, and the pieces it does not cover stay placed.
// In plant 23, planned backwards, WO-1-S0 is reported finished at 12:50
// while WO-1-S1, which may not end before it ("SSEE"), is reported running
// since 12:00 at 12:30: both reports are facts and both are placed. In
// plant 60, planned backwards, a report cuts a piece of WO-4-S0: the pieces
// of WO-4-S1 stay bound to the shares of WO-4-S0 they were planned after.
TEST_F(FeedbackRun, AReportOnOnePieceOfASplitOperationKeepsTheOtherPieces) {
  const std::pair<unsigned, const char*> cases[] = {
      {12, "Positive"}, {4, "Reverse"}, {23, "Reverse"}, {60, "Reverse"}};
  for (const auto& one : cases) {
    const std::string name = "seed" + std::to_string(one.first) + "-" + one.second;
    SCOPED_TRACE(name);
    const std::string source = name + "-plant";
    // The plants drawn before the records' further keys.
    plancheck::PlantOptions options;
    options.resourceKeys = false;
    options.operationKeys = false;
    plancheck::generatePlant(one.first, source, options);
    Json::Value steps(Json::arrayValue);
    steps.append(testsupport::parseJson(R"({"solver4Rule": {}})"));
    scenario::stageChain(source, name + "-base", one.second, steps);
    const scenario::RunOutcome base = scenario::runScheduler(name + "-base");
    ASSERT_EQ("{\"status\":1}", base.status) << base.errorLog;
    plancheck::PlanInput input = plancheck::readPlanInput(name + "-base/input");
    const Json::Value before = plancheck::readJsonFile(name + "-base/output/result.json");
    input.feedback = plancheck::feedbackFromPlan(before, input);
    steps.append(testsupport::parseJson(R"({"feedbackModule": {}})"));
    scenario::stageChain(source, name, one.second, steps);
    scenario::writeJson(name + "/input/feedback.json", input.feedback);
    const scenario::RunOutcome outcome = scenario::runScheduler(name);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    const Json::Value after = plancheck::readJsonFile(name + "/output/result.json");
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(after, input));
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkKeptPlacements(before, after, input));
  }
}

// Generated plants with frozen pieces, reported back as their solver4Rule
// plan stands and with no report at all, re-planned with "solver4Rule" as
// the module's solver: the plan passes the checker and keeps every placed
// unit, as with the module's own solver. Solvers that plan afresh, or a
// rule solver whose helper splits, are refused while conf.json is read.
TEST_F(FeedbackRun, EverySolverSettingReplansAsTheDefaultDoesOrIsRefusedAtBinding) {
  for (const unsigned seed : {2u, 9u, 11u}) {
    for (const bool reports : {false, true}) {
      const std::string name = "seed" + std::to_string(seed) + (reports ? "-reported" : "-unreported");
      SCOPED_TRACE(name);
      const std::string source = name + "-plant";
      plancheck::generatePlant(seed, source, plancheck::keptSeedOptions());
      Json::Value steps(Json::arrayValue);
      steps.append(testsupport::parseJson(R"({"solver4Rule": {}})"));
      scenario::stageChain(source, name + "-base", "Positive", steps);
      const scenario::RunOutcome base = scenario::runScheduler(name + "-base");
      ASSERT_EQ("{\"status\":1}", base.status) << base.errorLog;
      plancheck::PlanInput input = plancheck::readPlanInput(name + "-base/input");
      const Json::Value before = plancheck::readJsonFile(name + "-base/output/result.json");
      input.feedback = reports ? plancheck::feedbackFromPlan(before, input) : Json::Value(Json::arrayValue);
      steps.append(testsupport::parseJson(R"({"feedbackModule": {"solver": {"solver4Rule": {}}}})"));
      scenario::stageChain(source, name, "Positive", steps);
      scenario::writeJson(name + "/input/feedback.json", input.feedback);
      const scenario::RunOutcome outcome = scenario::runScheduler(name);
      ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.exitCode << outcome.errorLog;
      const Json::Value after = plancheck::readJsonFile(name + "/output/result.json");
      EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(after, input));
      EXPECT_EQ(std::vector<std::string>(), plancheck::checkKeptPlacements(before, after, input));
    }
  }
  const struct {
    const char* solver;
    const char* refusal;
  } refused[] = {
      {R"({"greedySolver": {"solutionCount": 4, "iteratorCount": 2}})", "[greedySolver] plans operations afresh"},
      {R"({"resourceLedSchedulingSolver": {}})", "[resourceLedSchedulingSolver] plans operations afresh"},
      {R"({"reverseModule": {}})", "[reverseModule] plans operations afresh"},
      {R"({"solver4Rule": {"assignHelper": {"withSplit": {}}}})", "[solver4Rule] places with a helper that splits"},
  };
  plancheck::generatePlant(2, "refused-plant");
  for (const auto& row : refused) {
    SCOPED_TRACE(row.solver);
    Json::Value steps(Json::arrayValue);
    steps.append(testsupport::parseJson(R"({"solver4Rule": {}})"));
    steps.append(testsupport::parseJson(std::string(R"({"feedbackModule": {"solver": )") + row.solver + "}}"));
    scenario::stageChain("refused-plant", "refused", "Positive", steps);
    scenario::writeJson("refused/input/feedback.json", Json::Value(Json::arrayValue));
    const scenario::RunOutcome outcome = scenario::runScheduler("refused");
    EXPECT_EQ("{\"status\":-1}", outcome.status);
    EXPECT_TRUE(scenario::hasErrorLine(outcome.errorLog, {"conf.json.modules.4.solver", row.refusal}))
        << outcome.errorLog;
    EXPECT_FALSE(boost::filesystem::exists("refused/output/result.json"));
  }
}

// A generated plant of about a thousand operations (frozen pieces, breaks,
// a tight horizon among its shapes), the shop floor reporting on 15 % of
// the pieces its solver4Rule plan cut, half finished and half running,
// several pieces of one operation on different resources among them: the
// module takes every report and the plan passes the checker with them.
TEST_F(FeedbackRun, ReportsOnFifteenPercentOfALargePlantsPiecesAreAllTaken) {
  for (const char* direction : {"Positive", "Reverse"}) {
    SCOPED_TRACE(direction);
    const std::string name = std::string("large-") + direction;
    plancheck::PlantOptions options;
    options.operations = 1000;
    // The plant drawn before the demand and changeover shapes and the
    // resource side's further shapes and the records' further keys.
    options.demandShapes = false;
    options.resourceShapes = false;
    options.recordKeys = false;
    plancheck::generatePlant(3, name + "-plant", options);
    Json::Value steps(Json::arrayValue);
    steps.append(testsupport::parseJson(R"({"solver4Rule": {}})"));
    scenario::stageChain(name + "-plant", name + "-base", direction, steps);
    const scenario::RunOutcome base = scenario::runScheduler(name + "-base");
    ASSERT_EQ("{\"status\":1}", base.status) << base.errorLog;
    plancheck::PlanInput input = plancheck::readPlanInput(name + "-base/input");
    const Json::Value before = plancheck::readJsonFile(name + "-base/output/result.json");
    input.feedback = plancheck::sampledFeedbackFromPlan(before, input, 15);
    std::set<std::string> severalReported;
    std::map<std::string, int> reportsOf;
    for (const Json::Value& report : input.feedback) {
      if (++reportsOf[report["operationId"].asString()] > 1) severalReported.insert(report["operationId"].asString());
    }
    EXPECT_LE(50u, input.feedback.size());
    EXPECT_FALSE(severalReported.empty()) << "no operation is reported in several pieces";
    steps.append(testsupport::parseJson(R"({"feedbackModule": {}})"));
    scenario::stageChain(name + "-plant", name, direction, steps);
    scenario::writeJson(name + "/input/feedback.json", input.feedback);
    const scenario::RunOutcome outcome = scenario::runScheduler(name);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(plancheck::readJsonFile(name + "/output/result.json"), input));
  }
}

}  // namespace feedback_run
