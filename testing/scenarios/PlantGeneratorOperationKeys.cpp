#include "PlantGeneratorOperationKeys.h"

#include <json/value.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "PlanChecker.h"
#include "PlantDraw.h"
#include "PlantGenerator.h"

namespace plancheck {

namespace {

// The family's engines, one per file it draws on: seeded apart from every
// other family's and from each other.
enum OperationFile : unsigned { kOperations, kCombinations, kProducts, kOrders };
Draw keysDraw(unsigned seed, OperationFile file) { return Draw(seed * 2654435761u + 77003u + file * 104729u); }

Json::Value someSpecs(Draw& draw) {
  Json::Value specs(Json::arrayValue);
  static const char* const kFinish[] = {"matte", "gloss"};
  specs.append(spec("strSpec", "finish", kFinish[draw.below(2)]));
  if (draw.chance(30)) specs.append(spec("numSpec", "width", draw.between(8, 16) * 100));
  return specs;
}

// How many units of work a resource holds at a time ("maxBatchSize", 1
// where the record gives none), by resource id.
std::map<std::string, int> batchSizes(const Json::Value& resources) {
  std::map<std::string, int> sizes;
  for (const std::string& kind : resources.getMemberNames()) {
    for (const Json::Value& resource : resources[kind]) {
      sizes[resource["resourceId"].asString()] = resource.get("maxBatchSize", 1).asInt();
    }
  }
  return sizes;
}

// The resources holding frozen work of some operation (or a part of it).
std::set<std::string> frozenOn(const Json::Value& resources) {
  std::set<std::string> held;
  for (const std::string& kind : resources.getMemberNames()) {
    for (const Json::Value& resource : resources[kind]) {
      if (!resource["fixedSchedules"].empty()) held.insert(resource["resourceId"].asString());
    }
  }
  return held;
}

// A chance of `percent` raised `often` times (at most to three in four): a
// plant holds one or two combination records beside many operations.
bool likely(Draw& draw, int percent, int often) { return draw.chance(std::min(percent * often, 75)); }

// A setup, cleanup or preparation rule: a fixed time, a time per units, or
// both; perhaps with the units a piece counts for, in all or on `resource`
// (at most what `batch` holds).
Json::Value durationRule(Draw& draw, const std::string& resource, int batch, int often) {
  Json::Value rule;
  const int kind = draw.below(3);
  if (kind != 1) rule["fixedDur"] = duration(draw.between(1, 4) * 5);
  if (kind != 0) {
    rule["taskDurationEffective"]["dur"] = duration(draw.between(1, 3));
    rule["taskDurationEffective"]["quantity"] = draw.between(1, 4);
  }
  if (likely(draw, 30, often)) rule["unitBatchSize"] = draw.between(1, batch);
  if (likely(draw, 20, often)) rule["unitBatchSizeWithResource"][resource] = draw.between(1, batch);
  return rule;
}

// The keys of one candidate record. A link type and gap of its own only
// where the operation follows another and the candidate is on no linked
// line; a candidate switched off only beside one that stays on and takes
// any share.
void drawCandidate(Draw& draw, Json::Value& candidate, bool follows, int batch, bool mayDisable, int often) {
  const std::string resource = candidate["resourceId"].asString();
  if (likely(draw, 15, often)) candidate["setupDuration"] = durationRule(draw, resource, batch, often);
  if (likely(draw, 15, often)) candidate["cleanupDuration"] = durationRule(draw, resource, batch, often);
  if (likely(draw, 15, often)) candidate["prepareDur"] = durationRule(draw, resource, batch, often);
  Json::Value& process = candidate["processDuration"];
  if (likely(draw, 15, often)) process["unitBatchSize"] = draw.between(1, batch);
  if (likely(draw, 10, often)) process["unitBatchSizeWithResource"][resource] = draw.between(1, batch);
  if (follows && !candidate.isMember("connId") && likely(draw, 15, often)) {
    static const char* const kConn[] = {"ES", "SS", "EE", "SSEE"};
    candidate["connType"] = kConn[draw.below(4)];
  }
  if (follows && likely(draw, 15, often)) candidate["minTimeConstraint"] = duration(draw.between(1, 4) * 15);
  if (likely(draw, 20, often)) candidate["establishment"] = draw.between(1, 4);
  // Added to the specs a candidate holds already (a furnace's hooks).
  if (likely(draw, 15, often)) {
    for (const Json::Value& spec : someSpecs(draw)) candidate["specs"].append(spec);
  }
  if (likely(draw, 20, often)) candidate["disable"] = mayDisable && draw.chance(50);
  if (!candidate.isMember("resourceType") && likely(draw, 15, often)) candidate["resourceType"] = "mainResource";
}

// The rule of the least piece length, or its older name.
void drawPieceRule(Draw& draw, Json::Value& rule, int often) {
  if (!rule.isMember("needMultipleOfMinDur") && likely(draw, 20, often)) rule["needMultipleOfMinDur"] = false;
  if (likely(draw, 40, often)) rule["splitByShift"] = draw.chance(50);
  if (likely(draw, 40, often)) rule["unit"] = duration(draw.chance(50) ? 1 : 5);
}

// The fixed process time every candidate of `candidates` gives and nothing
// beside it, or "" where one gives a time per unit or another time.
std::string commonFixedDur(const Json::Value& candidates) {
  std::string fixed;
  for (const Json::Value& candidate : candidates) {
    const Json::Value& rule = candidate["processDuration"];
    if (!rule["fixedDur"].isString() || rule.isMember("taskDurationEffective") ||
        (!fixed.empty() && fixed != rule["fixedDur"].asString())) {
      return "";
    }
    fixed = rule["fixedDur"].asString();
  }
  return fixed;
}

// The keys every operation-like record may hold beyond its shape.
void drawRecord(Draw& draw, Json::Value& record, bool pending, const std::map<std::string, int>& sizes,
                const std::set<std::string>& frozen, int often) {
  const bool follows = record.isMember("prevOperationId") || record.isMember("connType");
  // A fixed process time the record gives beside its candidates' rules is
  // the one they all give: a record whose candidates differ keeps none.
  const std::string fixed = commonFixedDur(record["operationOnResource"]);
  if (!fixed.empty() && likely(draw, 20, often)) record["processDur"] = fixed;
  if (likely(draw, 15, often)) record["setupDur"] = duration(draw.between(1, 4) * 5);
  if (likely(draw, 15, often)) record["cleanupDur"] = duration(draw.between(1, 4) * 5);
  if (likely(draw, 15, often)) record["group"] = draw.chance(50) ? "GRP-A" : "GRP-B";
  // A combination's predecessors are its operations'.
  if ((follows || often > 1) && likely(draw, 20, often)) {
    const Json::Value& least = record["minTimeConstraint"];
    const int from = least.isString() ? static_cast<int>(parseDuration(least.asString()) / 60000000LL) : 0;
    record["maxTimeConstraint"] = duration(from + draw.between(2, 8) * 60);
  }
  if (likely(draw, 20, often)) record["roundEarliestBegin"] = draw.chance(50);
  // The backlog sets the status of what it lists.
  if (pending && likely(draw, 20, often)) {
    static const char* const kStatus[] = {"unplanned", "planned", "timeToPlan"};
    record["status"] = kStatus[draw.below(3)];
  }
  if (likely(draw, 15, often)) record["theWayToGetTimeBlock"] = draw.chance(70) ? "anywhere" : "shiftBeginTime";
  for (const char* name : {"minProcessDur", "splitInfo"}) {
    if (record.isMember(name)) drawPieceRule(draw, record[name], often);
  }
  // The lists are walked where the record holds them.
  Json::Value none(Json::arrayValue);
  for (Json::Value& line : record.isMember("operationInputMaterial") ? record["operationInputMaterial"] : none) {
    if (likely(draw, 30, often)) {
      line["altInfo"]["altPartGroup"] = draw.chance(50) ? "ALT-1" : "ALT-2";
      line["altInfo"]["altRate"] = draw.chance(50) ? 1.0 : 0.5;
    }
    // A link type on a line from an operation the routing does not link
    // ("M-": a supplying work order's part).
    if (line["productId"].asString().rfind("M-", 0) == 0 && draw.chance(40)) {
      line["connType"] = draw.chance(50) ? "ES" : "SSEE";
    }
  }
  for (Json::Value& line : record.isMember("operationOutputMaterial") ? record["operationOutputMaterial"] : none) {
    if (likely(draw, 30, often)) line["stockingPointId"] = draw.chance(50) ? "SP1" : "SP2";
  }
  // A candidate may be switched off beside one that takes any share and
  // holds no frozen work.
  Json::Value& candidates = record["operationOnResource"];
  for (Json::ArrayIndex c = 0; c < candidates.size(); ++c) {
    bool other = false;
    for (Json::ArrayIndex o = 0; o < candidates.size(); ++o) {
      const Json::Value& one = candidates[o];
      other = other || (o != c && !one.isMember("maxMadeBatch") && !one.get("disable", false).asBool() &&
                        one.get("resourceType", "mainResource").asString() == "mainResource" &&
                        !one.isMember("altToolCode"));
    }
    const std::string resource = candidates[c]["resourceId"].asString();
    const bool main = candidates[c].get("resourceType", "mainResource").asString() == "mainResource";
    const auto size = sizes.find(resource);
    const int batch = size == sizes.end() ? 1 : std::max(1, size->second);
    drawCandidate(draw, candidates[c], follows, batch, other && main && !frozen.count(resource), often);
  }
}

void drawOperations(unsigned seed, const std::string& input, const std::map<std::string, int>& sizes,
                    const std::set<std::string>& frozen) {
  Draw draw = keysDraw(seed, kOperations);
  if (!draw.chance(75)) return;
  Json::Value operations = readJsonFile(input + "operation.json");
  std::set<std::string> pending;
  for (const Json::Value& id : readJsonFile(input + "operationsNeedSchedule.json", Json::Value(Json::arrayValue))) {
    pending.insert(id.asString());
  }
  for (Json::Value& record : operations) {
    // The records of frozen parts share their parent's.
    if (record.isMember("parentId")) continue;
    drawRecord(draw, record, pending.count(record["operationId"].asString()) > 0, sizes, frozen, 1);
  }
  writePlantFile(input + "operation.json", operations);
}

// The keys an operation record holds that the combination drew none of:
// a link type, release and due bounds, piece rules, the
// plan a re-plan remembers, lines of parts of its own, priority, specs,
// tags; a tool group beside the furnace where the plant has one.
void drawCombinationOwn(Draw& draw, Json::Value& combination, bool tools) {
  // The link its operations have, or the end-to-start one where they
  // differ, replaces the one the record gives.
  static const char* const kConn[] = {"ES", "SS", "EE", "SSEE"};
  if (draw.chance(40)) combination["connType"] = kConn[draw.below(4)];
  if (draw.chance(30)) combination["earliestBeginTime"] = instant(draw.between(0, 1), draw.between(6, 14) * 60);
  if (draw.chance(50)) combination["latestEndTime"] = instant(draw.between(2, 4), 20 * 60);
  if (draw.chance(30)) combination["minTimeConstraint"] = duration(draw.between(1, 4) * 15);
  if (draw.chance(60)) {
    static const int kMinutes[] = {10, 15, 20, 30};
    Json::Value rule;
    rule["minDur"] = duration(kMinutes[draw.below(4)]);
    if (draw.chance(50)) rule["minTimes"] = draw.between(1, 2);
    if (draw.chance(60)) rule["needMultipleOfMinDur"] = draw.chance(50);
    drawPieceRule(draw, rule, 2);
    combination[draw.chance(50) ? "splitInfo" : "minProcessDur"] = rule;
  }
  const std::string furnace = combination["operationOnResource"][0]["resourceId"].asString();
  if (draw.chance(30)) {
    Json::Value last;
    const int day = draw.between(0, 3);
    const int from = draw.between(6, 14) * 60;
    last["processStart"] = instant(day, from);
    last["processEnd"] = instant(day, from + draw.between(2, 6) * 30);
    last["resourceIds"].append(furnace);
    combination["lastScheduled"] = last;
  }
  const std::string id = combination["operationId"].asString();
  if (draw.chance(40)) {
    Json::Value line;
    line["productId"] = "IN-" + id;
    if (draw.chance(50)) line["stockingPointId"] = draw.chance(50) ? "SP1" : "SP2";
    if (draw.chance(50)) line["mainPart"] = draw.chance(50);
    if (draw.chance(40)) line["minTimeConstraint"] = duration(draw.between(1, 4) * 15);
    if (draw.chance(40)) line["connType"] = draw.chance(50) ? "ES" : "SSEE";
    combination["operationInputMaterial"].append(line);
  }
  if (draw.chance(40)) {
    Json::Value line;
    line["productId"] = "OUT-" + id;
    if (draw.chance(50)) line["mainProduct"] = draw.chance(50);
    if (draw.chance(40)) line["minTimeConstraint"] = duration(draw.between(1, 4) * 15);
    combination["operationOutputMaterial"].append(line);
  }
  if (draw.chance(40)) combination["priority"] = draw.between(1, 9);
  if (draw.chance(30)) combination["specs"] = someSpecs(draw);
  if (draw.chance(30)) combination["tags"].append(draw.chance(50) ? "hot" : "line");
  // The furnace's candidate: its time per unit beside the fixed one, a
  // share as large as the whole, a match code where no tool goes with it.
  Json::Value& main = combination["operationOnResource"][0];
  if (draw.chance(30)) {
    main["processDuration"]["taskDurationEffective"]["dur"] = duration(draw.between(1, 3));
    main["processDuration"]["taskDurationEffective"]["quantity"] = draw.between(1, 2);
  }
  if (draw.chance(30)) main["maxMadeBatch"] = combination["quantity"].asInt() + draw.between(0, 5);
  const bool withTools = tools && draw.chance(40);
  if (!withTools && draw.chance(30)) main["matchCode"] = draw.chance(50) ? "M1" : "M2";
  if (withTools) {
    for (const char* tool : {"TL1", "TL2"}) {
      Json::Value candidate;
      candidate["resourceId"] = tool;
      candidate["resourceType"] = "toolResource";
      candidate["altToolCode"] = "TA";
      candidate["processDuration"]["fixedDur"] = main["processDuration"]["fixedDur"];
      combination["operationOnResource"].append(candidate);
    }
  }
}

void drawCombinations(unsigned seed, const std::string& input, const std::map<std::string, int>& sizes,
                      const std::set<std::string>& frozen) {
  Draw draw = keysDraw(seed, kCombinations);
  Json::Value combinations = readJsonFile(input + "combinationProduction.json");
  if (!combinations.isArray() || combinations.empty() || !draw.chance(80)) return;
  const bool tools = sizes.count("TL1") && sizes.count("TL2");
  for (Json::Value& combination : combinations) {
    drawCombinationOwn(draw, combination, tools);
    drawRecord(draw, combination, true, sizes, frozen, 3);
  }
  // One list stands in both combination files.
  writePlantFile(input + "combinationProduction.json", combinations);
  writePlantFile(input + "groupOperations.json", combinations);
}

// Products: their commercial and cycle data (all of it or none), specs and
// a stocking point.
void drawProducts(unsigned seed, const std::string& input) {
  Draw draw = keysDraw(seed, kProducts);
  if (!draw.chance(70)) return;
  Json::Value products = readJsonFile(input + "product.json");
  static const char* const kRatings[] = {"A", "B", "C"};
  for (Json::Value& product : products) {
    if (draw.chance(50)) {
      Json::Value& extra = product["extra"];
      const int rating = draw.below(3);
      extra["creditRating"] = kRatings[rating];
      extra["creditRatingCoeffi"] = 3 - rating;
      extra["miniProductionCycle"] = draw.between(1, 4) * 0.5;
      extra["standardProductionCycle"] = draw.between(2, 8) * 0.5;
      extra["baseResidenceTime"] = duration(draw.between(1, 8) * 60);
    }
    if (draw.chance(40)) product["spec"] = someSpecs(draw);
    if (draw.chance(40)) product["stockingPointId"] = draw.chance(50) ? "SP1" : "SP2";
  }
  writePlantFile(input + "product.json", products);
}

// Work orders and customer orders: a type; customer orders a release and
// specs.
void drawOrders(unsigned seed, const std::string& folder) {
  Draw draw = keysDraw(seed, kOrders);
  if (!draw.chance(70)) return;
  const std::string input = folder + "/input/";
  // Not the types the settings draws add as strangers ("normal", "urgent").
  static const char* const kTypes[] = {"standard", "rush", "trial"};
  Json::Value workOrders = readJsonFile(input + "workorder.json");
  for (Json::Value& order : workOrders) {
    if (draw.chance(40)) order["type"] = kTypes[draw.below(3)];
  }
  writePlantFile(input + "workorder.json", workOrders);
  const Json::Value conf = readJsonFile(folder + "/conf.json");
  const std::string name =
      conf["modules"][1]["dataLoader"].get("orignalOrderFileName", "originalorder.json").asString();
  Json::Value original = readJsonFile(input + name);
  if (!original.isObject() || !original.isMember("customerOrders")) return;
  for (Json::Value& order : original["customerOrders"]) {
    if (draw.chance(40)) order["type"] = kTypes[draw.below(3)];
    if (draw.chance(40)) order["earliestBeginTime"] = instant(draw.between(0, 1), draw.between(0, 23) * 60);
    if (draw.chance(40)) order["spec"] = someSpecs(draw);
  }
  writePlantFile(input + name, original);
}

}  // namespace

void drawOperationKeys(unsigned seed, const std::string& folder, const PlantOptions& options) {
  if (!options.laterShapes || !options.operationKeys) return;
  const std::string input = folder + "/input/";
  const Json::Value resources = readJsonFile(input + "resource.json");
  const std::map<std::string, int> sizes = batchSizes(resources);
  const std::set<std::string> frozen = frozenOn(resources);
  drawOperations(seed, input, sizes, frozen);
  drawCombinations(seed, input, sizes, frozen);
  drawProducts(seed, input);
  drawOrders(seed, folder);
}

}  // namespace plancheck
