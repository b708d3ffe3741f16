// The whole-plan checker on the resource side: tools booked as their groups
// say, resources that are not available, and sums of units on a parallel
// resource, each broken on purpose in a small hand-written plan.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "PlanChecker.h"
#include "PlanCheckerResources.h"
#include "testsupport/Json.h"

namespace {

using testsupport::parseJson;

// SAW a single main resource; T1 and T2 tools by their records, T3 a tool by
// A's candidate only; OFF not available; PAR parallel, at most 15 units at a
// time. A (10 units) needs one of T1 and T2 (group "G"), and T3 where its
// candidate on SAW has T3's "matchCode" (M1); F is A's
// frozen part on SAW, which stands without its tool.
plancheck::PlanInput toolPlant(const std::string& overlap, const std::string& sawCode) {
  plancheck::PlanInput input;
  const std::string day = R"("availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"}])";
  input.resources = parseJson(R"({"singleResources": [
      {"resourceId": "SAW", )" + day + R"(, "fixedSchedules": [{"processSchedule": {"operationId": "F",
        "occupyTime": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 09:00:00"}]}}]},
      {"resourceId": "T1", "resourceType": "toolResource", )" + day + R"(},
      {"resourceId": "T2", "resourceType": "toolResource", )" + day + R"(},
      {"resourceId": "T3", )" + day + R"(},
      {"resourceId": "OFF", "available": false, )" + day + R"(}],
    "multipleResources": [{"resourceId": "PAR", "maxBatchSize": 15, "overlapType": ")" + overlap + R"(", )" + day +
                              R"(}]})");
  input.operations = parseJson(R"([
    {"operationId": "A", "workOrderId": "W1", "quantity": 10, "operationOnResource": [{"resourceId": "SAW")" +
                              (sawCode.empty() ? "" : R"(, "matchCode": ")" + sawCode + "\"") + R"(},
      {"resourceId": "T1", "altToolCode": "G"}, {"resourceId": "T2", "altToolCode": "G"},
      {"resourceId": "T3", "resourceType": "toolResource", "matchCode": "M1"}, {"resourceId": "OFF"}]},
    {"operationId": "F", "parentId": "A", "workOrderId": "W1", "quantity": 4,
     "operationOnResource": [{"resourceId": "SAW"}, {"resourceId": "T3", "resourceType": "toolResource"}]},
    {"operationId": "G1", "workOrderId": "W1", "quantity": 10, "operationOnResource": [{"resourceId": "PAR"}]},
    {"operationId": "G2", "workOrderId": "W1", "quantity": 10, "operationOnResource": [{"resourceId": "PAR"}]}])");
  input.workOrders = parseJson(R"([{"id": "W1", "productId": "P1"}])");
  return input;
}

Json::Value recordOn(const std::string& id, const std::vector<std::string>& resources, const std::string& begin,
                     const std::string& end, double quantity) {
  Json::Value out;
  out["operationId"] = id;
  out["quantity"] = quantity;
  out["failedReason"] = Json::Value(Json::arrayValue);
  Json::Value piece;
  piece["type"] = "processSchedule";
  for (const std::string& resource : resources) piece["resourceIds"].append(resource);
  piece["occupyTime"][0]["timeBegin"] = "2026-01-05 " + begin;
  piece["occupyTime"][0]["timeEnd"] = "2026-01-05 " + end;
  out["schedules"].append(piece);
  return out;
}

Json::Value planOf(const std::vector<Json::Value>& records) {
  Json::Value plan;
  plan["operations"][0]["workOrderId"] = "W1";
  plan["operations"][0]["planUnits"][0]["planUnitId"] = "U";
  for (const Json::Value& record : records) plan["operations"][0]["planUnits"][0]["operations"].append(record);
  return plan;
}

TEST(PlanCheckerResources, ToolsUnavailableResourcesAndUnitSumsHoldTheirRules) {
  const std::string window = "A processSchedule [2026-01-05 09:00:00, 2026-01-05 10:00:00)";
  struct Case {
    const char* name;
    std::vector<std::string> resourcesOfA;
    std::vector<std::string> resourcesOfF;
    const char* overlap;
    std::vector<std::string> violations;
    const char* sawCode = "M1";
    bool t3Disabled = false;  // A's candidate on T3 switched off
  };
  const std::vector<Case> cases = {
      {"A books T3 and one of the group", {"SAW", "T1", "T3"}, {"SAW"}, "TASK_NUM_LIMIT", {}},
      {"the other member of the group", {"SAW", "T2", "T3"}, {"SAW"}, "TASK_NUM_LIMIT", {}},
      {"no member of the group", {"SAW", "T3"}, {"SAW"}, "TASK_NUM_LIMIT",
       {window + " books 0 tools of group G, one is due"}},
      {"both members of the group", {"SAW", "T1", "T2", "T3"}, {"SAW"}, "TASK_NUM_LIMIT",
       {window + " books 2 tools of group G, one is due"}},
      {"T3 missing, its role on the candidate", {"SAW", "T1"}, {"SAW"}, "TASK_NUM_LIMIT",
       {window + " does not book its tool T3"}},
      {"T3 left out, SAW of another code", {"SAW", "T1"}, {"SAW"}, "TASK_NUM_LIMIT", {}, "M2"},
      {"T3 left out, SAW without a code", {"SAW", "T1"}, {"SAW"}, "TASK_NUM_LIMIT", {}, ""},
      {"T3 left out, its candidate switched off", {"SAW", "T1"}, {"SAW"}, "TASK_NUM_LIMIT", {}, "M1", true},
      {"on the resource that is not available", {"OFF", "T1", "T3"}, {"SAW"}, "TASK_NUM_LIMIT",
       {"resource OFF is not available, yet " + window + " stands on it"}},
      {"20 units at once where 15 are the sum", {"SAW", "T1", "T3"}, {"SAW"}, "SUM_LIMIT",
       {"resource PAR: 20.000000 units at 2026-01-05 11:00:00, at most 15.000000 (SUM_LIMIT)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plancheck::PlanInput input = toolPlant(c.overlap, c.sawCode);
    for (Json::Value& candidate : input.operations[0]["operationOnResource"]) {
      if (c.t3Disabled && candidate["resourceId"] == "T3") candidate["disable"] = true;
    }
    const Json::Value plan = planOf({recordOn("F", c.resourcesOfF, "08:00:00", "09:00:00", 4),
                                     recordOn("A", c.resourcesOfA, "09:00:00", "10:00:00", 10),
                                     recordOn("G1", {"PAR"}, "10:00:00", "12:00:00", 10),
                                     recordOn("G2", {"PAR"}, "11:00:00", "13:00:00", 10)});
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, input));
  }
}

// PAR holds at most 15 units at a time. P-1, a piece of P with a candidate
// record of its own, makes 10 units on PAR from 10:00 to 12:00; G makes its
// quantity there from a given time for two hours. The units of a batch come
// from P's candidate on PAR (pieces share their parent's candidates), its
// rule for process pieces, whole units counted.
TEST(PlanCheckerResources, SumLimitCountsTheUnitsThePlannerCounts) {
  struct Case {
    const char* name;
    const char* candidateOfP;  // P's candidate on PAR
    double quantityOfG;
    const char* gBegins;
    std::vector<std::string> violations;
    bool frozenP1 = false;  // P-1 fixed on PAR
  };
  const std::string over = "resource PAR: ";
  const std::vector<Case> cases = {
      {"one unit a batch", R"({"resourceId": "PAR"})", 5, "11:00:00", {}},
      {"a size outside the process rule counts nothing",
       R"({"resourceId": "PAR", "unitBatchSize": 2, "setupDuration": {"unitBatchSize": 2}})", 5, "11:00:00", {}},
      {"the process rule's size", R"({"resourceId": "PAR", "processDuration": {"unitBatchSize": 2}})", 5, "11:00:00",
       {over + "20.000000 units at 2026-01-05 10:00:00, at most 15.000000 (SUM_LIMIT)"}},
      {"a size for the placement's resource wins",
       R"({"resourceId": "PAR", "processDuration": {"unitBatchSize": 2, "unitBatchSizeWithResource": {"PAR": 1}}})",
       5, "11:00:00", {}},
      {"a share of a unit counts whole", R"({"resourceId": "PAR"})", 5.5, "11:00:00",
       {over + "16.000000 units at 2026-01-05 11:00:00, at most 15.000000 (SUM_LIMIT)"}},
      {"frozen work over the sum stands alone", R"({"resourceId": "PAR", "processDuration": {"unitBatchSize": 2}})",
       5, "12:00:00", {}, true},
      {"planned work joins frozen work over the sum",
       R"({"resourceId": "PAR", "processDuration": {"unitBatchSize": 2}})", 5, "11:30:00",
       {over + "25.000000 units at 2026-01-05 11:30:00, at most 15.000000 (SUM_LIMIT)"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plancheck::PlanInput input;
    const std::string fixed = c.frozenP1 ? R"({"processSchedule": {"operationId": "P-1",
        "occupyTime": [{"timeBegin": "2026-01-05 10:00:00", "timeEnd": "2026-01-05 12:00:00"}]}})"
                                         : "";
    input.resources = parseJson(R"({"multipleResources": [{"resourceId": "PAR", "maxBatchSize": 15,
        "overlapType": "SUM_LIMIT", "fixedSchedules": [)" + fixed + R"(],
        "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"}]}]})");
    input.operations = parseJson(R"([
        {"operationId": "P", "workOrderId": "W1", "quantity": 20, "operationOnResource": [)" +
                                 std::string(c.candidateOfP) + R"(]},
        {"operationId": "P-1", "parentId": "P", "workOrderId": "W1", "quantity": 10,
         "operationOnResource": [{"resourceId": "PAR", "processDuration": {"unitBatchSize": 3}}]},
        {"operationId": "G", "workOrderId": "W1", "quantity": 6, "operationOnResource": [{"resourceId": "PAR"}]}])");
    Json::Value piece = recordOn("P-1", {"PAR"}, "10:00:00", "12:00:00", 10);
    piece["parentId"] = "P";
    const int gEnds = std::stoi(c.gBegins) + 2;
    const Json::Value plan =
        planOf({piece, recordOn("G", {"PAR"}, c.gBegins, std::to_string(gEnds) + std::string(c.gBegins).substr(2),
                                c.quantityOfG)});
    EXPECT_EQ(c.violations, plancheck::checkResourceBookings(plan, input));
  }
}

// K, a combination of 15 units, makes A (10 units) and B (5 units) on PAR
// from 10:00 to 12:00: its piece is written under A with 10 units and
// under B with 5, the same schedules. It is placed with K's own record, so
// K's candidate on PAR gives the unit size of its 15 units, counted once,
// and names the tools the piece books; A's and B's candidates say nothing
// of it. PAR holds at most 15 units; T is a tool.
TEST(PlanCheckerResources, ACombinationsPieceCountsAndBooksByTheCombinationsRecord) {
  struct Case {
    const char* name;
    const char* candidatesOfK;
    const char* candidateOfMembers;  // A's and B's on PAR
    std::vector<std::string> resources;
    std::vector<std::string> violations;
  };
  const std::string window = " processSchedule [2026-01-05 10:00:00, 2026-01-05 12:00:00) ";
  const std::vector<Case> cases = {
      {"the run's unit size, not its operations'", R"({"resourceId": "PAR"})",
       R"({"resourceId": "PAR", "processDuration": {"unitBatchSize": 3}})", {"PAR"}, {}},
      {"the run's larger unit size", R"({"resourceId": "PAR", "processDuration": {"unitBatchSize": 2}})",
       R"({"resourceId": "PAR"})", {"PAR"},
       {"resource PAR: 30.000000 units at 2026-01-05 10:00:00, at most 15.000000 (SUM_LIMIT)"}},
      {"the run's tool", R"({"resourceId": "PAR"}, {"resourceId": "T", "resourceType": "toolResource"})",
       R"({"resourceId": "PAR"})", {"PAR"},
       {"A" + window + "does not book its tool T", "B" + window + "does not book its tool T"}},
      {"its operations' tools are not the run's", R"({"resourceId": "PAR"})",
       R"({"resourceId": "PAR"}, {"resourceId": "T", "resourceType": "toolResource"})", {"PAR"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plancheck::PlanInput input;
    input.resources = parseJson(R"({"multipleResources": [{"resourceId": "PAR", "maxBatchSize": 15,
        "overlapType": "SUM_LIMIT", "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"}]}],
      "singleResources": [{"resourceId": "T", "resourceType": "toolResource",
        "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"}]}]})");
    input.operations = parseJson(R"([
        {"operationId": "A", "workOrderId": "W1", "quantity": 10, "operationOnResource": [)" +
                                 std::string(c.candidateOfMembers) + R"(]},
        {"operationId": "B", "workOrderId": "W1", "quantity": 5, "operationOnResource": [)" +
                                 std::string(c.candidateOfMembers) + R"(]}])");
    input.combinations = parseJson(R"([{"operationId": "K", "quantity": 15, "operations": ["A", "B"],
        "operationOnResource": [)" + std::string(c.candidatesOfK) + R"(]}])");
    std::vector<Json::Value> records;
    for (const auto& [member, units] : {std::pair<const char*, double>{"A", 10}, {"B", 5}}) {
      Json::Value piece = recordOn(member, c.resources, "10:00:00", "12:00:00", units);
      piece.removeMember("operationId");
      piece["parentId"] = member;
      piece["index"] = 0;
      records.push_back(piece);
    }
    EXPECT_EQ(c.violations, plancheck::checkResourceBookings(planOf(records), input));
  }
}

// A buffer after work on SAW (20 minutes) and before work on WELDER (10
// minutes) keep B at least half an hour after A, unless a longer transport
// keeps it further.
TEST(PlanCheckerResources, BuffersOfBothMainResourcesKeepLinkedStepsApart) {
  struct Case {
    const char* bBegins;
    const char* transport;
    std::vector<std::string> violations;
  };
  const std::vector<Case> cases = {
      {"10:30:00", "[]", {}},
      {"10:20:00", "[]",
       {"routing A -> B (NONE, gap 1800s): B begins 2026-01-05 10:20:00, before 2026-01-05 10:30:00 (A ends "
        "2026-01-05 10:00:00)"}},
      {"10:30:00", R"([{"prevResourceId": "SAW", "nextResourceId": "WELDER", "dur": "00:40:00"}])",
       {"routing A -> B (NONE, gap 2400s): B begins 2026-01-05 10:30:00, before 2026-01-05 10:40:00 (A ends "
        "2026-01-05 10:00:00)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bBegins) + " " + c.transport);
    plancheck::PlanInput input;
    const std::string day =
        R"("availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"}])";
    input.resources = parseJson(R"({"singleResources": [
        {"resourceId": "SAW", "bufferTimeAfter": "00:20:00", )" + day + R"(},
        {"resourceId": "WELDER", "bufferTimeBefore": "00:10:00", )" + day + R"(}]})");
    input.operations = parseJson(R"([
        {"operationId": "A", "workOrderId": "W1", "quantity": 10, "nextOperationId": "B",
         "operationOnResource": [{"resourceId": "SAW"}]},
        {"operationId": "B", "workOrderId": "W1", "quantity": 10, "prevOperationId": "A",
         "operationOnResource": [{"resourceId": "WELDER"}]}])");
    input.workOrders = parseJson(R"([{"id": "W1", "productId": "P1"}])");
    input.transport = parseJson(c.transport);
    const Json::Value plan = planOf({recordOn("A", {"SAW"}, "09:00:00", "10:00:00", 10),
                                     recordOn("B", {"WELDER"}, c.bBegins, "12:00:00", 10)});
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, input));
  }
}

}  // namespace
