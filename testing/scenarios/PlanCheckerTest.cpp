// The whole-plan checker on hand-written plans: a clean plan passes, and each
// kind of broken plan is caught with a message naming what broke.
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "PlanChecker.h"
#include "testsupport/Json.h"

namespace {

using testsupport::parseJson;

// A small plant: SAW and WELDER single, PAR parallel (two at once), FUR a
// furnace (batches of two), each open on 2026-01-05 08:00 to 17:00. F is
// frozen on SAW at 08:00 to 09:00. A -> B: finish-to-start with 30 minutes
// of minimum gap; C -> D: start-to-start with one hour of transport from SAW
// to WELDER for C's product. Combinations K1 make A and C together, K2 G1
// and G2. A to D, the backlog, and F are 10 units each.
plancheck::PlanInput plantInput() {
  // Tests reach into this input by position: operations[0] to operations[3] are A, B, C and D, and
  // workOrders[0] and workOrders[1] are W1 and W2. Add new rows at the end, or the cases that set
  // release dates, link types or material lines will change the wrong row.
  plancheck::PlanInput input;
  // This fragment is one key with its value and no comma at either end. It is spliced into each
  // resource's raw literal, so the text around it has to supply the commas.
  const std::string day = R"("availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"}])";
  input.resources = parseJson(R"({
    "singleResources": [
      {"resourceId": "SAW", )" + day + R"(, "fixedSchedules": [
        {"processSchedule": {"operationId": "F",
          "occupyTime": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 09:00:00"}]}}]},
      {"resourceId": "WELDER", )" + day + R"(}],
    "multipleResources": [{"resourceId": "PAR", "maxBatchSize": 2, )" + day + R"(}],
    "furnaceResources": [{"resourceId": "FUR", "maxBatchSize": 2, )" + day + R"(}]})");
  // B names no "connType", which the messages print as NONE. D has a link type but no
  // "minTimeConstraint", so the gap of C -> D comes from the transport table alone. F has no
  // links, and the G and H records of the plan have no row here at all, so they are checked for
  // their resources and not for routing or quantity.
  input.operations = parseJson(R"([
    {"operationId": "A", "workOrderId": "W1", "quantity": 10, "nextOperationId": "B",
     "operationOnResource": [{"resourceId": "SAW"}]},
    {"operationId": "B", "workOrderId": "W1", "quantity": 10, "prevOperationId": "A", "minTimeConstraint": "00:30:00",
     "operationOnResource": [{"resourceId": "WELDER"}]},
    {"operationId": "C", "workOrderId": "W2", "quantity": 10, "nextOperationId": "D",
     "operationOnResource": [{"resourceId": "SAW"}]},
    {"operationId": "D", "workOrderId": "W2", "quantity": 10, "connType": "SS", "prevOperationId": "C",
     "operationOnResource": [{"resourceId": "WELDER"}]},
    {"operationId": "F", "workOrderId": "W1", "quantity": 10, "operationOnResource": [{"resourceId": "SAW"}]}])");
  input.workOrders = parseJson(R"([{"id": "W1", "productId": "P1"}, {"id": "W2", "productId": "P2"}])");
  // The exact row gives C -> D its 3600 s. The wildcard row serves the other routes of P2, such as
  // WELDER to WELDER, with 18000 s. P1 has no row, so A -> B keeps just B's own 1800 s.
  input.transport = parseJson(R"([
    {"productId": "P2", "prevResourceId": "SAW", "nextResourceId": "WELDER", "dur": "01:00:00"},
    {"productId": "P2", "prevResourceId": "*", "nextResourceId": "*", "dur": "05:00:00", "priority": 3}])");
  // Four operations make each one worth 25% of the cover: one left short gives "75%", two give
  // "50%". F stays out, so a change to F does not move the kpi figures.
  input.backlog = parseJson(R"(["A", "B", "C", "D"])");
  // K2 names its members in the reverse of the order in which the plan holds them, so matching a
  // shared piece to its combination cannot lean on that order.
  input.combinations = parseJson(R"([{"operationId": "K1", "operations": ["A", "C"]},
                                     {"operationId": "K2", "operations": ["G2", "G1"]}])");
  return input;
}

// Builds one schedule entry with one resource and one slot. Times are given without a date because
// everything here happens on the plant's one open day. Cases that need two slots, two resources or
// none edit the arrays afterwards.
Json::Value piece(const std::string& type, const std::string& resource, const std::string& begin,
                  const std::string& end) {
  Json::Value out;
  out["type"] = type;
  out["resourceIds"].append(resource);
  Json::Value slot;
  slot["timeBegin"] = "2026-01-05 " + begin;
  slot["timeEnd"] = "2026-01-05 " + end;
  out["occupyTime"].append(slot);
  return out;
}

// The process piece goes in first and so is schedules[0], which moveTo relies on; setups and
// cleanups are appended behind it. The quantity is always 10, and shareOf overwrites it for split
// pieces.
Json::Value record(const std::string& id, const std::string& resource, const std::string& begin,
                   const std::string& end) {
  Json::Value out;
  out["operationId"] = id;
  out["quantity"] = 10.0;
  // An empty list means the operation carries no reason; withReason appends to it.
  out["failedReason"] = Json::Value(Json::arrayValue);
  out["schedules"].append(piece("processSchedule", resource, begin, end));
  return out;
}

// The clean plan: every rule holds, some of them exactly at the limit.
Json::Value cleanPlan() {
  Json::Value unit;
  unit["planUnitId"] = "U";
  // The reference points into `unit`, and append further down copies `unit` into the order. The
  // records must therefore be complete before that append, since later writes through this
  // reference would not reach the plan.
  Json::Value& records = unit["operations"];
  // F has to stay the first record because the zero-length setup below is added to records[0]. On
  // SAW the pieces touch without a break: F ends at 09:00 as A begins, and A ends at 09:30 as C
  // begins. Intervals are half-open, so touching is no overlap.
  records.append(record("F", "SAW", "08:00:00", "09:00:00"));
  records.append(record("A", "SAW", "09:00:00", "09:30:00"));
  records.append(record("B", "WELDER", "10:00:00", "10:30:00"));  // A's end + 30 minutes
  records.append(record("C", "SAW", "09:30:00", "11:30:00"));
  records.append(record("D", "WELDER", "10:30:00", "11:30:00"));  // C's begin + 1 hour of transport
  // PAR is full from 09:00 to 11:00 but never above two: G1 and G2 run until 10:00, when G1 ends
  // at the very instant G3 begins, and from then on it is G2 and G3.
  records.append(record("G1", "PAR", "08:00:00", "10:00:00"));
  records.append(record("G2", "PAR", "09:00:00", "11:00:00"));
  records.append(record("G3", "PAR", "10:00:00", "12:00:00"));
  // H1 and H2 have the same window and form one full batch of two. H3 begins as that batch ends,
  // so it is a batch of its own and not a partial overlap.
  records.append(record("H1", "FUR", "08:00:00", "10:00:00"));
  records.append(record("H2", "FUR", "08:00:00", "10:00:00"));
  records.append(record("H3", "FUR", "10:00:00", "12:00:00"));
  records[0]["schedules"].append(piece("setupSchedule", "SAW", "08:00:00", "08:00:00"));  // zero length: no time
  Json::Value order;
  order["workOrderId"] = "W";
  order["planUnits"].append(unit);
  Json::Value plan;
  plan["operations"].append(order);
  // The figures fit a plan that covers the whole backlog: four demanded, none short. There is no
  // "operations" list under uncoverInfo yet; uncover creates it when it appends the first name.
  plan["kpi"] = parseJson(R"({"coverPercent": "100%", "demandSum": 4, "uncoverInfo": {"count": 0}})");
  return plan;
}

// The figures of a plan that leaves `uncovered` short.
void uncover(Json::Value& plan, const std::vector<std::string>& uncovered, const std::string& cover) {
  // Sets the count from the list and appends the names, while demandSum stays as it is. Call it
  // once per plan with all the short operations: a second call would add to the names already
  // there but count just its own list.
  Json::Value& info = plan["kpi"]["uncoverInfo"];
  info["count"] = static_cast<int>(uncovered.size());
  for (const std::string& id : uncovered) info["operations"].append(id);
  plan["kpi"]["coverPercent"] = cover;
}

// Returns the record it was given so that a caller can go on in the same statement, as in
// withReason(...)["schedules"] = empty array, which leaves an operation unplaced with a reason.
Json::Value& withReason(Json::Value& record) {
  record["failedReason"].append(parseJson(R"({"type": "TIME_NOT_FOUND", "resources": ["SAW"]})"));
  return record;
}

// Finds an operation's own record by its "operationId". Pieces added by shareOf have had that key
// removed; a null reads as an empty string, so they do not match, and the member's own record is
// found even after it has been split.
Json::Value& recordOf(Json::Value& plan, const std::string& id) {
  for (Json::Value& one : plan["operations"][0]["planUnits"][0]["operations"]) {
    if (one["operationId"].asString() == id) return one;
  }
  // ADD_FAILURE marks the test as failed but does not leave the function, so something must still
  // be returned. The static null gives the caller a value to write to without touching the plan.
  ADD_FAILURE() << "no record " << id;
  static Json::Value none;
  return none;
}

// Moves the process piece only; a setup or cleanup of the same record keeps its times. The record
// must still have its first piece, so call this before shareOf, which empties the record's
// schedules.
void moveTo(Json::Value& plan, const std::string& id, const std::string& begin, const std::string& end) {
  Json::Value& slot = recordOf(plan, id)["schedules"][0]["occupyTime"][0];
  slot["timeBegin"] = "2026-01-05 " + begin;
  slot["timeEnd"] = "2026-01-05 " + end;
}

// Copies every other record into a new array and puts that in place of the old one, so the order
// of the rest is kept. Pieces that name the operation as their parent have no id of their own and
// stay in the plan.
void removeRecord(Json::Value& plan, const std::string& id) {
  Json::Value& records = plan["operations"][0]["planUnits"][0]["operations"];
  Json::Value kept(Json::arrayValue);
  for (const Json::Value& one : records) {
    if (one["operationId"].asString() != id) kept.append(one);
  }
  records = kept;
}

// A piece of a combination run written under `member` as the result
// writer reports a combination (no id of its own, the member as parent),
// or a split piece of `member`; the member's own record loses its pieces.
Json::Value& shareOf(Json::Value& plan, const std::string& member, int index, const std::string& resource,
                     const std::string& begin, const std::string& end, double quantity = 10) {
  // Emptied on every call, so the number of shares does not matter. Without this the member's
  // original piece would stand beside its shares, take the resource twice and count its quantity
  // twice.
  recordOf(plan, member)["schedules"] = Json::arrayValue;
  // Built through record so that a share has the same shape as a whole record, then turned into a
  // share by trading "operationId" for "parentId" and "index". The checker names it from these
  // two, as in "A#1".
  Json::Value share = record(member, resource, begin, end);
  share.removeMember("operationId");
  share["parentId"] = member;
  share["index"] = index;
  share["quantity"] = quantity;
  // Returns the stored share and not the local copy, so a caller can still add a reason, an id or
  // an empty schedule to what the plan holds.
  return plan["operations"][0]["planUnits"][0]["operations"].append(share);
}

// A rest after A on SAW from 09:30 to 10:30; C and D move an hour later to
// make room for it.
void restOnA(Json::Value& plan) {
  // B is left at 10:00, in the middle of the rest and exactly 30 minutes after A's process ends. C
  // begins at 10:30 as the rest ends, and D at 11:30 is again C's begin plus the hour of
  // transport, so nothing but the rest itself is under test.
  recordOf(plan, "A")["schedules"].append(piece("cleanupSchedule", "SAW", "09:30:00", "10:30:00"));
  moveTo(plan, "C", "10:30:00", "12:30:00");
  moveTo(plan, "D", "11:30:00", "12:30:00");
}

// Each case applies one change to a fresh clean plan and compares the complete list of messages. A
// case therefore fails on a missing message, on an extra one, on changed wording and on a changed
// order, so a new rule in the checker must leave the clean plan silent.
TEST(PlanChecker, CatchesEachKindOfBrokenPlan) {
  struct Case {
    const char* name;
    std::function<void(Json::Value&)> change;
    std::vector<std::string> violations;  // exact texts; empty: the plan holds
  };
  const std::vector<Case> cases = {
      {"clean plan", [](Json::Value&) {}, {}},
      {"overlap on a single resource",
       [](Json::Value& plan) { moveTo(plan, "C", "09:15:00", "11:30:00"); },
       {"resource SAW: A processSchedule [2026-01-05 09:00:00, 2026-01-05 09:30:00) overlaps C processSchedule "
        "[2026-01-05 09:15:00, 2026-01-05 11:30:00)"}},
      {"overlap with frozen work the result does not hold",
       [](Json::Value& plan) {
         // F is gone from the result but still frozen in the input, so the checker keeps 08:00 to
         // 09:00 on SAW taken for it. A at 08:30 runs into that time, and the missing piece is
         // reported as well, after the overlap.
         removeRecord(plan, "F");
         moveTo(plan, "A", "08:30:00", "09:30:00");
       },
       {"resource SAW: F processSchedule [2026-01-05 08:00:00, 2026-01-05 09:00:00) overlaps A processSchedule "
        "[2026-01-05 08:30:00, 2026-01-05 09:30:00)",
        "frozen F processSchedule on SAW is missing from the result"}},
      {"piece outside the calendar",
       [](Json::Value& plan) { moveTo(plan, "D", "16:30:00", "17:30:00"); },
       {"resource WELDER: D processSchedule [2026-01-05 16:30:00, 2026-01-05 17:30:00) lies outside its available "
        "times"}},
      {"finish-to-start link without its minimum gap",
       [](Json::Value& plan) { moveTo(plan, "B", "09:45:00", "10:00:00"); },
       {"routing A -> B (NONE, gap 1800s): B begins 2026-01-05 09:45:00, before 2026-01-05 10:00:00 (A ends "
        "2026-01-05 09:30:00)"}},
      {"start-to-start link without its transport time",
       [](Json::Value& plan) { moveTo(plan, "D", "09:45:00", "10:00:00"); },
       {"routing C -> D (SS, gap 3600s): D begins 2026-01-05 09:45:00, before 2026-01-05 10:30:00 (C begins "
        "2026-01-05 09:30:00)"}},
      // Links run from process piece to process piece: a rest (cleanup)
      // after the predecessor keeps its resource busy but holds the work back
      // no longer than its process; a setup before the successor may run
      // while the link's gap still runs.
      {"successor inside its predecessor's rest", restOnA, {}},
      {"successor inside its predecessor's rest, without the minimum gap",
       [](Json::Value& plan) {
         // The rest leaves B's bound at 09:30 + 30 minutes = 10:00. B at 09:45 is too early by
         // that bound, and the expected text gives 09:30 as A's end, not the end of the rest at
         // 10:30.
         restOnA(plan);
         moveTo(plan, "B", "09:45:00", "10:15:00");
       },
       {"routing A -> B (NONE, gap 1800s): B begins 2026-01-05 09:45:00, before 2026-01-05 10:00:00 (A ends "
        "2026-01-05 09:30:00)"}},
      {"successor's setup while the gap runs",
       [](Json::Value& plan) {
         // The setup begins at 09:40, twenty minutes before the link lets B start, but B's process
         // still begins at 10:00, right on its bound.
         recordOf(plan, "B")["schedules"].append(piece("setupSchedule", "WELDER", "09:40:00", "10:00:00"));
       },
       {}},
      {"start-to-start link counted from the predecessor's process, not its setup",
       [](Json::Value& plan) {
         // C's process now begins at 10:00 and its setup fills 09:30 to 10:00, so SAW stays free
         // of overlaps. Counted from the setup, D's bound would be 10:30 and D would pass; counted
         // from the process it is 11:00.
         moveTo(plan, "C", "10:00:00", "11:30:00");
         recordOf(plan, "C")["schedules"].append(piece("setupSchedule", "SAW", "09:30:00", "10:00:00"));
       },
       {"routing C -> D (SS, gap 3600s): D begins 2026-01-05 10:30:00, before 2026-01-05 11:00:00 (C begins "
        "2026-01-05 10:00:00)"}},
      {"successor before the later split piece of its predecessor",
       [](Json::Value& plan) {
         // B is whole and so waits for both shares of A. The first ends at 09:15 and asks for
         // 09:45, which B keeps; the second ends at 09:45 and asks for 10:15, which B at 10:00
         // breaks. The second share also runs 15 minutes into C on SAW, hence the overlap message.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:15:00", 5);
         shareOf(plan, "A", 1, "SAW", "09:15:00", "09:45:00", 5);
       },
       {"resource SAW: A processSchedule [2026-01-05 09:15:00, 2026-01-05 09:45:00) overlaps C processSchedule "
        "[2026-01-05 09:30:00, 2026-01-05 11:30:00)",
        "routing A#1 -> B (NONE, gap 1800s): B begins 2026-01-05 10:00:00, before 2026-01-05 10:15:00 (A#1 ends "
        "2026-01-05 09:45:00)"}},
      // A 5 + 5 and B 5 + 5: each share of B waits for A's piece of that
      // share only.
      {"a split successor's share after its own predecessor piece",
       [](Json::Value& plan) {
         // Shares pair by the units they cover. B's first five follow A's first five, which end at
         // 09:15, so 09:45 is just in time; B's second five follow the piece ending at 09:30, so
         // 10:00 is. If B's first share had to wait for all of A, it would be 15 minutes early.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:15:00", 5);
         shareOf(plan, "A", 1, "SAW", "09:15:00", "09:30:00", 5);
         shareOf(plan, "B", 0, "WELDER", "09:45:00", "09:50:00", 5);
         shareOf(plan, "B", 1, "WELDER", "10:00:00", "10:30:00", 5);
       },
       {}},
      {"a split successor's share before its own predecessor piece",
       [](Json::Value& plan) {
         // B's second share at 09:50 is past the bound of A's first piece, 09:45, but ten minutes
         // short of the 10:00 its own units ask for. Just that one pair is reported.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:15:00", 5);
         shareOf(plan, "A", 1, "SAW", "09:15:00", "09:30:00", 5);
         shareOf(plan, "B", 0, "WELDER", "09:45:00", "09:50:00", 5);
         shareOf(plan, "B", 1, "WELDER", "09:50:00", "10:30:00", 5);
       },
       {"routing A#1 -> B#1 (NONE, gap 1800s): B#1 begins 2026-01-05 09:50:00, before 2026-01-05 10:00:00 (A#1 ends "
        "2026-01-05 09:30:00)"}},
      {"frozen piece moved",
       [](Json::Value& plan) { moveTo(plan, "F", "08:00:00", "08:30:00"); },
       {"frozen F processSchedule on SAW is not where the input put it: [2026-01-05 08:00:00, 2026-01-05 "
        "09:00:00)"}},
      {"frozen piece taken back into its parent and cancelled",
       [](Json::Value& plan) {
         // The plan lists F as cancelled though nothing in the input asked for it, so both the
         // listing and the missing piece are violations. The next test has the same plan with a
         // cancellation file that names F, and there it passes.
         removeRecord(plan, "F");
         plan["cancelledOperations"].append("F");
       },
       {"frozen F processSchedule on SAW is listed as cancelled",
        "frozen F processSchedule on SAW is missing from the result"}},
      {"frozen piece that lost part of its quantity",
       [](Json::Value& plan) { recordOf(plan, "F")["quantity"] = 4.0; },
       {"frozen F processSchedule on SAW holds quantity 4 instead of 10"}},
      {"frozen piece that kept its quantity", [](Json::Value& plan) { recordOf(plan, "F")["quantity"] = 10.0; }, {}},
      {"backlog operation with neither placement nor reason",
       [](Json::Value& plan) {
         // An empty schedule list, with "failedReason" left empty as well. D keeps its place: with
         // no piece of C there is nothing to measure the link from, and this input gives no plan
         // direction that would forbid it.
         recordOf(plan, "C")["schedules"] = Json::arrayValue;
         // Three of four operations remain covered. The figures are brought in line with the
         // change so that no kpi message joins the one under test.
         uncover(plan, {"C"}, "75%");
       },
       {"backlog operation C is neither placed nor carries a failure reason"}},
      {"backlog operation left unplaced with a reason",
       [](Json::Value& plan) {
         withReason(recordOf(plan, "C"))["schedules"] = Json::arrayValue;
         uncover(plan, {"C"}, "75%");
       },
       {}},
      {"a record's quantity written over with part of it, the rest lost",
       [](Json::Value& plan) { recordOf(plan, "B")["quantity"] = 4.0; },
       {"record B holds quantity 4 instead of 10",
        "backlog operation B places 4 of its 10 units and carries no failure reason for the rest",
        "kpi uncoverInfo omits B, which the plan leaves short", "kpi coverPercent is \"100%\", the plan gives \"75%\""}},
      {"split pieces that leave part of the quantity without a reason",
       [](Json::Value& plan) {
         // The shares place 5 + 3 = 8 of A's 10 units. A partly placed operation counts as short
         // in the figures, so A is named there and the cover is 75%, not something between 75% and
         // 100%.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:15:00", 5);
         shareOf(plan, "A", 1, "SAW", "09:15:00", "09:30:00", 3);
         uncover(plan, {"A"}, "75%");
       },
       {"backlog operation A places 8 of its 10 units and carries no failure reason for the rest"}},
      {"split pieces that leave part of the quantity with a reason on a piece",
       [](Json::Value& plan) {
         // The same 8 of 10 units as before, but one share carries a reason. A reason on any share
         // answers for the whole operation, so the two missing units need no other.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:15:00", 5);
         withReason(shareOf(plan, "A", 1, "SAW", "09:15:00", "09:30:00", 3));
         uncover(plan, {"A"}, "75%");
       },
       {}},
      {"split pieces that place more than the operation's quantity",
       [](Json::Value& plan) {
         // 10 + 5 = 15 units. The figures stay at 100% because an operation placed beyond its
         // quantity is not short.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:15:00", 10);
         shareOf(plan, "A", 1, "SAW", "09:15:00", "09:30:00", 5);
       },
       {"backlog operation A places 15 units, more than its 10"}},
      {"figures naming an operation the plan covers, with a count of their own",
       [](Json::Value& plan) {
         // uncover writes a count of 1 for its one name, so the false count of 2 has to be set
         // after it. The three messages come from three separate comparisons: the names, the count
         // against the names, and the percentage.
         uncover(plan, {"B"}, "75%");
         plan["kpi"]["uncoverInfo"]["count"] = 2;
       },
       {"kpi uncoverInfo names B, which the plan covers", "kpi uncoverInfo count is 2 for 1 operations named",
        "kpi coverPercent is \"75%\", the plan gives \"100%\""}},
      {"members of an unplaced combination counted as the combination alone",
       [](Json::Value& plan) {
         // Seen as combinations, the demand would be K1, B and D, with two of three covered: 67%.
         // The checker counts the backlog's own entries instead: A, B, C and D with A and C short,
         // two of four, 50%. K1 itself has no record, so naming it is a violation too.
         withReason(recordOf(plan, "A"))["schedules"] = Json::arrayValue;
         withReason(recordOf(plan, "C"))["schedules"] = Json::arrayValue;
         plan["kpi"]["demandSum"] = 3;
         uncover(plan, {"K1"}, "67%");
       },
       {"kpi demandSum is 3, the backlog holds 4 top-level operations",
        "kpi uncoverInfo names K1, which is not in the result", "kpi uncoverInfo omits A, which the plan leaves short",
        "kpi uncoverInfo omits C, which the plan leaves short", "kpi coverPercent is \"67%\", the plan gives \"50%\""}},
      {"backlog operation missing from the result",
       [](Json::Value& plan) { removeRecord(plan, "D"); },
       {"backlog operation D is not in the result"}},
      {"three at once on a parallel resource of two",
       [](Json::Value& plan) { moveTo(plan, "G3", "09:30:00", "12:00:00"); },
       {"resource PAR: 3 pieces at 2026-01-05 09:30:00, at most 2: G1 processSchedule [2026-01-05 08:00:00, "
        "2026-01-05 10:00:00) G2 processSchedule [2026-01-05 09:00:00, 2026-01-05 11:00:00) G3 processSchedule "
        "[2026-01-05 09:30:00, 2026-01-05 12:00:00)"}},
      {"furnace batches that overlap without coinciding",
       [](Json::Value& plan) { moveTo(plan, "H3", "09:00:00", "11:00:00"); },
       {"resource FUR: batch H1 [2026-01-05 08:00:00, 2026-01-05 10:00:00) overlaps batch H3 [2026-01-05 "
        "09:00:00, 2026-01-05 11:00:00) without coinciding"}},
      // The calendar may cut one piece's heat in two slots: it is still
      // the heat its batch mate runs whole.
      {"a heat written in two slots beside one written whole",
       [](Json::Value& plan) {
         // slots[1] does not exist yet and is created by the first write to it. The two slots meet
         // at 09:00, so together they span 08:00 to 10:00, the same window as H1.
         Json::Value& slots = recordOf(plan, "H2")["schedules"][0]["occupyTime"];
         slots[0]["timeEnd"] = "2026-01-05 09:00:00";
         slots[1]["timeBegin"] = "2026-01-05 09:00:00";
         slots[1]["timeEnd"] = "2026-01-05 10:00:00";
       },
       {}},
      {"furnace batch above its size",
       [](Json::Value& plan) { moveTo(plan, "H3", "08:00:00", "10:00:00"); },
       {"resource FUR: batch [2026-01-05 08:00:00, 2026-01-05 10:00:00) holds 3 pieces, at most 2 (H1, ...)"}},
      {"a combination piece written under each operation it makes, on a single resource",
       [](Json::Value& plan) {
         // Both members show the same window on SAW, and K1 makes A and C together, so the two
         // records stand for one run and do not overlap. The default quantity of 10 gives each
         // member its full amount.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:30:00");
         shareOf(plan, "C", 0, "SAW", "09:00:00", "09:30:00");
       },
       {}},
      // K1 of 20 units split 12 and 8 makes A's 10 and C's 10: each piece
      // is written under each member with the member's share.
      {"a split combination's pieces, shared out to each member",
       [](Json::Value& plan) {
         // Runs are matched by window: the two shares of 09:00 to 09:15 are one run and the two of
         // 09:15 to 09:30 another. Each member adds up to 6 + 4 = 10 by itself.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:15:00", 6);
         shareOf(plan, "A", 1, "SAW", "09:15:00", "09:30:00", 4);
         shareOf(plan, "C", 0, "SAW", "09:00:00", "09:15:00", 6);
         shareOf(plan, "C", 1, "SAW", "09:15:00", "09:30:00", 4);
       },
       {}},
      {"a split combination's piece written under one member only",
       [](Json::Value& plan) {
         // C has a share in the first run but none in the second, so it places 6 of 10 while A is
         // complete. The second run, written under A alone, is an ordinary piece and no violation
         // in itself.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:15:00", 6);
         shareOf(plan, "A", 1, "SAW", "09:15:00", "09:30:00", 4);
         shareOf(plan, "C", 0, "SAW", "09:00:00", "09:15:00", 6);
         uncover(plan, {"C"}, "75%");
       },
       {"backlog operation C places 6 of its 10 units and carries no failure reason for the rest"}},
      {"a combination piece written under each operation it makes, on a parallel resource",
       [](Json::Value& plan) {
         // K2 makes G1 and G2 in one run, which takes one of PAR's two places. With G3 from 10:00
         // that is two at once until 11:00; counted record by record it would be three, above the
         // limit.
         shareOf(plan, "G1", 0, "PAR", "09:00:00", "11:00:00");
         shareOf(plan, "G2", 0, "PAR", "09:00:00", "11:00:00");
       },
       {}},
      {"beside a combination piece, a real overlap is still reported",
       [](Json::Value& plan) {
         // The shared run from 09:00 to 09:30 counts once, under A. C's second share begins at
         // 09:15 inside it, and the clash is reported a single time, not again for the run's copy
         // under C.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:30:00");
         shareOf(plan, "C", 0, "SAW", "09:00:00", "09:30:00", 5);
         // A copy, so F's own record is not changed. It supplies the shape of a record, which the
         // next lines turn into C's second share. The zero-length setup copied from F comes along
         // and takes no time.
         Json::Value second = recordOf(plan, "F");
         second.removeMember("operationId");
         second["parentId"] = "C";
         second["index"] = 1;
         // 5 + 5 gives C its full 10 units, so no message about the quantity joins the overlap.
         second["quantity"] = 5;
         second["schedules"][0] = piece("processSchedule", "SAW", "09:15:00", "09:45:00");
         plan["operations"][0]["planUnits"][0]["operations"].append(second);
       },
       {"resource SAW: A processSchedule [2026-01-05 09:00:00, 2026-01-05 09:30:00) overlaps C processSchedule "
        "[2026-01-05 09:15:00, 2026-01-05 09:45:00)"}},
      {"the same pieces under operations no combination makes together",
       [](Json::Value& plan) {
         // B and D have the same window on WELDER, just as members of a combination would, but
         // neither K1 nor K2 holds the two, so they count as two pieces. 10:30 keeps both of their
         // links: B may begin from 10:00, D from 10:30.
         shareOf(plan, "B", 0, "WELDER", "10:30:00", "11:30:00");
         shareOf(plan, "D", 0, "WELDER", "10:30:00", "11:30:00");
       },
       {"resource WELDER: B processSchedule [2026-01-05 10:30:00, 2026-01-05 11:30:00) overlaps D processSchedule "
        "[2026-01-05 10:30:00, 2026-01-05 11:30:00)"}},
      {"a piece with times and no resource",
       [](Json::Value& plan) { recordOf(plan, "G3")["schedules"][0]["resourceIds"] = Json::arrayValue; },
       {"record G3 processSchedule [2026-01-05 10:00:00, 2026-01-05 12:00:00) has no resource"}},
      {"a split piece that takes time for a share written as nothing",
       [](Json::Value& plan) {
         // The first share already carries all 10 units, so the quantity adds up and the sole
         // violation is the second share, which occupies SAW for one second while making nothing.
         shareOf(plan, "A", 0, "SAW", "09:00:00", "09:29:59", 10);
         shareOf(plan, "A", 1, "SAW", "09:29:59", "09:30:00", 0);
       },
       {"record A#1 takes time on SAW for 0 units"}},
      {"a zero-length setup with no resource",
       [](Json::Value& plan) {
         // Emptying the resource list is accepted here because the piece has no length and so
         // takes nobody's time. The earlier case of G3 shows the opposite: two hours without a
         // resource are reported.
         Json::Value setup = piece("setupSchedule", "SAW", "09:00:00", "09:00:00");
         setup["resourceIds"] = Json::arrayValue;
         recordOf(plan, "A")["schedules"].append(setup);
       },
       {}},
      {"piece on a resource nobody declared",
       [](Json::Value& plan) { recordOf(plan, "G1")["schedules"][0]["resourceIds"][0] = "GHOST"; },
       {"resource GHOST of G1 is not in resource.json"}},
  };
  // Shared by all cases of this test, which is why it is const: the changes here go into the plan
  // alone.
  const plancheck::PlanInput input = plantInput();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value plan = cleanPlan();
    c.change(plan);
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, input));
  }
}

// The next day's word on frozen work: a report on the frozen piece F moves
// it to its report (a running one with the units made by then), and a
// cancellation file that names F takes it off the plan; a re-plan from a
// cut places nothing but facts before the cut.
TEST(PlanChecker, AReportOrACancellationChangesFrozenWorkAndNothingNewBeginsBeforeTheCut) {
  struct Case {
    const char* name;
    // The change gets the input as well as the plan, because reports, cancellations and the cut
    // all arrive through the input.
    std::function<void(Json::Value&, plancheck::PlanInput&)> change;
    std::vector<std::string> violations;
  };
  // A running operation has no end yet, so its window closes at "currentTime": 08:00 to 08:30,
  // with the 5 units made by then. This is the window the message prints when the plan does not
  // match it.
  const char* const running = R"([{"operationId": "F", "resourceId": "SAW", "status": "processing",
      "processBeginTime": "2026-01-05 08:00:00", "currentTime": "2026-01-05 08:30:00", "quantity": 5}])";
  // In the last case the cut is at 09:00. G1, H1 and H2 begin at 08:00 and are named; F begins
  // then too but is frozen and so not named. A and G2 begin exactly at the cut, which is allowed.
  const std::vector<Case> cases = {
      {"a frozen piece at its report",
       [&](Json::Value& plan, plancheck::PlanInput& input) {
         // Once F is reported, its reported window and 5 units replace what the input froze.
         // Neither the move away from 09:00 nor the quantity below 10 is a violation, while a plan
         // that keeps the frozen window, as in the next case, is one.
         moveTo(plan, "F", "08:00:00", "08:30:00");
         recordOf(plan, "F")["quantity"] = 5.0;
         input.feedback = parseJson(running);
       },
       {}},
      {"a frozen piece where the input put it, not at its report",
       [&](Json::Value&, plancheck::PlanInput& input) { input.feedback = parseJson(running); },
       {"feedback [0] F on SAW [2026-01-05 08:00:00, 2026-01-05 08:30:00] is not in the plan at its reported "
        "window"}},
      {"a frozen piece the cancellation file names, given back",
       [](Json::Value& plan, plancheck::PlanInput& input) {
         // Three things must agree for a frozen piece to leave the plan: its record is gone, the
         // plan lists it as cancelled and the cancellation file names it. The case after this one
         // sets just the last and gets a message for each of the other two.
         removeRecord(plan, "F");
         plan["cancelledOperations"].append("F");
         input.cancelled = parseJson(R"(["F"])");
       },
       {}},
      {"a frozen piece the cancellation file names, left on the plan",
       [](Json::Value&, plancheck::PlanInput& input) { input.cancelled = parseJson(R"(["F"])"); },
       {"frozen F processSchedule on SAW is named in the cancellation file and not listed as cancelled",
        "frozen F processSchedule on SAW is named in the cancellation file and still in the plan"}},
      {"planned work before the cut, frozen work beside it",
       [](Json::Value&, plancheck::PlanInput& input) { input.planBegin = "2026-01-05 09:00:00"; },
       {"piece G1 begins at 2026-01-05 08:00:00, before the plan's begin 2026-01-05 09:00:00",
        "piece H1 begins at 2026-01-05 08:00:00, before the plan's begin 2026-01-05 09:00:00",
        "piece H2 begins at 2026-01-05 08:00:00, before the plan's begin 2026-01-05 09:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case because the changes write into the input too; a shared one would
    // carry a report or a cut over into the cases that follow.
    plancheck::PlanInput input = plantInput();
    Json::Value plan = cleanPlan();
    c.change(plan, input);
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, input));
  }
}

// C -> D with D's link type set on the operation or on its candidate (which
// replaces the operation's); the gap is the hour of transport, C runs 09:30
// to 11:30. Two steps of one linked line run "SSEE" together, without it.
// A "roundEarliestBegin" on D moves its begin bound back to midnight; its
// end bound stays.
TEST(PlanChecker, EveryLinkTypeHoldsItsRule) {
  struct Case {
    const char* conn;           // the operation's "connType"; empty: none
    const char* candidateConn;  // the candidate's "connType"; empty: none
    const char* begin;
    const char* end;
    std::vector<std::string> violations;
    // These two flags come last and have defaults, so a plain case can leave them out. The order
    // matters: a case that sets `rounded` has to write out `line` before it.
    bool line = false;  // C's and D's records carry one "connId"
    bool rounded = false;  // D's record asks "roundEarliestBegin"
  };
  // D begins at 10:30, before C's end and the transport.
  const auto beginsEarly = [](const std::string& conn) {
    // The bound is C's end at 11:30 plus the hour of transport, 12:30. The argument is the link
    // type as the message prints it, "NONE" where no type is set.
    return "routing C -> D (" + conn +
           ", gap 3600s): D begins 2026-01-05 10:30:00, before 2026-01-05 12:30:00 (C ends 2026-01-05 11:30:00)";
  };
  // No type, ES, EE, ESE and EES all hold D's begin to C's end: 12:30. SS holds begin to begin:
  // 09:30 + 1 hour = 10:30. SSEE adds an end rule, so D may not end before 12:30 either. On a line
  // SSEE has a gap of 0 s and an end at 11:30 passes, while ES on a line keeps its 3600 s.
  // Rounding lets ES begin at 10:30, yet the SSEE end bound still catches 12:00.
  const std::vector<Case> cases = {
      {"", "", "12:30:00", "13:30:00", {}},
      {"", "", "10:30:00", "11:30:00", {beginsEarly("NONE")}},
      {"ES", "", "10:30:00", "11:30:00", {beginsEarly("ES")}},
      {"EE", "", "10:30:00", "12:30:00", {beginsEarly("EE")}},
      {"ESE", "", "10:30:00", "12:30:00", {beginsEarly("ESE")}},
      {"EES", "", "10:30:00", "12:30:00", {beginsEarly("EES")}},
      {"EE", "", "12:30:00", "13:00:00", {}},
      {"SS", "", "10:30:00", "11:00:00", {}},
      {"SSEE", "", "10:30:00", "12:30:00", {}},
      {"SSEE", "", "10:30:00", "12:00:00",
       {"routing C -> D (SSEE, gap 3600s): D ends 2026-01-05 12:00:00, before 2026-01-05 12:30:00 (C ends "
        "2026-01-05 11:30:00)"}},
      {"SS", "ES", "10:30:00", "11:30:00", {beginsEarly("ES")}},
      {"ES", "SS", "10:30:00", "11:30:00", {}},
      {"SSEE", "", "10:30:00", "11:30:00", {}, true},
      {"SSEE", "", "10:30:00", "11:00:00",
       {"routing C -> D (SSEE, gap 0s): D ends 2026-01-05 11:00:00, before 2026-01-05 11:30:00 (C ends "
        "2026-01-05 11:30:00)"},
       true},
      {"ES", "", "10:30:00", "11:30:00", {beginsEarly("ES")}, true},
      {"ES", "", "10:30:00", "11:30:00", {}, false, true},
      {"SSEE", "", "10:30:00", "12:00:00",
       {"routing C -> D (SSEE, gap 3600s): D ends 2026-01-05 12:00:00, before 2026-01-05 12:30:00 (C ends "
        "2026-01-05 11:30:00)"},
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.conn) + "/" + c.candidateConn + " " + c.begin + (c.line ? " on a line" : "") +
                 (c.rounded ? " rounded" : ""));
    plancheck::PlanInput input = plantInput();
    Json::Value& d = input.operations[3];
    // The plant gives D the type SS. It has to go first, or the cases with an empty type would
    // test SS instead of a link without any type.
    d.removeMember("connType");
    if (*c.conn) d["connType"] = c.conn;
    // Set on the candidate, this type wins over the operation's in both directions: ES over SS
    // makes a begin at 10:30 too early, SS over ES makes it right.
    if (*c.candidateConn) d["operationOnResource"][0]["connType"] = c.candidateConn;
    if (c.rounded) d["roundEarliestBegin"] = true;
    // Both steps get the same "connId" on their candidates, C at position 2 and D at position 3;
    // sharing it is what makes them steps of one line.
    if (c.line) {
      input.operations[2]["operationOnResource"][0]["connId"] = "LINE";
      d["operationOnResource"][0]["connId"] = "LINE";
    }
    Json::Value plan = cleanPlan();
    moveTo(plan, "D", c.begin, c.end);
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, input));
  }
}

// D runs on WELDER beside TOOL, listed first, whose candidate names no role:
// TOOL's resource record decides whether it is D's main resource. As a tool
// it is not, and C -> D takes the hour of transport from SAW to WELDER; as a
// main resource the five hours every other route of C's product takes.
TEST(PlanChecker, ACandidateWithoutARoleTakesItsResourcesRole) {
  struct Case {
    const char* role;  // TOOL's "resourceType"; empty: none
    std::vector<std::string> violations;
  };
  const std::vector<Case> cases = {
      {"toolResource", {}},
      {"",
       {"routing C -> D (SS, gap 18000s): D begins 2026-01-05 10:30:00, before 2026-01-05 14:30:00 (C begins "
        "2026-01-05 09:30:00)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.role ? c.role : "no role");
    plancheck::PlanInput input = plantInput();
    // TOOL needs a record and a calendar of its own. A resource that is not declared is a
    // violation in itself, and so is a piece outside the available times.
    Json::Value tool = parseJson(R"({"resourceId": "TOOL", "availableTimes": [
        {"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"}]})");
    // Without a role TOOL counts as a main resource. The route then leads from SAW to TOOL, which
    // just the wildcard row matches: 09:30 + 5 hours = 14:30.
    if (*c.role) tool["resourceType"] = c.role;
    input.resources["singleResources"].append(tool);
    // The candidate carries no role, which forces the checker to look at the resource record. A
    // role given here would leave that lookup untested.
    input.operations[3]["operationOnResource"].append(parseJson(R"({"resourceId": "TOOL"})"));
    Json::Value plan = cleanPlan();
    Json::Value& resources = recordOf(plan, "D")["schedules"][0]["resourceIds"];
    // TOOL comes before WELDER on purpose. When it counts as a tool, the checker must pass over
    // the first resource and look up the transport to the second.
    resources = parseJson(R"(["TOOL", "WELDER"])");
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, input));
  }
}

// A -> B linked by material lines as well: A's output and B's input of one
// product, each line with or without its own gap. A ends at 09:30; B's own
// 30 minutes count only where no product links the two.
TEST(PlanChecker, MaterialLinesCarryTheirGaps) {
  struct Case {
    const char* name;
    const char* output;  // A's output line
    const char* input;   // B's input line
    const char* begin;   // B's process
    const char* end;
    std::vector<std::string> violations;
  };
  // The gap is passed as text in seconds, just as the message prints it. The callers work out the
  // bound themselves: 7200 s after A's end at 09:30 is 11:30.
  const auto beginsEarly = [](const std::string& gap, const std::string& begin, const std::string& bound) {
    return "routing A -> B (NONE, gap " + gap + "s): B begins 2026-01-05 " + begin + ", before 2026-01-05 " + bound +
           " (A ends 2026-01-05 09:30:00)";
  };
  // With one hour on the output line and two on the input line the gap is 7200 s, the longer and
  // not the sum. Two matching lines without a gap give 0 s, so B may begin at 09:30 although its
  // own row asks 30 minutes. With SUB-1 on one side and SUB-2 on the other nothing matches, and
  // those 30 minutes hold again.
  const std::vector<Case> cases = {
      {"the input line's gap", R"({"productId": "SUB-1"})",
       R"({"productId": "SUB-1", "minTimeConstraint": "02:00:00"})", "10:00:00", "10:30:00",
       {beginsEarly("7200", "10:00:00", "11:30:00")}},
      {"the output line's gap", R"({"productId": "SUB-1", "minTimeConstraint": "02:00:00"})",
       R"({"productId": "SUB-1"})", "10:00:00", "10:30:00", {beginsEarly("7200", "10:00:00", "11:30:00")}},
      {"the longer of the two", R"({"productId": "SUB-1", "minTimeConstraint": "01:00:00"})",
       R"({"productId": "SUB-1", "minTimeConstraint": "02:00:00"})", "10:15:00", "10:30:00",
       {beginsEarly("7200", "10:15:00", "11:30:00")}},
      {"kept", R"({"productId": "SUB-1"})", R"({"productId": "SUB-1", "minTimeConstraint": "02:00:00"})",
       "11:30:00", "12:00:00", {}},
      {"lines without gaps stand in for the operation's", R"({"productId": "SUB-1"})", R"({"productId": "SUB-1"})",
       "09:30:00", "10:00:00", {}},
      {"lines of other products leave the operation's gap", R"({"productId": "SUB-1"})",
       R"({"productId": "SUB-2", "minTimeConstraint": "02:00:00"})", "09:45:00", "10:15:00",
       {beginsEarly("1800", "09:45:00", "10:00:00")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plancheck::PlanInput input = plantInput();
    input.operations[0]["operationOutputMaterial"].append(parseJson(c.output));
    input.operations[1]["operationInputMaterial"].append(parseJson(c.input));
    Json::Value plan = cleanPlan();
    // Keep B clear of D, which has WELDER from 10:30 to 11:30: the windows in the table end by
    // 10:30 or begin at 11:30. Otherwise an overlap message would join the expected one.
    moveTo(plan, "B", c.begin, c.end);
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, input));
  }
}

// Release dates of operations and of work orders hold back the process of
// every piece the plan places, not frozen work; a fulfilment record of one
// work order's operation supplying another's links the two as a routing
// link does (D -> B: B waits for D's end and the five hours of transport
// of D's product) unless it is marked virtual, records of other kinds link
// nothing.
TEST(PlanChecker, ReleaseDatesAndFulfilmentLinksHoldBackWork) {
  struct Case {
    const char* name;
    // These cases change nothing but the input; each is checked against the unchanged clean plan.
    std::function<void(plancheck::PlanInput&)> change;
    std::vector<std::string> violations;
  };
  // An unfinished record: it ends in a comma with its brace still open, so each case adds the
  // demand and closes it. The surrounding array brackets are added there as well.
  const std::string dToB = R"({"supply": {"type": "WORK_ORDER_SUPPLY", "operationId": "D"}, )";
  // A release is kept when the piece begins at that very instant, as C does at 09:30 under W2. W1
  // released at 08:30 leaves F alone, which began at 08:00 but is frozen, and A at 09:00 is late
  // enough.
  const std::vector<Case> cases = {
      {"an operation released after its piece begins",
       [](plancheck::PlanInput& input) { input.operations[0]["earliestBeginTime"] = "2026-01-05 09:30:00"; },
       {"piece A begins at 2026-01-05 09:00:00, before the release of operation A at 2026-01-05 09:30:00"}},
      {"a work order released as its first piece begins",
       [](plancheck::PlanInput& input) { input.workOrders[1]["earliestBeginTime"] = "2026-01-05 09:30:00"; },
       {}},
      {"a work order released after its frozen piece and before the rest",
       [](plancheck::PlanInput& input) { input.workOrders[0]["earliestBeginTime"] = "2026-01-05 08:30:00"; }, {}},
      {"the later of the work order's and the operation's release",
       [](plancheck::PlanInput& input) {
         // W1's release at 08:30 holds for A and B alike, but B has its own at 10:15, and the
         // later one decides. B at 10:00 is past the first and before the second, so the message
         // names the second.
         input.workOrders[0]["earliestBeginTime"] = "2026-01-05 08:30:00";
         input.operations[1]["earliestBeginTime"] = "2026-01-05 10:15:00";
       },
       {"piece B begins at 2026-01-05 10:00:00, before the release of operation B at 2026-01-05 10:15:00"}},
      {"a work order's supply",
       [&](plancheck::PlanInput& input) {
         // Both D and B run on WELDER, a route for which P2 has just the wildcard row: 11:30 + 5
         // hours = 16:30. The gap is 18000 s, so the 30 minutes on B's row are not added to a link
         // made by a fulfilment record.
         input.fulfillment = parseJson("[" + dToB + R"("demand": {"type": "WORK_ORDER_DEMAND", "operationId": "B"}}])");
       },
       {"routing D -> B (NONE, gap 18000s): B begins 2026-01-05 10:00:00, before 2026-01-05 16:30:00 (D ends "
        "2026-01-05 11:30:00)"}},
      {"the demand's id before its operation id",
       [&](plancheck::PlanInput& input) {
         // The operation X does not exist; the link reaches B because "id" is read first. The
         // demand has no type either, which does not stop the record from linking.
         input.fulfillment = parseJson("[" + dToB + R"("demand": {"operationId": "X", "id": "B"}}])");
       },
       {"routing D -> B (NONE, gap 18000s): B begins 2026-01-05 10:00:00, before 2026-01-05 16:30:00 (D ends "
        "2026-01-05 11:30:00)"}},
      {"a virtual supply puts no time between the two (the first record of a link decides)",
       [&](plancheck::PlanInput& input) {
         // The same link is given twice, first virtual and then not. A second record that counted
         // would bring back the message about 16:30. The flag is written once as the string "TRUE"
         // and once as a boolean, and both forms are read.
         input.fulfillment = parseJson("[" + dToB + R"("demand": {"operationId": "B"}, "isVirtual": "TRUE"},)" +
                                       dToB + R"("demand": {"operationId": "B"}, "isVirtual": false}])");
       },
       {}},
      {"a customer order's supply and a purchase link nothing",
       [&](plancheck::PlanInput& input) {
         // Each record fails on one side: the first on the type of its demand, the second on the
         // type of its supply. Both name D and B, so either would bring the 16:30 message if its
         // type were ignored.
         input.fulfillment = parseJson("[" + dToB + R"("demand": {"type": "CUSTOMER_ORDER_DEMAND", "id": "B"}},
             {"supply": {"type": "PURCHASE_ORDER_SUPPLY", "operationId": "D"}, "demand": {"operationId": "B"}}])");
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plancheck::PlanInput input = plantInput();
    c.change(input);
    EXPECT_EQ(c.violations, plancheck::checkPlan(cleanPlan(), input));
  }
}

// B begins at 09:45, 15 minutes after A ends, before the 30 minutes of gap
// are over. Pieces the floor reported are facts: two of them stand whatever
// their link says, while a planned piece is judged against a reported one.
TEST(PlanChecker, TwoReportedPiecesStandWhateverTheirLinkSays) {
  const std::string tooEarly =
      "routing A -> B (NONE, gap 1800s): B begins 2026-01-05 09:45:00, before 2026-01-05 10:00:00 (A ends "
      "2026-01-05 09:30:00)";
  // A finished report closes its window with "processEndTime", a running one with "currentTime".
  // Both windows and quantities match the plan as changed below, because a report the plan does
  // not hold at its window would add a message of its own.
  const std::string onA = R"({"operationId": "A", "resourceId": "SAW", "status": "finished",
      "processBeginTime": "2026-01-05 09:00:00", "processEndTime": "2026-01-05 09:30:00", "quantity": 10})";
  const std::string onB = R"({"operationId": "B", "resourceId": "WELDER", "status": "processing",
      "processBeginTime": "2026-01-05 09:45:00", "currentTime": "2026-01-05 10:15:00", "quantity": 10})";
  // A link is exempt just when both of its ends are reported. With one report, whether on A or on
  // B, the other piece is still planned and could have been placed elsewhere, so the same message
  // is expected both times.
  const struct {
    std::string feedback;
    std::vector<std::string> violations;
  } cases[] = {
      {"[" + onA + ", " + onB + "]", {}},
      {"[" + onB + "]", {tooEarly}},
      {"[" + onA + "]", {tooEarly}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feedback);
    plancheck::PlanInput input = plantInput();
    input.feedback = parseJson(c.feedback);
    Json::Value plan = cleanPlan();
    moveTo(plan, "B", "09:45:00", "10:15:00");
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, input));
  }
}

// A -> B and C -> D in a plan of a known direction: forwards, each placed
// share of an operation has the units of each backlog predecessor it pairs
// with placed, unless the floor reported the piece where it stands.
TEST(PlanChecker, AForwardPlanPlacesNoShareWhosePredecessorWorkHasNoPiece) {
  // An unscoped enum, so a value converts to a number by itself; the trace below uses that to
  // print it.
  enum Split { whole, splitA, splitBoth, thirdsOfA };
  struct Case {
    const char* direction;
    const char* unplaced;  // the operation left without pieces, with a reason
    // A in two shares of 5, the second without work; B too; A in three
    // shares each written as 3.33 (the written quantities' rounding); or whole
    Split split;
    const char* feedback;
    std::vector<std::string> violations;
  };
  const std::string bPlaced =
      "forward plan places B at 2026-01-05 10:00:00 while its predecessor A has no piece";
  // Units are counted as a half-open range over the operation's quantity. A's first share covers
  // [0, 5) and is placed, the second covers [5, 10) and is not, so a whole B lacks the second
  // range.
  const std::string bShareUnpaired =
      "forward plan places B at 2026-01-05 10:00:00 while units [5, 10) of its predecessor A that it pairs with "
      "have no piece";
  // Has to outlive the table below, which keeps just a pointer into this string.
  const std::string bReported = R"([{"operationId": "B", "resourceId": "WELDER", "status": "processing",
      "processBeginTime": "2026-01-05 10:00:00", "currentTime": "2026-01-05 10:30:00", "quantity": 10}])";
  // The rule looks from a placed operation back to its predecessor, so leaving out B while A is
  // placed is no violation. It also depends on the direction: the same gaps pass in a reverse plan
  // and in one whose direction is empty.
  const std::vector<Case> cases = {
      {"Positive", "", whole, "[]", {}},
      {"Positive", "A", whole, "[]", {bPlaced}},
      {"Positive", "A", whole, bReported.c_str(), {}},
      {"Positive", "B", whole, "[]", {}},
      {"Positive", "", splitA, "[]", {bShareUnpaired}},
      {"Positive", "", splitBoth, "[]", {}},
      {"Positive", "", thirdsOfA, "[]", {}},
      {"Reverse", "A", whole, "[]", {}},
      {"Reverse", "", splitA, "[]", {}},
      {"", "A", whole, "[]", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.direction) + " without " + c.unplaced + ", split " + std::to_string(c.split) +
                 ", reports " + c.feedback);
    plancheck::PlanInput input = plantInput();
    input.direction = c.direction;
    input.feedback = parseJson(c.feedback);
    Json::Value plan = cleanPlan();
    if (*c.unplaced) {
      withReason(recordOf(plan, c.unplaced))["schedules"] = Json::arrayValue;
      uncover(plan, {c.unplaced}, "75%");
    }
    // Three shares of 3.33 make 9.99 of 10 units. The missing 0.01 must count neither as a
    // shortfall nor as units without a piece, so the figures are left at 100%. The last share ends
    // at 09:30 as the whole A did, which keeps B's gap intact.
    if (c.split == thirdsOfA) {
      const char* const bounds[] = {"09:00:00", "09:10:00", "09:20:00", "09:30:00"};
      for (int i = 0; i < 3; ++i) shareOf(plan, "A", i, "SAW", bounds[i], bounds[i + 1], 3.33);
    } else if (c.split != whole) {
      // The first share takes A's whole window and the second gets the same one just to be built;
      // its pieces are emptied on the next line and it keeps a reason instead. A is then half
      // placed, and the missing half is explained.
      shareOf(plan, "A", 0, "SAW", "09:00:00", "09:30:00", 5);
      withReason(shareOf(plan, "A", 1, "SAW", "09:00:00", "09:30:00", 5))["schedules"] = Json::arrayValue;
    }
    if (c.split == splitA) uncover(plan, {"A"}, "75%");
    // A and B are both short here, so one call names them together and the cover is two of four.
    // B's placed share pairs with A's placed one; the other share of B has no piece and so asks
    // nothing of A.
    if (c.split == splitBoth) {
      shareOf(plan, "B", 0, "WELDER", "10:00:00", "10:30:00", 5);
      withReason(shareOf(plan, "B", 1, "WELDER", "10:00:00", "10:30:00", 5))["schedules"] = Json::arrayValue;
      uncover(plan, {"A", "B"}, "50%");
    }
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, input));
  }
}

// The question here is whether an operation that had a piece before still has one after, in that
// order of arguments. Other rules, such as gaps, overlaps or figures, are not part of the expected
// result.
TEST(PlanChecker, NamesEveryOperationAStepTookOffThePlan) {
  const plancheck::PlanInput input = plantInput();
  const Json::Value before = cleanPlan();
  Json::Value after = cleanPlan();
  EXPECT_EQ(std::vector<std::string>(), plancheck::checkKeptPlacements(before, after, input));
  // A keeps one share of 5 out of 10 units. That is less than before but still a placement, so A
  // is not named.
  shareOf(after, "A", 0, "SAW", "09:00:00", "09:15:00", 5);
  // C loses its pieces but gains a reason, and D loses its whole record. Both are named: a reason
  // explains an unplaced operation in checkPlan but does not excuse a lost placement here.
  withReason(recordOf(after, "C"))["schedules"] = Json::arrayValue;
  removeRecord(after, "D");
  EXPECT_EQ((std::vector<std::string>{"backlog operation C was placed and is placed no more",
                                      "backlog operation D was placed and is placed no more"}),
            plancheck::checkKeptPlacements(before, after, input));
  // With the arguments swapped C and D go from unplaced to placed, and gaining a placement is
  // nothing to report.
  EXPECT_EQ(std::vector<std::string>(), plancheck::checkKeptPlacements(after, before, input));
}

// The one-pass outcomes agree with the question asked of one operation, for
// an operation's own record, its split pieces, a sub-operation written under
// its parent and a record left with a reason.
TEST(PlanChecker, TellsEveryOperationsOutcomeInOnePass) {
  Json::Value plan = cleanPlan();
  shareOf(plan, "A", 0, "SAW", "09:00:00", "09:15:00", 5);
  shareOf(plan, "A", 1, "SAW", "09:15:00", "09:30:00", 5);
  // This share gets an id of its own beside its parent's. It must show up under "B-1" and also
  // under "B", whose own record shareOf has emptied.
  Json::Value& sub = shareOf(plan, "B", 0, "WELDER", "10:00:00", "10:30:00");
  sub["operationId"] = "B-1";
  withReason(recordOf(plan, "C"))["schedules"] = Json::arrayValue;
  const std::map<std::string, plancheck::OperationOutcome> outcomes = plancheck::outcomesOf(plan);
  // An operation the plan does not mention gets no entry at all, not an entry marked as not found.
  EXPECT_EQ(0u, outcomes.count("E"));
  for (const std::string id : {"A", "B", "B-1", "C", "D", "F", "G1", "H3"}) {
    SCOPED_TRACE(id);
    const plancheck::OperationOutcome one = plancheck::outcomeOf(plan, id);
    // ASSERT and not EXPECT: the lookup below would throw for a missing entry and end the test
    // with a less helpful message.
    ASSERT_EQ(1u, outcomes.count(id));
    const plancheck::OperationOutcome& all = outcomes.at(id);
    EXPECT_TRUE(all.found);
    // Compares all the fields at once as tuples. A field added to the outcome has to be added on
    // both sides, or the two functions could differ in it unnoticed.
    EXPECT_EQ(std::make_tuple(one.found, one.hasPieces, one.hasReasons, one.reasonTypes, one.begin, one.end,
                              one.resources, one.units),
              std::make_tuple(all.found, all.hasPieces, all.hasReasons, all.reasonTypes, all.begin, all.end,
                              all.resources, all.units));
  }
  // 5 + 5 from the two shares. A's own record still says 10 but has no pieces, and counting it as
  // well would give 20.
  EXPECT_EQ(10.0, outcomes.at("A").units);
  EXPECT_TRUE(outcomes.at("C").hasReasons && !outcomes.at("C").hasPieces);
}

TEST(PlanChecker, ReadsInstantsAndDurationsAsTheFilesWriteThem) {
  // Fixes the zero point of the scale; the sums below fix its unit, one microsecond, with 1000000
  // to the second. A date without a time means midnight, and 2024 being a leap year puts exactly
  // one day between 29 February and 1 March.
  EXPECT_EQ(0, plancheck::parseInstant("1970-01-01 00:00:00"));
  EXPECT_EQ(plancheck::parseInstant("2026-01-05"), plancheck::parseInstant("2026-01-05 00:00:00"));
  EXPECT_EQ(86400LL * 1000000, plancheck::parseInstant("2024-03-01") - plancheck::parseInstant("2024-02-29"));
  // The ".5" is a fraction of a second and not a count of microseconds, so it comes back as
  // ".500000". Whole seconds are printed without a fraction, as the messages in the other tests
  // show.
  EXPECT_EQ("2026-01-05 08:30:00.500000", plancheck::formatInstant(plancheck::parseInstant("2026-01-05 08:30:00.5")));
  // Hours in a duration may pass 24: 27 hours and 5 minutes stay one value and do not wrap into a
  // day. In the next line the leading minus applies to the whole duration, so "-00:01:30" is minus
  // 90 seconds.
  EXPECT_EQ(27LL * 3600 * 1000000 + 5 * 60 * 1000000, plancheck::parseDuration("27:05:00"));
  EXPECT_EQ(-90LL * 1000000, plancheck::parseDuration("-00:01:30"));
  // A month out of range, a "T" between date and time, a time without a date, and text after a
  // complete instant. Each must throw and not be read as far as it goes.
  for (const char* bad : {"2026-13-01 00:00:00", "2026-01-05T08:00:00", "08:00", "2026-01-05 08:00:00 x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(plancheck::parseInstant(bad), std::runtime_error);
  }
}

// Changeovers on a "Dynamic" LATHE (group TURNING), open 08:00 to 17:00:
// P1 -> P3 asks 30 minutes of setup (the exact row outranks the wildcard
// row of an hour, whose priority is lower), P3 -> P1 a 10-minute cleanup
// and a 20-minute setup (a row for another group asks more), P3 -> P3
// nothing. The good plan: X (P1) 08:00-09:00,
// Y (P3) set up 09:00-09:30 and run to 10:30, Z (P3) 10:30-11:30 then
// cleaned to 11:40, W (P1) set up to 12:00 and run to 13:00. A pair with
// a later step of a linked line is worded apart.
TEST(PlanChecker, ChangeoversOnDynamicResourcesFollowTheProductTable) {
  // A plant of its own, with no transport, backlog or combinations, and operations without links
  // or quantities, so changeovers are all there is to report. Y is operations[1], which the case
  // of the linked line relies on.
  plancheck::PlanInput input;
  input.resources = parseJson(R"({"singleResources": [{"resourceId": "LATHE", "groupId": "TURNING",
    "dynamicSetupandCleanupDurationLogic": "Dynamic",
    "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"}]}]})");
  input.operations = parseJson(R"([
    {"operationId": "X", "workOrderId": "W1", "operationOnResource": [{"resourceId": "LATHE"}]},
    {"operationId": "Y", "workOrderId": "W3", "operationOnResource": [{"resourceId": "LATHE"}]},
    {"operationId": "Z", "workOrderId": "W3", "operationOnResource": [{"resourceId": "LATHE"}]},
    {"operationId": "W", "workOrderId": "W1", "operationOnResource": [{"resourceId": "LATHE"}]}])");
  input.workOrders = parseJson(R"([{"id": "W1", "productId": "P1"}, {"id": "W3", "productId": "P3"}])");
  // The "dur" beside "prev" is the cleanup after the earlier product, the one beside "next" the
  // setup before the later one. So P3 -> P1 asks 600 s and 1200 s. The wildcard row would also fit
  // P3 -> P3, yet no time is asked between two pieces of one product.
  input.productSwitches = parseJson(R"([
    {"resourceGroupId": "*", "resourceId": "*", "priority": 5,
     "prev": {"series": "*", "productId": "*"}, "next": {"series": "*", "productId": "P3", "dur": "01:00:00"}},
    {"resourceGroupId": "TURNING", "resourceId": "LATHE",
     "prev": {"series": "*", "productId": "P1"}, "next": {"series": "*", "productId": "P3", "dur": "00:30:00"}},
    {"resourceGroupId": "OTHER", "resourceId": "*",
     "prev": {"series": "", "productId": "P3", "dur": "02:00:00"}, "next": {"series": "", "productId": "P1"}},
    {"resourceGroupId": "TURNING", "resourceId": "LATHE",
     "prev": {"series": "", "productId": "P3", "dur": "00:10:00"}, "next": {"series": "", "productId": "P1", "dur": "00:20:00"}}])");
  // The cases address pieces by position. In Y and W, schedules[1] is the setup; in Z it is a
  // setup of no length and the cleanup is schedules[2]. Keep this order when adding pieces.
  const auto goodPlan = [] {
    Json::Value unit;
    Json::Value& records = unit["operations"];
    records.append(record("X", "LATHE", "08:00:00", "09:00:00"));
    records.append(record("Y", "LATHE", "09:30:00", "10:30:00"));
    records[1]["schedules"].append(piece("setupSchedule", "LATHE", "09:00:00", "09:30:00"));
    records.append(record("Z", "LATHE", "10:30:00", "11:30:00"));
    records[2]["schedules"].append(piece("setupSchedule", "LATHE", "10:30:00", "10:30:00"));
    records[2]["schedules"].append(piece("cleanupSchedule", "LATHE", "11:30:00", "11:40:00"));
    records.append(record("W", "LATHE", "12:00:00", "13:00:00"));
    records[3]["schedules"].append(piece("setupSchedule", "LATHE", "11:40:00", "12:00:00"));
    Json::Value plan;
    plan["operations"].append(Json::Value());
    plan["operations"][0]["planUnits"].append(unit);
    return plan;
  };
  // The return type is spelled out because a lambda would otherwise return a copy, and the cases'
  // writes to the setup times would never reach the plan.
  const auto setupOf = [](Json::Value& plan, const std::string& id) -> Json::Value& {
    return recordOf(plan, id)["schedules"][1]["occupyTime"][0];
  };
  // The prefix gives the end and the begin of the two processes, and the time between them is
  // where setup and cleanup are measured. For Z and W below that is 11:30 to 12:00, not from the
  // end of Z's cleanup.
  const std::string yAfterX =
      "changeover on LATHE from X (P1, ends 2026-01-05 09:00:00) to Y (P3, begins 2026-01-05 09:30:00): ";
  const std::string wAfterZ =
      "changeover on LATHE from Z (P3, ends 2026-01-05 11:30:00) to W (P1, begins 2026-01-05 12:00:00): ";
  struct Case {
    const char* name;
    std::function<void(Json::Value& plan, plancheck::PlanInput& input)> change;
    std::vector<std::string> violations;
  };
  const std::vector<Case> cases = {
      {"good plan", [](Json::Value&, plancheck::PlanInput&) {}, {}},
      {"missing setup",
       [&](Json::Value& plan, plancheck::PlanInput&) { recordOf(plan, "Y")["schedules"].removeIndex(1, nullptr); },
       {yAfterX + "setup of Y lasts 0s between the processes, the changeover table asks 1800s"}},
      {"short setup",
       [&](Json::Value& plan, plancheck::PlanInput&) { setupOf(plan, "Y")["timeBegin"] = "2026-01-05 09:15:00"; },
       {yAfterX + "setup of Y lasts 900s between the processes, the changeover table asks 1800s"}},
      {"setup before the earlier process",
       [&](Json::Value& plan, plancheck::PlanInput&) {
         // X is shortened to make room for a full 30-minute setup before it. Its length would be
         // enough, but none of it lies between X's end at 09:00 and Y's begin at 09:30, so it
         // counts as 0 s.
         moveTo(plan, "X", "08:30:00", "09:00:00");
         setupOf(plan, "Y")["timeBegin"] = "2026-01-05 08:00:00";
         setupOf(plan, "Y")["timeEnd"] = "2026-01-05 08:30:00";
       },
       {yAfterX + "setup of Y lasts 0s between the processes, the changeover table asks 1800s"}},
      {"missing cleanup and setup",
       [&](Json::Value& plan, plancheck::PlanInput&) {
         // Setup and cleanup are judged separately, each against its own length in the table. The
         // expected order is the setup of the later piece first, then the cleanup of the earlier
         // one.
         recordOf(plan, "Z")["schedules"].removeIndex(2, nullptr);
         recordOf(plan, "W")["schedules"].removeIndex(1, nullptr);
       },
       {wAfterZ + "setup of W lasts 0s between the processes, the changeover table asks 1200s",
        wAfterZ + "cleanup of Z lasts 0s between the processes, the changeover table asks 600s"}},
      {"a frozen piece keeps its own setup",
       [](Json::Value& plan, plancheck::PlanInput& input) {
         // The table asks 20 minutes of setup before W, but W is frozen and came without one, so
         // none is asked of the plan. Z is still planned work and keeps its cleanup.
         recordOf(plan, "W")["schedules"].removeIndex(1, nullptr);
         input.resources["singleResources"][0]["fixedSchedules"] = parseJson(R"([{"processSchedule":
           {"operationId": "W", "occupyTime": [{"timeBegin": "2026-01-05 12:00:00", "timeEnd": "2026-01-05 13:00:00"}]}}])");
       },
       {}},
      {"reported pieces keep the switch pieces of their reports",
       [&](Json::Value& plan, plancheck::PlanInput& input) {
         // Z has lost its cleanup and W's setup lasts a single second, both far below what the
         // table asks. Since both pieces stand at their reported windows, neither length is
         // judged.
         recordOf(plan, "Z")["schedules"].removeIndex(2, nullptr);
         setupOf(plan, "W")["timeBegin"] = "2026-01-05 11:59:59";
         input.feedback = parseJson(R"([
           {"operationId": "Z", "resourceId": "LATHE", "status": "finished",
            "processBeginTime": "2026-01-05 10:30:00", "processEndTime": "2026-01-05 11:30:00"},
           {"operationId": "W", "resourceId": "LATHE", "status": "processing",
            "processBeginTime": "2026-01-05 12:00:00", "currentTime": "2026-01-05 13:00:00"}])");
       },
       {}},
      {"frozen work the result does not hold",
       [&](Json::Value& plan, plancheck::PlanInput& input) {
         // X is missing from the result but its frozen window still counts as the work before Y.
         // The setup from 09:20 to 09:30 is therefore measured against X and found 20 minutes
         // short.
         removeRecord(plan, "X");
         input.resources["singleResources"][0]["fixedSchedules"] = parseJson(R"([{"processSchedule":
           {"operationId": "X", "occupyTime": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 09:00:00"}]}}])");
         setupOf(plan, "Y")["timeBegin"] = "2026-01-05 09:20:00";
       },
       {"frozen X processSchedule on LATHE is missing from the result",
        yAfterX + "setup of Y lasts 600s between the processes, the changeover table asks 1800s"}},
      {"a later step of a linked line, placed with its line",
       [&](Json::Value& plan, plancheck::PlanInput& input) {
         // V and Y run side by side from 09:30 to 10:30 as two steps of line L, which satisfies
         // SSEE with no gap. Y's setup is gone, and because Y is the later step of its line the
         // message says "beside linked line L".
         recordOf(plan, "Y")["schedules"].removeIndex(1, nullptr);
         input.resources["singleResources"].append(parseJson(R"({"resourceId": "PRESS",
           "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"}]})"));
         input.operations.append(parseJson(R"({"operationId": "V", "workOrderId": "W3", "nextOperationId": "Y",
           "operationOnResource": [{"resourceId": "PRESS", "connId": "L"}]})"));
         input.operations[1]["connType"] = "SSEE";
         input.operations[1]["operationOnResource"][0]["connId"] = "L";
         plan["operations"][0]["planUnits"][0]["operations"].append(record("V", "PRESS", "09:30:00", "10:30:00"));
       },
       {"changeover on LATHE beside linked line L from X (P1, ends 2026-01-05 09:00:00) to Y (P3, begins "
        "2026-01-05 09:30:00): setup of Y lasts 0s between the processes, the changeover table asks 1800s"}},
      {"not a dynamic resource",
       [](Json::Value& plan, plancheck::PlanInput& input) {
         // The good plan without Y's setup is a violation on a "Dynamic" resource, as shown above.
         // With another value in this field the product table is not applied to the resource.
         recordOf(plan, "Y")["schedules"].removeIndex(1, nullptr);
         input.resources["singleResources"][0]["dynamicSetupandCleanupDurationLogic"] = "Max";
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because `input` is shared by the cases; changes to the resources or reports must not
    // leak into the next one.
    plancheck::PlanInput changed = input;
    Json::Value plan = goodPlan();
    c.change(plan, changed);
    EXPECT_EQ(c.violations, plancheck::checkPlan(plan, changed));
  }
}

}  // namespace
