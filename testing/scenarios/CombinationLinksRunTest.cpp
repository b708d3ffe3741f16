// Runs of the built scheduler on combination plants whose operations keep
// their links: a combination run, read before the solve or found in a first
// plan, in both directions, keeps each operation's gap to its routing
// neighbours (its own minimum gap, or that of its material lines), its
// transport and its release, as the operation alone would, by its record on
// the resource the run takes; a partner that
// "combinationSchedule" places beside a piece keeps its predecessors, its
// tools and its frozen work.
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

// One text of a scenario file replaced for a case of a table.
struct Edit {
  const char* file;
  const char* from;
  const char* to;
};

void applyEdits(const std::string& dir, const std::vector<Edit>& edits) {
  for (const Edit& edit : edits) replaceInFile(dir + "/" + edit.file, edit.from, edit.to);
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The run's direction, and the combinations read before the solve by
// "preProcess4CombinationProduction" in place of being found after it.
void stageConf(const std::string& dir, const char* direction, bool beforeTheSolve) {
  replaceInFile(dir + "/conf.json", R"("scheduleDirection": "Positive")",
                std::string(R"("scheduleDirection": ")") + direction + "\"");
  if (!beforeTheSolve) return;
  replaceInFile(dir + "/conf.json", R"({"groupScheduleDetectiveModule": {"maxGroupDur": "02:00:00"}},)", "");
  replaceInFile(dir + "/conf.json", R"({"solver4Rule": {}},)",
                R"({"preProcess4CombinationProduction": {"combinationOperationsFileName": "groupOperations.json"}},)"
                R"( {"solver4Rule": {}},)");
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
    stageConf(dir, row.direction, row.beforeTheSolve);
    const scenario::RunOutcome outcome = scenario::runScheduler(dir);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));
    EXPECT_TRUE(plancheck::outcomeOf(result, "WO-1-TEMPER").hasPieces);
  }
}

// Two work orders, each HEAT (furnace, 2 h) -> CUT (saw, 1 h), with `lines`
// after each HEAT's output and each CUT's input material line (SUB-n) or,
// when null, without material lines; one combination makes both HEATs (3 h
// on the furnace) or both CUTs (90 min on the saw).
void stageHeatThenCut(const std::string& dir, const char* outputLine, const char* inputLine, bool heats) {
  scenario::stageRun(std::string(APS_SCENARIO_DIR) + "/combination-production", dir);
  std::string text = "[";
  for (const char* n : {"1", "2"}) {
    const std::string order = std::string("WO-") + n;
    const std::string product = std::string("SUB-") + n;
    const auto line = [&product](const char* key, const char* rest) {
      return rest ? std::string(R"(, ")") + key + R"(": [{"productId": ")" + product + "\"" + rest + "}]" : "";
    };
    if (text.size() > 1) text += ",";
    text += R"({"operationId": ")" + order + R"(-HEAT", "operationCode": "heat", "workOrderId": ")" + order +
            R"(", "planUnitId": ")" + order + R"(-U1", "quantity": 100, "nextOperationId": ")" + order + R"(-CUT")" +
            line("operationOutputMaterial", outputLine) + R"(,
   "operationOnResource": [{"resourceId": "FURNACE", "processDuration": {"fixedDur": "02:00:00"}}]},
  {"operationId": ")" + order + R"(-CUT", "operationCode": "cut", "workOrderId": ")" + order +
            R"(", "planUnitId": ")" + order + R"(-U1", "quantity": 100, "prevOperationId": ")" + order + R"(-HEAT")" +
            line("operationInputMaterial", inputLine) + R"(,
   "operationOnResource": [{"resourceId": "SAW", "processDuration": {"fixedDur": "01:00:00"}}]})";
  }
  writeFile(dir + "/input/operation.json", text + "]");
  writeFile(dir + "/input/operationsNeedSchedule.json", R"(["WO-1-HEAT", "WO-1-CUT", "WO-2-HEAT", "WO-2-CUT"])");
  writeFile(dir + "/input/workorder.json", R"([
  {"id": "WO-1", "productId": "SPRING", "quantity": 100, "dueDate": "2026-01-06 16:00:00", "planUnits": [{"planUnitId": "WO-1-U1"}]},
  {"id": "WO-2", "productId": "SPRING", "quantity": 100, "dueDate": "2026-01-06 16:00:00", "planUnits": [{"planUnitId": "WO-2-U1"}]}])");
  writeFile(dir + "/input/groupOperations.json",
            heats ? R"([{"operationId": "K-HEAT", "operationCode": "heat", "quantity": 200, "operations": ["WO-1-HEAT", "WO-2-HEAT"],
  "operationOnResource": [{"resourceId": "FURNACE", "processDuration": {"fixedDur": "03:00:00"}}]}])"
                  : R"([{"operationId": "K-CUT", "operationCode": "cut", "quantity": 200, "operations": ["WO-1-CUT", "WO-2-CUT"],
  "operationOnResource": [{"resourceId": "SAW", "processDuration": {"fixedDur": "01:30:00"}}]}])");
}

// A plan that passes the check and places every operation of the two work
// orders.
void expectEveryOperationPlacedSoundly(const std::string& dir) {
  const scenario::RunOutcome outcome = scenario::runScheduler(dir);
  ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
  const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
  EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));
  for (const char* id : {"WO-1-HEAT", "WO-1-CUT", "WO-2-HEAT", "WO-2-CUT"}) {
    EXPECT_TRUE(plancheck::outcomeOf(result, id).hasPieces) << id;
  }
}

// The link's gap of 2 h on the material lines only: HEAT makes SUB-n, CUT
// takes it after the gap (the part must cool). Read before the solve or
// found in a first plan, in both directions, the combination's operations'
// neighbours keep the gap to it.
TEST_F(CombinationLinks, ARunKeepsItsOperationsMaterialGaps) {
  struct Row {
    const char* name;
    const char* direction;
    bool beforeTheSolve;  // read by "preProcess4CombinationProduction", else found after it
    bool heats;           // the combination makes the HEATs, else the CUTs
    bool gapOnOutput;     // the gap on HEAT's output line, else on CUT's input line
  };
  const Row rows[] = {
      {"HEATs read before the solve", "Positive", true, true, false},
      {"HEATs read before a backward solve", "Reverse", true, true, true},
      {"HEATs found in the plan", "Positive", false, true, false},
      {"CUTs read before the solve", "Positive", true, false, true},
      {"CUTs read before a backward solve", "Reverse", true, false, false},
  };
  const char* const gap = R"(, "minTimeConstraint": "02:00:00")";
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string dir = "material" + std::to_string(index++);
    stageHeatThenCut(dir, row.gapOnOutput ? gap : "", row.gapOnOutput ? "" : gap, row.heats);
    stageConf(dir, row.direction, row.beforeTheSolve);
    expectEveryOperationPlacedSoundly(dir);
  }
}

// Without material lines; WO-2 makes COIL, whose parts travel 3 h from the
// furnace to the saw, and is released at 2026-01-05 12:00. The combination
// making both HEATs, read before the solve, begins no earlier than that
// release, and each CUT waits the transport its own product takes after it,
// in both directions.
TEST_F(CombinationLinks, ARunKeepsItsOperationsTransportAndRelease) {
  int index = 0;
  for (const char* direction : {"Positive", "Reverse"}) {
    SCOPED_TRACE(direction);
    const std::string dir = "transport" + std::to_string(index++);
    stageHeatThenCut(dir, nullptr, nullptr, true);
    replaceInFile(dir + "/input/workorder.json", R"("id": "WO-2", "productId": "SPRING",)",
                  R"("id": "WO-2", "productId": "COIL", "earliestBeginTime": "2026-01-05 12:00:00",)");
    replaceInFile(dir + "/input/product.json", R"({"productId": "PANE",)", R"({"productId": "COIL", "type": "FinishedProduct"},
  {"productId": "PANE",)");
    writeFile(dir + "/input/transportationDuration.json",
              R"([{"prevResourceId": "FURNACE", "nextResourceId": "SAW", "productId": "COIL", "dur": "03:00:00"}])");
    stageConf(dir, direction, true);
    expectEveryOperationPlacedSoundly(dir);
  }
}

// The combination makes both CUTs, read before the solve; the links are the
// CUTs' own, as their records on the saw, where the run is placed, say (the
// gap of 3 h after the HEAT that ends first reaches past the other's end): a
// record's "minTimeConstraint" or "connType" there replaces the
// operation's, the run's own record on the saw waits no less than they
// do, and the run rounds its begin down to the day only where every CUT
// asks for it too.
TEST_F(CombinationLinks, ARunWaitsAsItsOperationsRecordsOnItsResourceSay) {
  struct Row {
    const char* name;
    const char* direction;
    std::vector<Edit> edits;
  };
  const char* const cutOnSaw = R"({"resourceId": "SAW", "processDuration": {"fixedDur": "01:00:00"}})";
  const char* const cutOnSawAfterTheEnd =
      R"({"resourceId": "SAW", "connType": "ES", "processDuration": {"fixedDur": "01:00:00"}})";
  const char* const runOnSaw = R"({"resourceId": "SAW", "processDuration": {"fixedDur": "01:30:00"}})";
  const Row rows[] = {
      {"a run that rounds its begin, its operations not",
       "Positive",
       {{"input/groupOperations.json", R"("quantity": 200,)", R"("quantity": 200, "roundEarliestBegin": true,)"}}},
      {"an operation's gap on the saw",
       "Positive",
       {{"input/operation.json", cutOnSaw,
         R"({"resourceId": "SAW", "minTimeConstraint": "03:00:00", "processDuration": {"fixedDur": "01:00:00"}})"}}},
      {"an operation's gap on the saw, backward",
       "Reverse",
       {{"input/operation.json", cutOnSaw,
         R"({"resourceId": "SAW", "minTimeConstraint": "03:00:00", "processDuration": {"fixedDur": "01:00:00"}})"}}},
      {"the operations' link type on the saw",
       "Positive",
       {{"input/operation.json", R"("operationId": "WO-1-CUT",)", R"("operationId": "WO-1-CUT", "connType": "SSEE",)"},
        {"input/operation.json", R"("operationId": "WO-2-CUT",)", R"("operationId": "WO-2-CUT", "connType": "SSEE",)"},
        {"input/operation.json", cutOnSaw, cutOnSawAfterTheEnd},
        {"input/operation.json", cutOnSaw, cutOnSawAfterTheEnd}}},
      {"the run's shorter gap on the saw",
       "Positive",
       {{"input/operation.json", R"("operationId": "WO-1-CUT",)",
         R"("operationId": "WO-1-CUT", "minTimeConstraint": "03:00:00",)"},
        {"input/groupOperations.json", runOnSaw,
         R"({"resourceId": "SAW", "minTimeConstraint": "00:00:00", "processDuration": {"fixedDur": "01:30:00"}})"}}},
      {"the run's shorter gap on the saw, backward",
       "Reverse",
       {{"input/operation.json", R"("operationId": "WO-1-CUT",)",
         R"("operationId": "WO-1-CUT", "minTimeConstraint": "03:00:00",)"},
        {"input/groupOperations.json", runOnSaw,
         R"({"resourceId": "SAW", "minTimeConstraint": "00:00:00", "processDuration": {"fixedDur": "01:30:00"}})"}}},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string dir = "onResource" + std::to_string(index++);
    stageHeatThenCut(dir, nullptr, nullptr, false);
    applyEdits(dir, row.edits);
    stageConf(dir, row.direction, true);
    expectEveryOperationPlacedSoundly(dir);
  }
}

// "combinationSchedule" pairs WO-1-A, placed on R1, with a partner on the
// tagged resources R1 and R2 of line L1 (folder combination-schedule-beside).
// The partner waits for its routing predecessor (else WO-1-A goes without
// it), keeps the tool it needs, and, when it can only start later and is
// taken off again, leaves its frozen piece where it stands.
TEST_F(CombinationLinks, APartnerPlacedBesideAPieceKeepsItsLinksToolsAndFrozenWork) {
  struct Row {
    const char* name;
    std::vector<Edit> edits;
    const char* placed;  // an operation the plan places
  };
  const char* const toolResource =
      R"(, {"resourceId": "TL1", "resourceCode": "TL1", "subTaskTypes": ["processSchedule"], "line": "L1", "fixedSchedules": [],
   "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"}]}
], "multipleResources")";
  const Row rows[] = {
      {"a partner after its predecessor",
       {{"conf.json", R"([["WO-1-A", "WO-2-B"]])", R"([["WO-1-A", "WO-2-C"]])"}},
       "WO-2-B"},
      {"a partner with a tool",
       {{"input/operation.json", R"({"resourceId": "R2", "processDuration": {"fixedDur": "01:00:00"}}])",
         R"({"resourceId": "R2", "processDuration": {"fixedDur": "01:00:00"}},
   {"resourceId": "TL1", "resourceType": "toolResource", "processDuration": {"fixedDur": "01:00:00"}}])"},
        {"input/resource.json", R"(
], "multipleResources")", toolResource}},
       "WO-2-B"},
      {"a partner with a frozen piece",
       {{"input/operation.json", R"({"operationId": "WO-2-B", "operationCode": "B", "workOrderId": "WO-2", "planUnitId": "WO-2-U1", "quantity": 1,)",
         R"({"operationId": "WO-2-B-F", "operationCode": "B", "workOrderId": "WO-2", "planUnitId": "WO-2-U1", "quantity": 1,
   "parentId": "WO-2-B", "operationOnResource": [{"resourceId": "R2", "processDuration": {"fixedDur": "01:00:00"}}]},
  {"operationId": "WO-2-B", "operationCode": "B", "workOrderId": "WO-2", "planUnitId": "WO-2-U1", "quantity": 2,)"},
        {"input/resource.json", R"("fixedSchedules": []}
], "multipleResources")",
         R"("fixedSchedules": [{"processSchedule": {"operationId": "WO-2-B-F",
     "occupyTime": [{"timeBegin": "2026-01-05 08:30:00", "timeEnd": "2026-01-05 09:30:00"}]}}]}
], "multipleResources")"}},
       "WO-2-B"},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string dir = "beside" + std::to_string(index++);
    scenario::stageRun(std::string(APS_SCENARIO_DIR) + "/combination-schedule-beside", dir, {"torVen"});
    applyEdits(dir, row.edits);
    const scenario::RunOutcome outcome = scenario::runScheduler(dir);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result, plancheck::readPlanInput(dir + "/input")));
    EXPECT_TRUE(plancheck::outcomeOf(result, row.placed).hasPieces) << row.placed;
  }
}

}  // namespace combination_links
