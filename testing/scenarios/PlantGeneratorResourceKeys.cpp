#include "PlantGeneratorResourceKeys.h"

#include <json/value.h>

#include <algorithm>
#include <string>

#include "PlanChecker.h"
#include "PlantDraw.h"
#include "PlantGenerator.h"
#include "PlantGeneratorDemand.h"

namespace plancheck {

namespace {

// The family's engines, one per file it draws on: seeded apart from every
// other family's and from each other.
Draw keyDraw(unsigned seed, unsigned file) { return Draw(seed * 3266489917u + 668265263u + file * 7919u); }

enum File : unsigned {
  kResources = 0,
  kFurnaceHooks,
  kToolSwitches,
  kProductSwitches,
  kFulfilment,
  kFrozenSlots,
  kTextRules
};

// The names of the spec that says how many hooks a heat needs on the
// furnace and of the flag that lets heats share hanging points: the hook
// rule's own names, or the names it takes when none are given.
struct HookNames {
  const char* amountName;
  const char* amountKey;
  const char* flagName;
  const char* flagKey;
};
const HookNames kHookNames[] = {{"hooks", "hooks", "hang-flag", "hang-flag"},
                                {"单挂点挂钩数量", "capacity", "同一挂点标识", "matchPointFlag"}};

Json::Value namedSpec(const char* kind, const char* name, const char* key, const Json::Value& value) {
  Json::Value out;
  out[kind]["name"] = name;
  out[kind]["key"] = key;
  out[kind]["value"] = value;
  return out;
}

// Whether the slot overlaps a fixed piece of the record: a "frozen" tag
// there would keep the piece's own work out of its window.
bool holdsFixedWork(const Json::Value& record, const Json::Value& slot) {
  const long long begin = parseInstant(slot["timeBegin"].asString());
  const long long end = parseInstant(slot["timeEnd"].asString());
  for (const Json::Value& element : record["fixedSchedules"]) {
    for (const std::string& type : element.getMemberNames()) {
      for (const Json::Value& piece : element[type]["occupyTime"]) {
        if (parseInstant(piece["timeBegin"].asString()) < end && begin < parseInstant(piece["timeEnd"].asString())) {
          return true;
        }
      }
    }
  }
  return false;
}

// Units and the "frozen" tag on some calendar slots; units never above the
// record's capacity, which the slot would raise otherwise.
void drawSlots(Draw& draw, Json::Value& record) {
  const int most = std::max(1, record.get("maxBatchSize", 1).asInt());
  const bool units = draw.chance(30);
  const bool tags = draw.chance(20);
  for (Json::Value& slot : record["availableTimes"]) {
    if (units && draw.chance(30) && !slot.isMember("blockCount")) slot["blockCount"] = draw.between(1, std::min(most, 4));
    if (tags && draw.chance(25) && !slot.isMember("tags")) {
      slot["tags"] = Json::arrayValue;
      if (draw.chance(50) && !holdsFixedWork(record, slot)) slot["tags"].append("frozen");
    }
  }
}

// What a shop floor's record of frozen work may say of each of its slots:
// the shift it ran in, the units and the efficiency it ran at, and the
// "frozen" tag. Units never above the record's capacity.
void drawFrozenSlots(Draw& draw, Json::Value& file) {
  if (!draw.chance(70)) return;
  static const char* const kShifts[] = {"day", "night", "A"};
  static const double kEfficiencies[] = {1.0, 0.8, 1.25};
  for (const std::string& kind : file.getMemberNames()) {
    if (!file[kind].isArray()) continue;
    for (Json::Value& record : file[kind]) {
      const int most = std::max(1, record.get("maxBatchSize", 1).asInt());
      for (Json::Value& element : record["fixedSchedules"]) {
        for (const std::string& type : element.getMemberNames()) {
          for (Json::Value& slot : element[type]["occupyTime"]) {
            if (draw.chance(40) && !slot.isMember("shift")) slot["shift"] = kShifts[draw.below(3)];
            if (draw.chance(30) && !slot.isMember("blockCount")) slot["blockCount"] = draw.between(1, std::min(most, 3));
            if (draw.chance(30) && !slot.isMember("processEfficiency")) {
              slot["processEfficiency"] = kEfficiencies[draw.below(3)];
            }
            if (draw.chance(25) && !slot.isMember("tags")) {
              slot["tags"] = Json::arrayValue;
              if (draw.chance(50)) slot["tags"].append("frozen");
            }
          }
        }
      }
    }
  }
}

// One or two production cycles of distinct lengths.
Json::Value productionCycles(Draw& draw) {
  Json::Value cycles(Json::arrayValue);
  const int count = draw.between(1, 2);
  const int first = draw.between(4, 8);
  for (int c = 0; c < count; ++c) {
    Json::Value cycle;
    cycle["continuousProductionDur"] = duration((first + 4 * c) * 60);
    cycle["switchDur"] = duration(draw.between(1, 4) * 15);
    cycle["toleranceDur"] = duration(draw.between(1, 3) * 10);
    cycles.append(cycle);
  }
  return cycles;
}

// The resource's own specs: a zone (a spec of any value), a finish, a width.
Json::Value ownSpecs(Draw& draw) {
  static const char* const kZones[] = {"A", "B"};
  static const char* const kFinishes[] = {"matte", "gloss"};
  Json::Value specs(Json::arrayValue);
  if (draw.chance(70)) specs.append(spec("spec", "zone", kZones[draw.below(2)]));
  if (draw.chance(50)) specs.append(spec("strSpec", "finish", kFinishes[draw.below(2)]));
  if (specs.empty() || draw.chance(30)) specs.append(spec("numSpec", "width", draw.between(8, 16) * 100));
  return specs;
}

// Conditions the orders a resource takes must meet: a width within a range
// (or outside it), a colour (or any colour but one); a request named "*"
// applies to a spec of any name.
Json::Value specRequests(Draw& draw) {
  static const char* const kColours[] = {"red", "blue", "green"};
  Json::Value requests(Json::arrayValue);
  const int kinds = draw.between(1, 3);  // width, colour, both
  if (kinds != 2) {
    Json::Value request;
    Json::Value& width = request["numSpecReq"];
    const char* name = draw.chance(20) ? "*" : "width";
    width["name"] = name;
    width["key"] = name;
    width["minValue"] = draw.between(8, 10) * 100;
    width["maxValue"] = draw.between(12, 16) * 100;
    if (draw.chance(50)) width["allowed"] = draw.chance(70);
    requests.append(request);
  }
  if (kinds != 1) {
    Json::Value request;
    Json::Value& colour = request["strSpecReq"];
    const char* name = draw.chance(30) ? "*" : "colour";
    colour["name"] = name;
    colour["key"] = name;
    colour["value"] = kColours[draw.below(3)];
    colour["allowed"] = draw.chance(50);
    requests.append(request);
  }
  return requests;
}

// What may not share a parallel resource at one time: different colours,
// widths close together, different products.
Json::Value forbiddenTogether(Draw& draw) {
  Json::Value rules(Json::arrayValue);
  const int count = draw.between(1, 2);
  for (int r = 0; r < count; ++r) {
    Json::Value rule;
    const int kind = draw.below(3);
    if (kind == 0) {
      rule["spec"]["name"] = "colour";
      rule["spec"]["key"] = "colour";
    } else if (kind == 1) {
      rule["numSpec"]["name"] = "width";
      rule["numSpec"]["key"] = "width";
      rule["numSpec"]["maxDifference"] = draw.between(1, 3) * 100;
    } else {
      rule["differentProducts"] = Json::objectValue;
    }
    rules.append(rule);
  }
  return rules;
}

// What a furnace load must keep to: at most so many hooks (what each heat
// needs is a spec of its candidate on the furnace), and perhaps one product.
Json::Value furnaceAssembly(Draw& draw, const HookNames& names) {
  static const char* const kLimits[] = {"hook-limit", "load-limit"};
  Json::Value rules(Json::arrayValue);
  Json::Value hooks;
  Json::Value& rule = hooks["specAmount"];
  rule["name"] = kLimits[draw.below(2)];
  rule["key"] = kLimits[draw.below(2)];
  rule["value"] = draw.between(4, 8);
  rule["amountKey"]["name"] = names.amountName;
  rule["amountKey"]["key"] = names.amountKey;
  rule["specKey"]["name"] = names.flagName;
  rule["specKey"]["key"] = names.flagKey;
  rules.append(hooks);
  if (draw.chance(30)) {
    Json::Value products;
    products["differentProducts"] = Json::objectValue;
    rules.append(products);
  }
  return rules;
}

// The hooks each heat needs on the furnace, and the flag that lets heats of
// one product series share hanging points, on the furnace candidates of
// `records`.
void drawHooks(Draw& draw, Json::Value& records, const HookNames& names) {
  for (Json::Value& record : records) {
    for (Json::Value& candidate : record["operationOnResource"]) {
      if (candidate["resourceId"].asString() != "FUR1") continue;
      candidate["specs"].append(namedSpec("numSpec", names.amountName, names.amountKey, draw.between(1, 3)));
      if (draw.chance(30)) candidate["specs"].append(namedSpec("strSpec", names.flagName, names.flagKey, "yes"));
    }
  }
}

// That pieces of one text spec (a colour, a finish) may not share a
// parallel resource at one time ("strSpec"), on some of the parallel
// resources, beside the rules they drew.
void drawTextRules(Draw& draw, Json::Value& file) {
  static const char* const kKeys[] = {"colour", "finish"};
  if (!file.isMember("multipleResources")) return;
  for (Json::Value& record : file["multipleResources"]) {
    if (!draw.chance(40)) continue;
    Json::Value rule;
    const char* key = kKeys[draw.below(2)];
    rule["strSpec"]["name"] = key;
    rule["strSpec"]["key"] = key;
    const char* list = record.isMember("forbiddenOneTimeSpecs") ? "forbiddenOneTimeSpecs" : "forbiddenOneTimeRules";
    record[list].append(rule);
  }
}

// The furnace's hook rule's names, or none when it has no hook rule.
const HookNames* drawResourceRecords(unsigned seed, Json::Value& file) {
  Draw draw = keyDraw(seed, kResources);
  if (!draw.chance(80)) return nullptr;
  static const char* const kWays[] = {"anywhere", "shiftBeginTime"};
  const HookNames* hooks = nullptr;
  for (const char* kind : {"singleResources", "multipleResources", "furnaceResources"}) {
    if (!file.isMember(kind)) continue;
    // One resource of a kind at most puts conditions on the orders it takes.
    bool requested = false;
    const std::string list = kind;
    for (Json::Value& record : file[kind]) {
      const std::string id = record["resourceId"].asString();
      const bool outsourcing = id == "OUT1";
      // A single resource's capacity written out: more than one unit would let
      // it run pieces side by side, which a single resource never does.
      if (list == "singleResources" && !outsourcing && draw.chance(15) && !record.isMember("maxBatchSize")) {
        record["maxBatchSize"] = 1;
      }
      drawSlots(draw, record);
      if (draw.chance(list == "furnaceResources" ? 35 : 20) && !record.isMember("continuousProductionCycles")) {
        record["continuousProductionCycles"] = productionCycles(draw);
      }
      if (draw.chance(25) && !record.isMember("specs")) record["specs"] = ownSpecs(draw);
      // Not where the input fixes work: that work's orders need not meet them.
      if (!requested && !outsourcing && draw.chance(list == "furnaceResources" ? 25 : 15) &&
          record["fixedSchedules"].empty()) {
        record["specReqs"] = specRequests(draw);
        requested = true;
      }
      if (list != "furnaceResources" && !record.isMember("theWayToGetTimeBlock") && draw.chance(20)) {
        record["theWayToGetTimeBlock"] = kWays[draw.below(2)];
      }
      // A sum limit counts a piece's quantity against "maxBatchSize": only a
      // resource sized for it (the parallel ones the other shapes draw) holds
      // its own frozen pieces under one.
      if (list == "singleResources" && !record.isMember("overlapType") && draw.chance(20)) {
        record["overlapType"] = "TASK_NUM_LIMIT";
      }
      if (list != "singleResources" && !record.isMember("infinity") && draw.chance(20)) {
        record["infinity"] = draw.chance(list == "furnaceResources" ? 50 : 40);
      }
      if (list == "multipleResources" && draw.chance(30)) {
        // The older name of the same list, read when the newer is absent.
        record[draw.chance(70) ? "forbiddenOneTimeRules" : "forbiddenOneTimeSpecs"] = forbiddenTogether(draw);
      }
      if (list == "furnaceResources") {
        if (draw.chance(30) && !record.isMember("dynamicSetupandCleanupDurationLogic")) {
          static const char* const kLogic[] = {"Static", "Dynamic"};
          record["dynamicSetupandCleanupDurationLogic"] = kLogic[draw.below(2)];
        }
        if (draw.chance(30) && !record.isMember("resourceType")) record["resourceType"] = "mainResource";
        if (draw.chance(25) && !record.isMember("overlapType")) record["overlapType"] = "TASK_NUM_LIMIT";
        if (id == "FUR1" && draw.chance(40)) {
          hooks = &kHookNames[draw.below(2)];
          record["furnaceAssembly"] = furnaceAssembly(draw, *hooks);
        }
      }
    }
  }
  return hooks;
}

void drawSwitchRows(Draw& draw, Json::Value& rows, bool tool) {
  static const char* const kTypes[] = {"CLEANING_DISINFECTION", "CLEANING_ACCESSORIES", "TOOLS", "SPECIAL"};
  for (Json::Value& row : rows) {
    if (tool && draw.chance(20) && !row.isMember("type")) row["type"] = kTypes[draw.below(4)];
    if (tool && draw.chance(20) && !row.isMember("priority")) row["priority"] = draw.between(0, 5);
    for (const char* side : {"prev", "next"}) {
      if (!tool && std::string(side) == "next") continue;  // the demand family draws the product rows' next side
      if (draw.chance(15) && !row[side].isMember("allowedTimeRanges")) {
        row[side]["allowedTimeRanges"] = changeoverWindows(draw);
      }
      if (draw.chance(tool ? 30 : 15) && !row[side].isMember("extra")) row[side]["extra"] = changeoverExtras(draw);
    }
  }
}

}  // namespace

void drawResourceKeys(unsigned seed, const std::string& folder, const PlantOptions& options) {
  if (!options.laterShapes || !options.resourceKeys) return;
  const std::string input = folder + "/input/";

  Json::Value resources = readJsonFile(input + "resource.json");
  const HookNames* hooks = drawResourceRecords(seed, resources);
  Draw frozenSlots = keyDraw(seed, kFrozenSlots);
  drawFrozenSlots(frozenSlots, resources);
  Draw textRules = keyDraw(seed, kTextRules);
  drawTextRules(textRules, resources);
  writePlantFile(input + "resource.json", resources);
  if (hooks) {
    // Every heat on the furnace says its hooks: the rule counts a heat
    // without them as none and reports it.
    Draw draw = keyDraw(seed, kFurnaceHooks);
    Json::Value operations = readJsonFile(input + "operation.json");
    drawHooks(draw, operations, *hooks);
    writePlantFile(input + "operation.json", operations);
    Json::Value combinations = readJsonFile(input + "combinationProduction.json");
    if (combinations.isArray() && !combinations.empty()) {
      drawHooks(draw, combinations, *hooks);
      writePlantFile(input + "combinationProduction.json", combinations);
      writePlantFile(input + "groupOperations.json", combinations);
    }
  }

  for (const bool tool : {true, false}) {
    const std::string name = tool ? "switchDurForTool.json" : "switchDurForProduct.json";
    Json::Value rows = readJsonFile(input + name);
    if (!rows.isArray() || rows.empty()) continue;
    Draw draw = keyDraw(seed, tool ? kToolSwitches : kProductSwitches);
    if (!draw.chance(70)) continue;
    drawSwitchRows(draw, rows, tool);
    writePlantFile(input + name, rows);
  }

  Json::Value links = readJsonFile(input + "fulfillment.json");
  if (links.isArray() && !links.empty()) {
    Draw draw = keyDraw(seed, kFulfilment);
    if (draw.chance(60)) {
      for (Json::Value& link : links) {
        if (draw.chance(30) && !link.isMember("isVirtual")) link["isVirtual"] = draw.chance(40);
      }
      writePlantFile(input + "fulfillment.json", links);
    }
  }
}

}  // namespace plancheck
