#pragma once

#include <json/value.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace plancheck {

// The input files a plan is judged against, as plain JSON. A file that is
// absent reads as null: every input file except the operations and resources
// is optional to a run.
struct PlanInput {
  Json::Value resources;       // resource.json
  Json::Value operations;      // operation.json
  Json::Value backlog;         // operationsNeedSchedule.json
  Json::Value transport;       // transportationDuration.json
  Json::Value workOrders;      // workorder.json
  // combinationProduction.json and groupOperations.json, their records in
  // one list: the operations each combination makes together ("operations").
  Json::Value combinations;
  // feedback.json: the shop floor's reports, facts every plan keeps. A
  // report on a frozen piece moves it: the piece stands at its report.
  Json::Value feedback;
  // operationsNeedCancelled.json: the pieces a cancellation gives back to
  // their operations. A frozen piece named here leaves the plan and is
  // listed under "cancelledOperations".
  Json::Value cancelled;
  // switchDurForProduct.json and product.json: the changeovers between
  // products and the products' series they are matched by.
  Json::Value productSwitches;
  Json::Value products;
  // The run's "scheduleDirection" ("Positive", "Reverse"), from the
  // confLoader of the "conf.json" beside the input folder; empty when
  // unknown, which skips the checks that depend on it.
  std::string direction;
  // The cut a re-plan begins at ("%Y-%m-%d %H:%M:%S"): no piece but a fact
  // (frozen input, a report) begins before it. Empty: not checked.
  std::string planBegin;
  // fulfillment.json: a record whose supply is of kind "WORK_ORDER_SUPPLY"
  // and whose demand is of kind "WORK_ORDER_DEMAND" links the supplying
  // operation before the demanding one, as a routing link does. A link the
  // file marks virtual ("isVirtual") puts no time between the two.
  Json::Value fulfillment;
};

// Reads a JSON file; a file that does not parse throws std::runtime_error
// naming it. `missing` is returned when the file does not exist.
Json::Value readJsonFile(const std::string& path, const Json::Value& missing = Json::Value());

PlanInput readPlanInput(const std::string& inputFolder);

// Instants and durations as the files write them ("%Y-%m-%d %H:%M:%S", a bare
// date meaning midnight; "%H:%M:%S" with hours past 24 and an optional
// sign), in microseconds. Throws std::runtime_error on any other text.
long long parseInstant(const std::string& text);
long long parseDuration(const std::string& text);
std::string formatInstant(long long micros);

// Whole-plan checks of a result document, worked out from the result and the
// input alone so that a fault of the planner cannot hide behind the same
// fault in the checker: capacity per resource kind, working calendars,
// routing links with their gaps, those of linked material lines among them
// (from process piece to process piece, so a
// successor may begin during its predecessor's cleanup; two pieces that are
// frozen input or stand at their reports are facts whatever their link
// says), frozen work, and
// the quantities: every record written under an input operation holds its
// quantity, the units a backlog operation's records place stay within its
// quantity and any rest carries a failure reason; where the result holds
// its "kpi", "demandSum", "uncoverInfo" and "coverPercent" agree with that
// accounting and name only operations of the result. Every report of the
// feedback file that names a resource and its times stands in the plan: a
// piece of the reported operation on that resource whose process begins at
// the reported begin and ends at the reported end (or current time). A
// combination's
// piece, written under each operation it makes (with that operation's
// share of the units), is one placement that counts for each. A piece
// that takes time names a resource and writes units of its operation. In a
// forward plan each placed share of an operation (other than frozen or
// reported work) has the units of every backlog predecessor that it pairs
// with placed. Each
// frozen piece named in the cancellation file is off the plan and listed as
// cancelled. Given the cut a re-plan begins at, no other piece begins
// before it. No piece the plan places (not frozen input, not at a
// report) begins its process before the release date of its operation
// ("earliestBeginTime") or of its operation's work order. Tool bookings,
// unavailable resources and sum limits are judged as checkResourceBookings
// (PlanCheckerResources.h) says. Each
// violation is one line naming the operations, resources and times involved;
// an empty list means the plan holds.
std::vector<std::string> checkPlan(const Json::Value& result, const PlanInput& input);

// The changeover check, part of checkPlan: on a resource whose setup and
// cleanup durations are "Dynamic", two consecutive pieces of different
// products keep the changeover that the product table gives for the pair:
// the later piece's setup and the earlier piece's cleanup lie between the
// two processes on that resource and last at least as long as the table
// says (a piece the input fixes keeps its own).
std::vector<std::string> checkChangeovers(const Json::Value& result, const PlanInput& input);

// Where one operation of a result ended up: its pieces (own record and split
// children) and its failure reasons.
struct OperationOutcome {
  bool found = false;
  bool hasPieces = false;
  bool hasReasons = false;
  std::vector<std::string> reasonTypes;
  long long begin = 0;  // earliest begin of any piece; meaningful when hasPieces
  long long end = 0;    // latest end of any piece; meaningful when hasPieces
  std::set<std::string> resources;  // of the pieces' work
  double units = 0;                 // the quantities of the records with work
};

OperationOutcome outcomeOf(const Json::Value& result, const std::string& operationId);

// The outcome of every operation the result writes a record under, in one
// pass over the result: outcomesOf(result)[id] is outcomeOf(result, id) for
// each id it holds, and an id it does not hold is not found.
std::map<std::string, OperationOutcome> outcomesOf(const Json::Value& result);

// What a step kept of the plan it was given: every backlog operation that
// `before` places (whole or in part) is still placed in `after`. One line
// per operation lost.
std::vector<std::string> checkKeptPlacements(const Json::Value& before, const Json::Value& after,
                                             const PlanInput& input);

}  // namespace plancheck
