#include "SettingsDraws.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <boost/filesystem.hpp>
#include <json/reader.h>
#include <json/writer.h>

#include "ModuleTable.h"
#include "PlanChecker.h"
#include "PlanCheckerResources.h"

namespace fs = boost::filesystem;

namespace soak {

// A namespace of its own: the soak builds as one unit, beside helpers of
// the same names.
namespace settings {

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string compactText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// The stream of one row's draws on one plant: only the engine's raw output
// is used, so every platform draws the same.
class Draw {
 public:
  Draw(unsigned seed, const std::string& label) : seed_(seed), label_(label) {
    std::uint64_t mixed = 0xcbf29ce484222325ULL ^ (seed * 0x9E3779B97F4A7C15ULL);
    for (unsigned char c : label) mixed = (mixed ^ c) * 0x100000001b3ULL;
    engine_.seed(mixed);
  }

  // The stream of the settings drawn after this one's: a stream of its own,
  // so that what this one draws stays as it was.
  Draw& more() {
    if (!more_) more_ = std::make_shared<Draw>(seed_, label_ + "\n more settings");
    return *more_;
  }

  unsigned below(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(engine_() % n); }
  bool chance(unsigned percent) { return below(100) < percent; }
  int between(int least, int most) { return least + static_cast<int>(below(static_cast<unsigned>(most - least + 1))); }

  template <typename T>
  const T& pick(const std::vector<T>& values) {
    return values[below(static_cast<unsigned>(values.size()))];
  }

  // A list of one to all of `values` (none when `values` is empty), in the
  // order given.
  Json::Value someOf(const std::vector<std::string>& values) {
    Json::Value list(Json::arrayValue);
    if (values.empty()) return list;
    const unsigned must = below(static_cast<unsigned>(values.size()));
    for (unsigned i = 0; i < values.size(); ++i) {
      if (i == must || chance(40)) list.append(values[i]);
    }
    return list;
  }

 private:
  std::mt19937_64 engine_;
  unsigned seed_;
  std::string label_;
  std::shared_ptr<Draw> more_;
};

// What the staged plant holds that a setting can name.
struct Plant {
  std::string input;  // the run's input folder
  std::vector<std::string> operationTags;
  std::vector<std::string> resourceTags;
  std::vector<std::string> resourceIds;
  std::vector<std::string> groupIds;
  std::vector<std::string> products;
  std::vector<std::string> workOrderTypes;
  std::vector<std::string> workOrderTags;
  std::vector<std::string> specNames;
  std::vector<std::string> operationIds;
  // the specs the work orders and operations hold, each {"name", "key",
  // "value"}, as their typed records give them
  std::vector<Json::Value> specs;
  // the plan "solver4Rule" alone makes of the plant in the run's direction
  // (null when the draw has none): what a planner's moves name
  Json::Value solverPlan;
};

void collect(const Json::Value& list, const char* key, std::set<std::string>& into) {
  for (const Json::Value& one : list) {
    if (!one.isObject()) continue;
    const Json::Value& value = one[key];
    if (value.isString()) into.insert(value.asString());
    if (value.isArray()) {
      for (const Json::Value& element : value) {
        if (element.isString()) into.insert(element.asString());
      }
    }
  }
}

// The typed specs ({"strSpec": {...}}, {"numSpec": {...}}) of the records
// of `list` under `key`, one of each name, key and value.
void collectTypedSpecs(const Json::Value& list, const char* key, std::map<std::string, Json::Value>& into) {
  for (const Json::Value& one : list) {
    if (!one.isObject() || !one[key].isArray()) continue;
    for (const Json::Value& typed : one[key]) {
      if (!typed.isObject() || typed.size() != 1) continue;
      const Json::Value& spec = typed[typed.getMemberNames().front()];
      if (!spec.isObject() || !spec["name"].isString()) continue;
      Json::Value held(Json::objectValue);
      held["name"] = spec["name"];
      held["key"] = spec["key"].isString() ? spec["key"] : Json::Value("");
      held["value"] = spec["value"];
      into[compactText(held)] = held;
    }
  }
}

void collectSpecs(const Json::Value& list, std::set<std::string>& into) {
  for (const Json::Value& one : list) {
    if (!one.isObject()) continue;
    for (const Json::Value& spec : one["specs"]) {
      if (spec.isObject() && spec["name"].isString()) into.insert(spec["name"].asString());
    }
  }
}

Json::Value readOr(const std::string& path) {
  if (!fs::exists(path)) return Json::Value(Json::arrayValue);
  return plancheck::readJsonFile(path);
}

// Every resource record of resource.json, whatever list holds it.
std::vector<Json::Value> resourceRecords(const Json::Value& file) {
  std::vector<Json::Value> records;
  if (file.isArray()) {
    for (const Json::Value& one : file) records.push_back(one);
    return records;
  }
  for (const std::string& list : file.getMemberNames()) {
    if (!file[list].isArray()) continue;
    for (const Json::Value& one : file[list]) {
      if (one.isObject()) records.push_back(one);
    }
  }
  return records;
}

std::vector<std::string> listOf(const std::set<std::string>& values) { return {values.begin(), values.end()}; }

Plant readPlant(const std::string& dir) {
  Plant plant;
  plant.input = dir + "/input";
  const Json::Value operations = readOr(plant.input + "/operation.json");
  const Json::Value orders = readOr(plant.input + "/workorder.json");
  const Json::Value products = readOr(plant.input + "/product.json");
  std::vector<Json::Value> resources = resourceRecords(readOr(plant.input + "/resource.json"));
  Json::Value resourceList(Json::arrayValue);
  for (const Json::Value& one : resources) resourceList.append(one);
  std::set<std::string> values;
  collect(operations, "tags", values);
  plant.operationTags = listOf(values);
  values.clear();
  collect(resourceList, "tags", values);
  plant.resourceTags = listOf(values);
  values.clear();
  collect(resourceList, "id", values);
  collect(resourceList, "resourceId", values);
  plant.resourceIds = listOf(values);
  values.clear();
  collect(resourceList, "resourceGroupId", values);
  collect(resourceList, "groupId", values);
  plant.groupIds = listOf(values);
  values.clear();
  collect(products, "productId", values);
  collect(products, "productCode", values);
  plant.products = listOf(values);
  values.clear();
  collect(orders, "type", values);
  plant.workOrderTypes = listOf(values);
  values.clear();
  collect(orders, "tags", values);
  plant.workOrderTags = listOf(values);
  values.clear();
  collectSpecs(orders, values);
  collectSpecs(operations, values);
  plant.specNames = listOf(values);
  values.clear();
  collect(operations, "operationId", values);
  plant.operationIds = listOf(values);
  std::map<std::string, Json::Value> specs;
  collectTypedSpecs(orders, "spec", specs);
  collectTypedSpecs(operations, "specs", specs);
  for (const auto& entry : specs) plant.specs.push_back(entry.second);
  return plant;
}

// The plant's values of one kind, with one that names nothing of the plant
// beside them, so that a setting also meets a name the plant lacks.
std::vector<std::string> withStranger(std::vector<std::string> values, const std::string& stranger) {
  values.push_back(stranger);
  return values;
}

std::string duration(int minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:00", minutes / 60, minutes % 60);
  return text;
}

std::string instant(int day, int hour) {
  char text[48];
  std::snprintf(text, sizeof text, "2026-01-%02d %02d:00:00", day, hour);
  return text;
}

Json::Value named(const std::string& name, const Json::Value& settings = Json::Value(Json::objectValue)) {
  Json::Value one(Json::objectValue);
  one[name] = settings;
  return one;
}

// A spec's name and key part: a spec the plant holds, or a name it lacks,
// with or without the key part.
Json::Value specKey(Draw& draw, const Plant& plant) {
  Json::Value spec(Json::objectValue);
  spec["name"] = draw.pick(withStranger(plant.specNames, "thickness"));
  Draw& more = draw.more();
  if (!plant.specs.empty() && more.chance(50)) {
    const Json::Value& held = more.pick(plant.specs);
    spec["name"] = held["name"];
    spec["key"] = held["key"];
  } else if (more.chance(40)) {
    spec["key"] = more.chance(50) ? std::string() : spec["name"].asString();
  }
  return spec;
}

// A window of the plan's days, "timeBegin" to "timeEnd".
Json::Value effectiveTime(Draw& draw) {
  Json::Value window(Json::objectValue);
  const int day = draw.between(4, 7);
  window["timeBegin"] = instant(day, draw.between(0, 12));
  window["timeEnd"] = instant(day + draw.between(1, 4), draw.between(0, 23));
  return window;
}

// A spec with a value: one the plant holds, or one it lacks.
Json::Value specWithValue(Draw& draw, const Plant& plant) {
  Json::Value spec = specKey(draw, plant);
  for (const Json::Value& held : plant.specs) {
    if (held["name"] == spec["name"] && draw.chance(70)) return held;
  }
  spec["value"] = draw.pick(std::vector<std::string>{"A", "red", "gloss"});
  return spec;
}

// A spec {"name", "value"} with a text value, as a work order must hold it:
// one the plant's work orders hold, or one they lack.
Json::Value textSpec(Draw& draw, const Plant& plant) {
  std::vector<Json::Value> held;
  for (const Json::Value& spec : plant.specs) {
    if (spec["value"].isString()) held.push_back(spec);
  }
  Json::Value spec(Json::objectValue);
  if (!held.empty() && draw.chance(70)) {
    const Json::Value& one = draw.pick(held);
    spec["name"] = one["name"];
    spec["value"] = one["value"];
  } else {
    spec["name"] = draw.pick(withStranger(plant.specNames, "thickness"));
    spec["value"] = "gloss";
  }
  return spec;
}

// A table of cleanings for the clean-in-place step: for some of the plant's
// resources (and one it lacks) rules due after a count of pieces or after a
// run of a length, each with its cleaning's length, kind and priority, some
// only for work orders of a spec (one the plant holds or one it lacks), and
// now and then a rule that decides nothing; one table in five is empty.
Json::Value cleaningTable(Draw& draw, const Plant& plant) {
  Json::Value table(Json::arrayValue);
  if (draw.chance(20)) return table;
  for (const Json::Value& id : draw.someOf(withStranger(plant.resourceIds, "R-NONE"))) {
    Json::Value resource(Json::objectValue);
    resource["resourceId"] = id;
    Json::Value rules(Json::arrayValue);
    for (int count = draw.between(1, 3); count > 0; --count) {
      Json::Value rule(Json::objectValue);
      const unsigned kind = draw.below(10);
      if (kind < 5) {
        rule["count"] = draw.between(1, 4);
      } else if (kind < 9) {
        rule["continuousDur"] = duration(draw.between(2, 16) * 30);
        if (draw.chance(50)) rule["toleranceDur"] = duration(draw.between(0, 4) * 15);
      }
      if (draw.chance(80)) rule["changeDur"] = duration(draw.between(1, 6) * 15);
      if (draw.chance(60)) rule["changeType"] = draw.pick(std::vector<std::string>{"CIP1", "CIP2", "CIP3"});
      if (draw.chance(80)) rule["priority"] = draw.between(1, 3);
      if (draw.chance(30)) rule["specs"].append(textSpec(draw, plant));
      rules.append(rule);
    }
    resource["continuousInfo"] = rules;
    table.append(resource);
  }
  return table;
}

// The table of machines whose tool heads run one combination together
// ("resourceMatchingProduction.json", read by the pre-split step): sets of
// the plant's main resources (and one it lacks), each with one to three of
// its tool resources (or one it lacks) as heads, a head's time per unit and
// perhaps a spec the work orders must hold; one table in five is empty,
// which still gives every furnace the step's batch rule.
Json::Value matchingTable(Draw& draw, const Plant& plant) {
  // a tool is one by its record or by the candidates that name it
  std::set<std::string> toolIds;
  for (const Json::Value& operation : readOr(plant.input + "/operation.json")) {
    if (!operation.isObject()) continue;
    for (const Json::Value& candidate : operation["operationOnResource"]) {
      if (candidate.isObject() && candidate.get("resourceType", "").asString() == "toolResource") {
        toolIds.insert(candidate.get("resourceId", "").asString());
      }
    }
  }
  std::vector<std::string> mains, tools;
  for (const Json::Value& resource : resourceRecords(readOr(plant.input + "/resource.json"))) {
    const std::string id = resource.get("resourceId", "").asString();
    if (id.empty()) continue;
    const bool tool = resource.get("resourceType", "").asString() == "toolResource" || toolIds.count(id);
    (tool ? tools : mains).push_back(id);
  }
  Json::Value table(Json::arrayValue);
  if (draw.chance(20)) return table;
  for (int entries = draw.between(1, 2); entries > 0; --entries) {
    Json::Value entry(Json::objectValue);
    entry["mainResourceIds"] = draw.someOf(withStranger(mains, "R-NONE"));
    entry["specs"] = Json::Value(Json::arrayValue);
    if (draw.chance(25)) entry["specs"].append(textSpec(draw, plant));
    entry["matchingDetails"] = Json::Value(Json::arrayValue);
    for (const Json::Value& id : draw.someOf(withStranger(tools, "T-NONE"))) {
      Json::Value head(Json::objectValue);
      head["resourceId"] = id;
      head["specs"] = Json::Value(Json::arrayValue);
      if (draw.chance(25)) head["specs"].append(textSpec(draw, plant));
      Json::Value& rate = head["taskDetail"]["processDuration"]["taskDurationEffective"];
      rate["dur"] = duration(draw.between(1, 10));
      rate["quantity"] = 1;
      entry["matchingDetails"].append(head);
    }
    table.append(entry);
  }
  return table;
}

// A placed piece of the solver's plan, as a planner's move names it.
struct PlacedPiece {
  std::string id;      // the part's own id: its parent's id, "_", its index
  std::string parent;  // the operation it is a part of
  std::string begin;   // where its process begins, as the result writes it
};

// The pieces of `plan` on each main resource (each piece on the process
// resource its operation names as a main candidate), in the order of their
// process begins; `mains` receives every operation's main candidates that
// the run holds.
std::map<std::string, std::vector<PlacedPiece>> piecesByResource(const Plant& plant, const Json::Value& plan,
                                                                 std::map<std::string, std::vector<std::string>>& mains) {
  const Json::Value file = readOr(plant.input + "/resource.json");
  std::map<std::string, Json::Value> resources;
  for (const Json::Value& resource : resourceRecords(file)) {
    resources[resource.get("resourceId", "").asString()] = resource;
  }
  // the loader leaves continuous resources out: no move can name one
  std::set<std::string> continuous;
  if (file.isObject()) collect(file["continuousResources"], "resourceId", continuous);
  for (const Json::Value& operation : readOr(plant.input + "/operation.json")) {
    if (!operation.isObject()) continue;
    std::vector<std::string>& own = mains[operation.get("operationId", "").asString()];
    for (const Json::Value& candidate : operation["operationOnResource"]) {
      if (!candidate.isObject()) continue;
      const std::string id = candidate.get("resourceId", "").asString();
      const auto record = resources.find(id);
      if (!continuous.count(id) &&
          plancheck::candidateRole(candidate, record == resources.end() ? nullptr : &record->second) ==
              "mainResource") {
        own.push_back(id);
      }
    }
  }
  std::map<std::string, std::vector<PlacedPiece>> pieces;
  for (const Json::Value& order : plan["operations"]) {
    for (const Json::Value& unit : order["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) {
        if (!record.isMember("parentId")) continue;
        const std::string parent = record["parentId"].asString();
        for (const Json::Value& schedule : record["schedules"]) {
          if (schedule["type"].asString() != "processSchedule" || schedule["occupyTime"].empty()) continue;
          std::string main;
          for (const Json::Value& resource : schedule["resourceIds"]) {
            const std::vector<std::string>& own = mains[parent];
            if (main.empty() && std::find(own.begin(), own.end(), resource.asString()) != own.end()) {
              main = resource.asString();
            }
          }
          if (main.empty()) continue;
          PlacedPiece piece;
          // a piece the input made (frozen work) keeps the id it came with
          piece.id = record.isMember("operationId") ? record["operationId"].asString()
                                                    : parent + "_" + std::to_string(record["index"].asUInt());
          piece.parent = parent;
          piece.begin = schedule["occupyTime"][0]["timeBegin"].asString();
          pieces[main].push_back(piece);
        }
      }
    }
  }
  for (auto& entry : pieces) {
    std::stable_sort(entry.second.begin(), entry.second.end(),
                     [](const PlacedPiece& a, const PlacedPiece& b) { return a.begin < b.begin; });
  }
  return pieces;
}

// One to three moves a planner makes on the solver's plan: a placed piece
// (now and then with the next piece on its resource, or its whole operation
// named instead) put on one of its operation's main candidates, its own
// resource included, after a piece placed there or at the resource's
// start; the source, when given, is where the piece stands.
Json::Value plannerMoves(Draw& draw, const Plant& plant) {
  std::map<std::string, std::vector<std::string>> mains;
  const std::map<std::string, std::vector<PlacedPiece>> pieces = piecesByResource(plant, plant.solverPlan, mains);
  Json::Value moves(Json::arrayValue);
  if (pieces.empty()) return moves;
  std::vector<std::string> resources;
  for (const auto& entry : pieces) resources.push_back(entry.first);
  for (int count = draw.between(1, 3); count > 0; --count) {
    const std::string& from = draw.pick(resources);
    const std::vector<PlacedPiece>& there = pieces.at(from);
    const unsigned at = draw.below(static_cast<unsigned>(there.size()));
    const PlacedPiece& piece = there[at];
    Json::Value move(Json::objectValue);
    move["operationIds"] = Json::Value(Json::arrayValue);
    move["operationIds"].append(draw.chance(20) ? piece.parent : piece.id);
    if (at + 1 < there.size() && draw.chance(25)) move["operationIds"].append(there[at + 1].id);
    if (draw.chance(50)) {
      move["from"]["resourceId"] = from;
      if (at > 0) move["from"]["prevOperationId"] = there[at - 1].id;
    }
    std::vector<std::string> targets = mains[piece.parent];
    if (targets.empty()) targets.push_back(from);
    const std::string& to = draw.pick(targets);
    move["to"]["resourceId"] = to;
    const auto target = pieces.find(to);
    if (target != pieces.end() && draw.chance(70)) {
      const PlacedPiece& anchor = draw.pick(target->second);
      if (anchor.id != piece.id) move["to"]["prevOperationId"] = anchor.id;
    }
    moves.append(move);
  }
  return moves;
}

// The moves file of "adjustmentModule" under `file`: an empty list, no
// file, a link to a file that does not exist, or a planner's moves on the
// solver's plan (an empty list when the draw has no plan).
void writeMovesFile(Draw& draw, const Plant& plant, const std::string& file) {
  const std::string path = plant.input + "/" + file;
  fs::remove(path);
  const unsigned kind = draw.below(10);
  if (kind == 0) {
    scenario::writeJson(path, Json::Value(Json::arrayValue));
  } else if (kind == 1) {
    return;
  } else if (kind == 2) {
    fs::create_symlink(plant.input + "/moves-gone.json", path);
  } else {
    scenario::writeJson(path, plannerMoves(draw, plant));
  }
}

typedef std::function<void(Draw&, const Plant&, Json::Value&)> Drawer;

// "rule" of every ordering that reads it: absent (ascending) or either word.
void rule(Draw& draw, Json::Value& settings) {
  const unsigned which = draw.below(3);
  if (which == 1) settings["rule"] = "ASC";
  if (which == 2) settings["rule"] = "DESC";
}

void operationOrdering(Draw& draw, const Plant&, Json::Value& settings) { rule(draw, settings); }

// The settings every resource ordering shares.
void resourceOrdering(Draw& draw, const Plant& plant, Json::Value& settings) {
  rule(draw, settings);
  if (draw.chance(50)) settings["weight"] = draw.pick(std::vector<double>{0.5, 1.0, 2.0, 3.0});
  if (draw.chance(40)) settings["toleranceDur"] = duration(draw.pick(std::vector<int>{0, 15, 60, 240}));
  if (draw.chance(40)) settings["equalWithinTolerance"] = draw.chance(50);
  if (draw.chance(30)) settings["overDueDate"] = draw.chance(50);
  if (draw.chance(30)) settings["tags"] = draw.someOf(withStranger(plant.resourceTags, "outsource"));
}

Json::Value drawn(const Drawer& drawer, Draw& draw, const Plant& plant) {
  Json::Value settings(Json::objectValue);
  drawer(draw, plant, settings);
  return settings;
}

void resourceCount(Draw& draw, const Plant&, Json::Value& settings) { settings["count"] = draw.between(1, 6); }
void resourceDuration(Draw& draw, const Plant&, Json::Value& settings) {
  settings["dur"] = duration(draw.between(1, 16) * 30);
}

void slack(Draw& draw, Json::Value& settings) {
  if (draw.chance(50)) settings["slackAllowed"] = draw.chance(50);
}

const std::map<std::string, Drawer>& operationContinueDrawers() {
  static const std::map<std::string, Drawer> drawers = {
      {"sameproduct", [](Draw& draw, const Plant&, Json::Value& settings) { slack(draw, settings); }},
      {"sameproductfordemand",
       [](Draw& draw, const Plant&, Json::Value& settings) {
         if (draw.chance(70)) settings["selectStrategy"] = draw.chance(50) ? "earliest" : "latest";
         slack(draw, settings);
       }},
      {"specproduct",
       [](Draw& draw, const Plant& plant, Json::Value& settings) {
         settings["productCode"] = draw.pick(withStranger(plant.products, "P9"));
         slack(draw, settings);
       }},
      {"numspec",
       [](Draw& draw, const Plant& plant, Json::Value& settings) {
         if (draw.chance(50)) {
           settings["spec"] = specKey(draw, plant);
         } else {
           settings["name"] = specKey(draw, plant)["name"];
           settings["key"] = "";
         }
         if (draw.chance(60)) settings["direction"] = draw.chance(50) ? "ASC" : "DESC";
         slack(draw, settings);
       }},
      {"strspec",
       [](Draw& draw, const Plant& plant, Json::Value& settings) {
         settings["name"] = specKey(draw, plant)["name"];
         settings["value"] = draw.pick(std::vector<std::string>{"A", "B", "thin"});
         if (draw.chance(50)) settings["allowed"] = draw.chance(50);
         slack(draw, settings);
       }},
  };
  return drawers;
}

const std::map<std::string, Drawer>& resourceContinueDrawers() {
  static const std::map<std::string, Drawer> drawers = {
      {"maxoperationcountlimit", resourceCount},
      {"maxquantitylimit", [](Draw& draw, const Plant&, Json::Value& settings) {
         settings["count"] = draw.between(1, 40);
       }},
      {"maxprocessdurlimit", resourceDuration},
  };
  return drawers;
}

// A list of one or two entries of `drawers`, each with its settings.
Json::Value listFrom(Draw& draw, const Plant& plant, const std::map<std::string, Drawer>& drawers) {
  std::vector<std::string> names;
  for (const auto& entry : drawers) names.push_back(entry.first);
  Json::Value list(Json::arrayValue);
  const unsigned count = 1 + draw.below(2);
  for (unsigned i = 0; i < count; ++i) {
    const std::string& name = draw.pick(names);
    list.append(named(name, drawn(drawers.at(name), draw, plant)));
  }
  return list;
}

// Settings of the weighted scores of the local search.
void weighted(Draw& draw, const Plant&, Json::Value& settings) {
  if (draw.chance(50)) settings["weight"] = draw.pick(std::vector<double>{0.5, 1.0, 2.0, 5.0});
  if (draw.chance(40)) {
    Json::Value days(Json::arrayValue);
    const unsigned count = 1 + draw.below(3);
    for (unsigned i = 0; i < count; ++i) {
      Json::Value entry(Json::objectValue);
      entry["days"] = draw.between(0, 5);
      entry["timesWeight"] = draw.pick(std::vector<double>{0.5, 1.0, 2.0, 4.0});
      days.append(entry);
    }
    settings["timesWeightForDayInterval"] = days;
  }
}

Drawer weightedWith(const std::function<void(Draw&, const Plant&, Json::Value&)>& own) {
  return [own](Draw& draw, const Plant& plant, Json::Value& settings) {
    own(draw, plant, settings);
    weighted(draw, plant, settings);
  };
}

// The inventory windows the inventory-limit score and its optimiser read
// from the input folder.
void writeInventoryLimits(Draw& draw, const Plant& plant) {
  Json::Value limits(Json::arrayValue);
  const unsigned count = 1 + draw.below(2);
  for (unsigned i = 0; i < count; ++i) {
    Json::Value limit(Json::objectValue);
    limit["resources"] = draw.someOf(plant.resourceIds);
    Json::Value windows(Json::arrayValue);
    const int first = draw.between(5, 7);
    for (int day = first; day < first + draw.between(1, 3); ++day) {
      Json::Value window(Json::objectValue);
      window["maxInventory"] = draw.between(0, 30);
      window["timeBegin"] = instant(day, 0);
      window["timeEnd"] = instant(day + 1, 0);
      windows.append(window);
    }
    limit["inventoryLimits"] = windows;
    limits.append(limit);
  }
  scenario::writeJson(plant.input + "/inventoryLimit.json", limits);
}

const std::map<std::string, Drawer>& drawers();

// A list of one or two names of `names`, each with the settings its row
// draws.
Json::Value listOfDrawn(Draw& draw, const Plant& plant, const std::string& family,
                        const std::vector<std::string>& names) {
  Json::Value list(Json::arrayValue);
  const unsigned count = 1 + draw.below(2);
  for (unsigned i = 0; i < count; ++i) {
    const std::string& name = draw.pick(names);
    list.append(named(name, drawn(drawers().at(family + ": " + lower(name)), draw, plant)));
  }
  return list;
}

void localOptimizerSettings(Draw& draw, const Plant& plant, Json::Value& settings) {
  settings["stopCountWithoutBatterSolutions"] = draw.between(1, 3);
  settings["maxCountForRoulette"] = draw.between(1, 4);
  if (draw.chance(40) && plant.operationIds.size() >= 2) {
    // groups of parent operations moved together
    Json::Value groups(Json::arrayValue);
    const unsigned count = 1 + draw.below(2);
    for (unsigned i = 0; i < count; ++i) {
      Json::Value group(Json::arrayValue);
      group.append(draw.pick(plant.operationIds));
      group.append(draw.pick(plant.operationIds));
      groups.append(group);
    }
    settings["optimizeOperationsInPairs"] = groups;
  }
  settings["evaluationFunctions"] =
      listOfDrawn(draw, plant, "Evaluation Function Strategy",
                  {"residenceTime", "evaluationFunctionForDueDate", "evaluationFunctionForHasGapWithPrevOperation",
                   "evaluationFunctionForSwitchTask", "productionCycle"});
  if (draw.chance(50)) {
    settings["optimizers"] =
        listOfDrawn(draw, plant, "OptimizerModules",
                    {"optimizerForDueDate", "optimizerForHasGapWithPrevOperation", "optimizerForSwitchTask"});
  }
}

// The day table of the validator that lets a move change a placement's
// day only between the days it lists per resource, written under `file`.
void writeAdjustableDates(Draw& draw, const Plant& plant, const std::string& file) {
  Json::Value records(Json::arrayValue);
  for (const std::string& resource : plant.resourceIds) {
    if (!draw.chance(70)) continue;
    Json::Value record(Json::objectValue);
    record["resourceId"] = resource;
    Json::Value days(Json::objectValue);
    for (int from = 5; from <= 12; ++from) {
      if (!draw.chance(60)) continue;
      Json::Value to(Json::arrayValue);
      for (int day = 5; day <= 12; ++day) {
        if (day != from && draw.chance(50)) to.append(instant(day, 0).substr(0, 10));
      }
      days[instant(from, 0).substr(0, 10)] = to;
    }
    record["adjustableDates"].append(days);
    records.append(record);
  }
  scenario::writeJson(plant.input + "/" + file, records);
}

void optimizerSettings(Draw& draw, const Plant& plant, Json::Value& settings) {
  if (draw.chance(60)) settings["maxSearchCount"] = draw.between(1, 8);
  if (draw.chance(50)) settings["minIncrease"] = draw.pick(std::vector<double>{0.0, 0.001, 0.1, 1.0});
  // the score each move keeps, weighted as the local search's scores are
  Draw& more = draw.more();
  weighted(more, plant, settings);
  if (more.chance(40)) {
    const std::string file = more.chance(50) ? "adjustableDates.json" : "movableDays.json";
    Json::Value validator(Json::objectValue);
    if (file != "adjustableDates.json") validator["adjustableDatesFile"] = file;
    if (more.chance(50)) validator["checkDates"] = more.chance(50);
    writeAdjustableDates(more, plant, file);
    settings["validators"] = Json::Value(Json::arrayValue);
    settings["validators"].append(named("adjustableDateValidator", validator));
  }
}

// An operation ordering with its own settings, from the rows' table.
Json::Value someOrdering(Draw& draw, const Plant& plant);

// A rule-based solver that plans backwards from the latest ends without a
// split, each step as one piece, as the modules that move work back name
// theirs; `forcing` gives its helper the pre-process that starts and ends a
// step's pieces together.
Json::Value reverseSolver(Draw& draw, bool forcing) {
  Json::Value parameter(Json::objectValue);
  parameter["scheduleDirection"] = "REVERSE";
  parameter["assignStrategyForOperation"] = named("earliestAvailable");
  parameter["beginTime"] = "1999-12-11 08:00:00";
  parameter["endTime"] = "9999-12-18 08:00:00";
  const std::string resource = draw.pick(std::vector<std::string>{"lastScheduled", "earliestAvailable"});
  Json::Value resourceSettings(Json::objectValue);
  if (draw.chance(50)) resourceSettings["rule"] = "DESC";
  parameter["sortStrategyForResource"]["strategies"] = Json::Value(Json::arrayValue);
  parameter["sortStrategyForResource"]["strategies"].append(named(resource, resourceSettings));
  Json::Value operations(Json::arrayValue);
  if (draw.chance(70)) {
    Json::Value descending(Json::objectValue);
    descending["rule"] = "DESC";
    operations.append(named(draw.pick(std::vector<std::string>{"lastStartTimeForOperation", "latestEndForOperation",
                                                              "lastEndTimeForOperation"}),
                            descending));
  }
  parameter["sortStrategyForOperation"]["strategies"] = operations;
  if (draw.chance(50)) parameter["sortStrategyForOperation"]["checkNeighbor"] = false;
  Json::Value helper(Json::objectValue);
  if (forcing) helper["preProcess"] = named("forcingSSEE");
  Json::Value commit(Json::objectValue);
  commit["justSetAssign"] = true;
  helper["postProcessors"] = Json::Value(Json::arrayValue);
  helper["postProcessors"].append(named("makeEffective", commit));
  Json::Value solver(Json::objectValue);
  solver["schedulingParameter"] = parameter;
  solver["assignHelper"] = named("withoutSplit", helper);
  return named("solver4Rule", solver);
}

// The placement comparisons of the resource-led solver and the Quexal line.
const std::vector<std::string>& placementComparisons() {
  static const std::vector<std::string> names = {"earlistBeginTime", "longRest", "longTimeRest",
                                                 "minimalConversion", "maximizeNeedMeet", "productionLineShortest",
                                                 "cleanDisinfectionMinimize"};
  return names;
}

// The settings of the placement comparison `name`.
void placementComparisonSettings(Draw& draw, const Plant& plant, const std::string& name, Json::Value& settings) {
  if (name == "longRest" || name == "longTimeRest") {
    if (draw.chance(70)) settings["longRestTime"] = duration(draw.between(0, 16) * 30);
    settings["specs"] = Json::Value(Json::arrayValue);
    const unsigned specs = draw.below(3);
    for (unsigned j = 0; j < specs; ++j) {
      const Json::Value spec = specWithValue(draw, plant);
      Json::Value expected(Json::objectValue);
      expected["name"] = spec["name"];
      expected["value"] = spec["value"];
      settings["specs"].append(expected);
    }
    if (draw.chance(50)) settings["canProduce"] = draw.chance(50);
  } else if (name != "earlistBeginTime") {
    if (name != "cleanDisinfectionMinimize" && draw.chance(60)) {
      settings["toleranceDur"] = duration(draw.pick(std::vector<int>{0, 30, 120}));
    }
    if (draw.chance(60)) settings["priority"] = draw.between(1, 3);
  }
}

// The comparator of one operation's placements, "strategys": one to three
// of the placement comparisons, each with its settings.
Json::Value placementComparator(Draw& draw, const Plant& plant) {
  Json::Value comparator(Json::objectValue);
  comparator["strategys"] = Json::Value(Json::arrayValue);
  const unsigned count = 1 + draw.below(3);
  for (unsigned i = 0; i < count; ++i) {
    const std::string& name = draw.pick(placementComparisons());
    Json::Value settings(Json::objectValue);
    placementComparisonSettings(draw, plant, name, settings);
    comparator["strategys"].append(named(name, settings));
  }
  return comparator;
}

// A resource order of one or two orderings, each with its settings:
// {"strategies": [...]}.
Json::Value resourceOrderings(Draw& draw, const Plant& plant) {
  Json::Value order(Json::objectValue);
  order["strategies"] = Json::Value(Json::arrayValue);
  const unsigned count = 1 + draw.below(2);
  for (unsigned i = 0; i < count; ++i) {
    const std::string name =
        draw.pick(std::vector<std::string>{"lastScheduled", "earliestAvailable", "dueDate", "loadBalance"});
    order["strategies"].append(
        named(name, drawn(drawers().at("Resource Compare Strategy: " + lower(name)), draw, plant)));
  }
  return order;
}

// A list of one or two key figures, each weighted or not; `first`, when
// given, comes first.
Json::Value kpiCalculators(Draw& draw, const std::string& first) {
  static const std::vector<std::string> names = {"orderMaximizationWithoutDelay", "resourceUtilizationMaxinize",
                                                 "leadTimeMinimization", "minimizeIdleTime", "inventoryMinimization"};
  Json::Value list(Json::arrayValue);
  const unsigned count = first.empty() ? 1 + draw.below(2) : draw.below(2);
  if (!first.empty()) list.append(named(first));
  for (unsigned i = 0; i < count; ++i) list.append(named(draw.pick(names)));
  for (Json::Value& one : list) {
    if (draw.chance(60)) one[one.getMemberNames().front()]["weight"] = draw.pick(std::vector<double>{0.5, 1.0, 3.0});
  }
  return list;
}

void greedySettings(Draw& draw, const Plant& plant, Json::Value& settings) {
  settings["solutionCount"] = draw.between(2, 4);
  settings["iteratorCount"] = draw.between(1, 3);
  if (draw.chance(40)) settings["kpiMinChange"] = draw.pick(std::vector<double>{0.0, 0.01, 0.5});
  if (draw.chance(40)) settings["intersectCountForNode"] = draw.between(1, 3);
  if (draw.chance(40)) settings["intersectionTwo"] = draw.chance(50);
  Draw& more = draw.more();
  if (more.chance(50)) {
    // rounds without a gain of at least "kpiMinChange" before the search stops
    settings["stopParam"]["iteratorCount"] = more.between(1, 3);
    if (more.chance(70)) settings["stopParam"]["kpiMinChange"] = more.pick(std::vector<double>{0.0, 0.01, 0.5});
  }
  // The score: a row that names its "target" keeps it first among the
  // solver's own "calculators"; the others weigh figures of their own.
  if (settings["target"].isString()) {
    if (more.chance(60)) settings["calculators"] = kpiCalculators(more, settings["target"].asString());
  } else if (more.chance(60)) {
    settings["kpiTarget"]["calculators"] = kpiCalculators(more, std::string());
  } else if (more.chance(50)) {
    settings["calculators"] = kpiCalculators(more, std::string());
  }
  if (more.chance(40)) settings["sortStrategyForResource"] = resourceOrderings(more, plant);
  if (more.chance(40)) {
    settings["initOperationCompares"] = Json::Value(Json::arrayValue);
    const unsigned count = 1 + more.below(3);
    for (unsigned i = 0; i < count; ++i) settings["initOperationCompares"].append(someOrdering(more, plant));
  }
}


const std::map<std::string, Drawer>& drawers() {
  static const std::map<std::string, Drawer> table = [] {
    std::map<std::string, Drawer> all;
    const std::string ops = "Operation Compare Strategy: ";
    const std::string res = "Resource Compare Strategy: ";
    const std::string scores = "Evaluation Function Strategy: ";
    const std::string moves = "OptimizerModules: ";
    const std::string post = "Post Process: ";
    // Orderings of operations: all but three read only "rule".
    for (const char* name :
         {"comparebydemandtype", "comparebytags", "deliverydateforcustomerorder", "deliverydatefortopworkorder",
          "duedateforworkorder", "dumofirst", "dumoinventorybalance", "earlieststartforworkorder",
          "earliststartforoperation", "lastendtimeforoperation", "laststarttimeforoperation",
          "latestendforoperation", "leftcountforoperation", "leftdurforworkorder", "leftprocessdurforoperation",
          "minslaketimeforworkorder", "operationcountforworkorder", "prevbegintime", "prevfinishedproportion",
          "priorityforcustomerorder", "priorityforproduct", "priorityfortopworkorder", "priorityforworkorder",
          "processdurforoperation", "productcodeforworkorder", "quantityforworkorder", "receivedateforworkorder",
          "sparetimeforworkorder", "totaldurforworkorder", "urgencyforworkorder", "usedumopriority"}) {
      all[ops + name] = operationOrdering;
    }
    all[ops + "comparebytags"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      settings["tags"] = draw.someOf(withStranger(plant.operationTags, "line"));
      rule(draw, settings);
    };
    all[ops + "comparebydemandtype"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      std::vector<std::string> types = withStranger(plant.workOrderTypes, "normal");
      types.push_back("urgent");
      settings["typesOrder"] = draw.someOf(types);
    };
    for (const char* name : {"valueforspec", "sizeforspec"}) {
      all[ops + name] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
        if (draw.chance(80)) settings["spec"] = specKey(draw, plant);
        rule(draw, settings);
      };
    }
    // The project's stand-in for a site's expression library, which every
    // run's folder holds, orders by priority and reads "invert" besides the
    // "rule" that reaches only its strategy.
    all[ops + "exprcomparator"] = [](Draw& draw, const Plant&, Json::Value& settings) {
      if (draw.chance(70)) settings["invert"] = draw.chance(50);
      rule(draw, settings);
    };
    all[ops + "wospecifyoperationpriority"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      Json::Value specs(Json::arrayValue);
      specs.append(specKey(draw, plant));
      settings["specs"] = specs;
    };
    // Orderings of resources: the shared settings, and each one's own.
    for (const char* name :
         {"comparebyendtime", "comparebygroup", "comparebygroupgapdur", "comparebyprocessrate", "duedate",
          "earliestavailable", "earliestendforassignedschedules", "establishmentbalance", "highestpriority",
          "lastscheduled", "loadbalance", "processdurminimize", "samelinefirst", "sameorderfirst",
          "switchdurminimize"}) {
      all[res + name] = resourceOrdering;
    }
    all[res + "duedatewithextra"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(70)) settings["firstWeight"] = draw.pick(std::vector<double>{0.5, 1.0, 3.0, 6.0});
      resourceOrdering(draw, plant, settings);
    };
    all[res + "sameproductfirst"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(70)) settings["searchRangeOnResource"] = duration(draw.between(1, 24) * 30);
      resourceOrdering(draw, plant, settings);
    };
    // "tag" is required by the first and optional for the second
    for (const char* name : {"resourcetagminimize", "comparebytransport"}) {
      const bool required = std::string(name) == "resourcetagminimize";
      all[res + name] = [required](Draw& draw, const Plant& plant, Json::Value& settings) {
        if (required || draw.chance(80)) settings["tag"] = draw.pick(withStranger(plant.resourceTags, "outsource"));
        resourceOrdering(draw, plant, settings);
      };
    }
    all[res + "mostsuitablespec"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(80)) settings["spec"] = specKey(draw, plant);
      resourceOrdering(draw, plant, settings);
    };
    all[res + "comparebyresourcetag"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      settings["tag"] = draw.pick(withStranger(plant.resourceTags, "outsource"));
      if (draw.chance(40)) settings["workOrderTags"] = draw.someOf(withStranger(plant.workOrderTags, "rush"));
      if (draw.chance(40)) settings["operationTags"] = draw.someOf(withStranger(plant.operationTags, "line"));
    };
    all[res + "bestmatchwithprev"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      Json::Value inner(Json::objectValue);
      Json::Value spec = specKey(draw, plant);
      spec["value"] = draw.pick(std::vector<std::string>{"A", "B"});
      inner["specs"] = Json::Value(Json::arrayValue);
      inner["specs"].append(spec);
      if (draw.chance(50)) inner["matchAll"] = draw.chance(50);
      if (draw.chance(50)) inner["tags"] = draw.someOf(withStranger(plant.operationTags, "line"));
      // the window the previous piece must end in, and a second strategy
      // that takes any one of its groups of specs
      Draw& more = draw.more();
      if (more.chance(40)) inner["effectiveTime"] = effectiveTime(more);
      settings["strategies"] = Json::Value(Json::arrayValue);
      settings["strategies"].append(named("continuousForSpecs", inner));
      if (more.chance(50)) {
        Json::Value groups(Json::objectValue);
        groups["specs"] = Json::Value(Json::arrayValue);
        const unsigned count = more.below(3);
        for (unsigned i = 0; i < count; ++i) {
          Json::Value group(Json::arrayValue);
          group.append(specWithValue(more, plant));
          if (more.chance(30)) group.append(specWithValue(more, plant));
          groups["specs"].append(group);
        }
        if (more.chance(40)) groups["effectiveTime"] = effectiveTime(more);
        settings["strategies"].append(named("continuousForAnySpecGroup", groups));
      }
    };
    // steps that read no settings, for the nested chain below
    all[post + "mingapprocessor"] = [](Draw&, const Plant&, Json::Value&) {};
    all[post + "postprocessors"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      // a nested chain of steps after a placement, each with its own draws
      settings["strategies"] = listOfDrawn(draw, plant, "Post Process", {"minGapProcessor", "scheduleTogether"});
    };
    all[res + "compareforcontinue"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      Json::Value properties(Json::arrayValue);
      if (draw.chance(70)) {
        Json::Value property(Json::objectValue);
        property["name"] = draw.chance(50) ? "id" : "productCode";
        properties.append(named("WOProperty", property));
      }
      if (properties.empty() || draw.chance(40)) properties.append(named("spec", specKey(draw, plant)));
      settings["continueProperties"] = properties;
    };
    // Continue conditions of the resource-led solver.
    for (const auto& entry : resourceContinueDrawers()) {
      all["ResourceContinueConditionModules: " + entry.first] = entry.second;
    }
    for (const auto& entry : operationContinueDrawers()) {
      all["OperationContinueConditionModules: " + entry.first] = entry.second;
    }
    // Scores and moves of the local search.
    for (const char* name :
         {"evaluationfunctionforhasgapwithprevoperation", "evaluationfunctionforswitchtask",
          "evaluationfunctionforwaitingmaterial"}) {
      all[scores + name] = weighted;
    }
    all[scores + "evaluationfunctionforduedate"] = weightedWith([](Draw& draw, const Plant&, Json::Value& settings) {
      if (draw.chance(60)) settings["kpiForDay"] = draw.chance(50);
    });
    all[scores + "evaluationfunctionforinventory"] = weightedWith([](Draw& draw, const Plant&, Json::Value& settings) {
      if (draw.chance(60)) settings["toleranceDays"] = draw.between(0, 3);
      if (draw.chance(60)) settings["defaultCost"] = draw.pick(std::vector<double>{0.0, 1.0, 10.0});
    });
    all[scores + "productioncycle"] = weightedWith([](Draw& draw, const Plant&, Json::Value& settings) {
      if (draw.chance(60)) settings["initScore"] = draw.pick(std::vector<double>{0.0, 100.0});
      if (draw.chance(60)) settings["reachStandardGainScore"] = draw.pick(std::vector<double>{1.0, 10.0});
      Draw& more = draw.more();
      if (more.chance(60)) settings["superStandardDays"] = more.pick(std::vector<double>{0.5, 1.0, 3.0});
      if (more.chance(60)) settings["superStandardGainScore"] = more.pick(std::vector<double>{-2.0, -0.5, 1.0});
    });
    all[scores + "residencetime"] = weightedWith([](Draw& draw, const Plant&, Json::Value& settings) {
      if (draw.chance(60)) settings["initScore"] = draw.pick(std::vector<double>{0.0, 100.0});
      if (draw.chance(60)) settings["gainScore"] = draw.pick(std::vector<double>{1.0, 10.0});
      if (draw.more().chance(60)) settings["beyondMultiple"] = draw.more().pick(std::vector<double>{0.5, 1.0, 2.5});
    });
    all[scores + "personalordeviceutilizationrate"] = weightedWith([](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(60)) settings["initScore"] = draw.pick(std::vector<double>{0.0, 100.0});
      if (draw.chance(60)) settings["resourceGroupId"] = draw.pick(withStranger(plant.groupIds, "G-NONE"));
      if (draw.chance(60)) settings["lowerScore"] = draw.pick(std::vector<double>{-10.0, 0.0});
      if (draw.chance(60)) settings["betterScore"] = draw.pick(std::vector<double>{1.0, 10.0});
      if (draw.chance(60)) settings["destinationUtilizationRate"] = draw.pick(std::vector<double>{0.5, 0.8, 1.0});
      Draw& more = draw.more();
      if (more.chance(60)) settings["lowerThanPercent"] = more.pick(std::vector<double>{1.0, 5.0, 10.0});
      if (more.chance(60)) settings["betterThanPercent"] = more.pick(std::vector<double>{1.0, 5.0, 10.0});
    });
    all[scores + "specboundaries"] = weightedWith([](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(60)) settings["tags"] = draw.someOf(withStranger(plant.operationTags, "line"));
      if (draw.chance(60)) {
        Json::Value specs(Json::arrayValue);
        specs.append(specKey(draw, plant));
        settings["specsMustContinue"] = specs;
      }
    });
    const Drawer inventoryLimit = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      writeInventoryLimits(draw, plant);
      if (draw.chance(50)) settings["weight"] = draw.pick(std::vector<double>{0.5, 1.0, 2.0});
    };
    all[scores + "evaluationfunctionforinventorylimit"] = inventoryLimit;
    for (const char* name : {"optimizerforduedate", "optimizerforhasgapwithprevoperation",
                             "optimizerforswitchtask", "optimizerforwaitingmaterial"}) {
      all[moves + name] = optimizerSettings;
    }
    all[moves + "optimizerforinventorylimit"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      writeInventoryLimits(draw, plant);
      optimizerSettings(draw, plant, settings);
    };
    all[moves + "optimizerforduedate"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      optimizerSettings(draw, plant, settings);
      if (draw.more().chance(50)) settings["kpiForDay"] = draw.more().chance(50);
    };
    // Steps after a placement.
    all[post + "reduceinventory"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      settings["tags"] = draw.someOf(withStranger(plant.operationTags, "line"));
      if (draw.more().chance(40)) settings["solver"] = reverseSolver(draw.more(), true);
    };
    all["Pre Process: quexalpresplit"] = [](Draw& draw, const Plant& plant, Json::Value&) {
      scenario::writeJson(plant.input + "/resourceMatchingProduction.json", matchingTable(draw, plant));
    };
    all[post + "splitbycip"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      const std::string file = draw.pick(std::vector<std::string>{"resourceCIPs.json", "cleanings.json"});
      if (file != "resourceCIPs.json" || draw.chance(50)) settings["fileName"] = file;
      Json::Value table = cleaningTable(draw.more(), plant);
      // Runs shorter than most pieces, from a stream of their own: a piece
      // that outlasts its run is cut at the run's end or has its cleaning
      // moved in front of it.
      Draw& shortRuns = draw.more().more();
      for (Json::Value& resource : table) {
        if (!shortRuns.chance(50)) continue;
        Json::Value rule(Json::objectValue);
        rule["continuousDur"] = duration(shortRuns.between(1, 4) * 15);
        if (shortRuns.chance(50)) rule["toleranceDur"] = duration(shortRuns.between(0, 2) * 15);
        if (shortRuns.chance(80)) rule["changeDur"] = duration(shortRuns.between(1, 6) * 15);
        if (shortRuns.chance(60)) rule["changeType"] = shortRuns.pick(std::vector<std::string>{"CIP1", "CIP2", "CIP3"});
        resource["continuousInfo"].append(rule);
      }
      scenario::writeJson(plant.input + "/" + file, table);
    };
    all[post + "scheduletogether"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      settings["operationTagsWithNext"] = draw.someOf(withStranger(plant.operationTags, "line"));
    };
    all[post + "makeeffective"] = [](Draw& draw, const Plant&, Json::Value& settings) {
      // the splitting helper commits a piece only by making it effective
      if (draw.chance(50)) settings["justSetAssign"] = false;
    };
    all[post + "continuousscheduleforworkordertype"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      std::vector<std::string> types = withStranger(plant.workOrderTypes, "normal");
      // groups of work-order types run on without a break
      settings["workOrderTypes"] = Json::Value(Json::arrayValue);
      settings["workOrderTypes"].append(draw.someOf(types));
      if (draw.chance(60)) settings["toleranceDur"] = duration(draw.between(0, 8) * 30);
    };
    all[post + "combinationschedule"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(60)) settings["maxCombinationDur"] = duration(draw.between(1, 16) * 30);
      settings["resourceTag"] = draw.pick(withStranger(plant.resourceTags, "furnace"));
      // groups of operations combined
      Json::Value operations(Json::arrayValue);
      if (!plant.operationIds.empty()) operations.append(draw.someOf(plant.operationIds));
      settings["operations"] = operations;
      if (draw.chance(50)) settings["withoutSplit"] = draw.chance(50);
    };
    // Modules.
    all["feedbackmodule"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(50)) {
        const std::string file = draw.pick(std::vector<std::string>{"feedback.json", "floorReports.json"});
        settings["feedbackFileName"] = file;
        if (file != "feedback.json" && fs::exists(plant.input + "/feedback.json")) {
          fs::rename(plant.input + "/feedback.json", plant.input + "/" + file);
        }
      }
      if (draw.chance(50)) settings["autoAdjustOtherSchedules"] = draw.chance(50);
      if (draw.chance(50)) settings["justAutoAdjust"] = draw.chance(50);
      const unsigned solver = draw.below(3);
      if (solver == 1) settings["solver"] = named("solver4Rule");
      if (solver == 2) settings["solver"] = named("solver4Rule", named("assignHelper", named("withoutSplit")));
      if (draw.chance(60)) {
        settings["assignStrategyForOperation"] = named(draw.pick(std::vector<std::string>{
            "earliestAvailable", "fixedProcessBeginTime", "fixedProcessTime", "last"}));
      }
    };
    all["plancancellationmodule"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (!draw.chance(50)) return;
      const std::string file =
          draw.pick(std::vector<std::string>{"operationsNeedCancelled.json", "partsHandedBack.json"});
      settings["canceledOperationsFile"] = file;
      if (file != "operationsNeedCancelled.json" && fs::exists(plant.input + "/operationsNeedCancelled.json")) {
        fs::rename(plant.input + "/operationsNeedCancelled.json", plant.input + "/" + file);
      }
    };
    all["resourceminimizationmodule"] = [](Draw& draw, const Plant&, Json::Value& settings) {
      // the chain that re-plans each time a resource is taken out of service
      Json::Value solver(Json::objectValue);
      if (draw.chance(50)) solver["alwaysReSortOperations"] = draw.chance(50);
      if (draw.chance(40)) solver["assignHelper"] = named("withoutSplit");
      settings["chainedModules"]["modules"] = Json::Value(Json::arrayValue);
      settings["chainedModules"]["modules"].append(named("solver4Rule", solver));
    };
    all["greedysolver"] = greedySettings;
    all["localoptimizer"] = localOptimizerSettings;
    all["overcapacityproductionmodule"] = [](Draw& draw, const Plant&, Json::Value& settings) {
      // at least one pass: the first raises a slot's efficiency by one step
      const double step = draw.pick(std::vector<double>{0.05, 0.1, 0.25, 0.5});
      settings["step"] = step;
      settings["maxProcessEfficiency"] = 1.0 + step * draw.between(1, 4);
    };
    all["outsourcedetectmodule"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(50)) settings["tag"] = draw.pick(withStranger(plant.resourceTags, "outsource"));
      // the order of the resources a step is moved to
      Draw& more = draw.more();
      if (more.chance(50)) settings["sortStrategyForResource"] = resourceOrderings(more, plant);
    };
    all["groupscheduledetectivemodule"] = [](Draw& draw, const Plant&, Json::Value& settings) {
      if (draw.chance(70)) settings["maxGroupDur"] = duration(draw.between(1, 16) * 30);
      if (draw.chance(30)) settings["solver"] = named("solver4Rule");
    };
    all["reduceinventorymodule"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(70)) settings["operationTags"] = draw.someOf(withStranger(plant.operationTags, "line"));
      if (draw.more().chance(40)) settings["reverseAdjustSolver"] = reverseSolver(draw.more(), false);
    };
    all["lunmarprocessmodule"] = [](Draw& draw, const Plant&, Json::Value& settings) {
      // the forward solver of the passes, re-sorting after each placement or not
      if (draw.chance(50)) {
        Json::Value solver(Json::objectValue);
        solver["alwaysReSortOperations"] = draw.chance(50);
        solver["assignHelper"]["withSplit"]["preProcess"] = named("forcingSSEE");
        settings["solver"] = named("solver4Rule", solver);
      }
      if (draw.chance(40)) settings["reverseAdjustSolver"] = reverseSolver(draw, false);
    };
    all["preprocess4combinationproduction"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (!draw.chance(50)) return;
      const std::string file = draw.pick(std::vector<std::string>{"groupOperations.json", "combinations.json"});
      settings["combinationOperationsFileName"] = file;
      const std::string source = plant.input + "/combinationProduction.json";
      if (fs::exists(source) && !fs::exists(plant.input + "/" + file)) {
        fs::copy_file(source, plant.input + "/" + file);
      }
    };
    all["adjustmentmoduleforqxresttime"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      const std::string file = draw.pick(std::vector<std::string>{"modifyCipOrSwitch.json", "rests.json"});
      if (file != "modifyCipOrSwitch.json" || draw.chance(50)) settings["adjustmentForOperationFileName"] = file;
      Json::Value rests(Json::arrayValue);
      for (const std::string& id : plant.operationIds) {
        if (!draw.chance(20)) continue;
        Json::Value rest(Json::objectValue);
        rest["operationId"] = id;
        rest["dur"] = duration(draw.between(0, 6) * 10);
        rests.append(rest);
      }
      scenario::writeJson(plant.input + "/" + file, rests);
    };
    all["adjustmentmodule"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      const std::string file = draw.pick(std::vector<std::string>{"adjustmentForOperation.json", "plannerMoves.json"});
      if (file != "adjustmentForOperation.json" || draw.chance(50)) settings["adjustmentForOperationFileName"] = file;
      // the placing strategy of the re-plan, in the spellings it takes
      if (draw.chance(60)) {
        settings["assignStrategyForOperation"] =
            named(draw.pick(std::vector<std::string>{"EarliestAvailable", "earliestAvailable", "Last", "last"}));
      }
      const unsigned solver = draw.below(3);
      if (solver == 1) settings["solver"] = named("solver4Rule");
      if (solver == 2) settings["solver"] = named("solver4Rule", named("assignHelper", named("withoutSplit")));
      writeMovesFile(draw.more(), plant, file);
    };
    // The rule solver's own settings, which "reverseModule" takes: the
    // re-sort, the helper, and a scheduling parameter of its own (what it
    // leaves out comes from confLoader's settings).
    all["reversemodule"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(50)) settings["alwaysReSortOperations"] = draw.chance(50);
      const unsigned helper = draw.below(4);
      if (helper == 1) settings["assignHelper"] = named("withSplit");
      if (helper == 2) settings["assignHelper"] = named("withoutSplit");
      if (helper == 3) settings["assignHelper"] = named("withSplit", named("preProcess", named("forcingSSEE")));
      if (draw.chance(50)) {
        Json::Value& parameter = settings["schedulingParameter"];
        parameter["assignStrategyForOperation"] = named("EarliestAvailable");
        if (draw.chance(60)) {
          parameter["sortStrategyForOperation"]["strategies"] = Json::Value(Json::arrayValue);
          parameter["sortStrategyForOperation"]["strategies"].append(someOrdering(draw, plant));
        }
        if (draw.chance(60)) parameter["sortStrategyForResource"] = resourceOrderings(draw, plant);
      }
    };
    const Drawer deliveryAdjustment = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (!draw.chance(60)) return;
      const std::vector<std::string> names = {"earliestAvailable", "dueDate", "loadBalance", "processDurMinimize"};
      Json::Value strategies(Json::arrayValue);
      const std::string& name = draw.pick(names);
      strategies.append(named(name, drawn(resourceOrdering, draw, plant)));
      settings["sortStrategyForResource"]["strategies"] = strategies;
    };
    all["autoadjustthatoperationsoverdeliverybyduedate"] = deliveryAdjustment;
    all["autoadjustthatoperationssatisfydeliverybylatestend"] = deliveryAdjustment;
    for (const std::string& name : placementComparisons()) {
      all["ScheduleComparatorModules: " + lower(name)] = [name](Draw& draw, const Plant& plant, Json::Value& settings) {
        placementComparisonSettings(draw, plant, name, settings);
      };
    }
    all["resourceledschedulingsolver"] = [](Draw& draw, const Plant& plant, Json::Value& settings) {
      if (draw.chance(30) && !plant.groupIds.empty()) settings["resourceGroup"] = draw.pick(plant.groupIds);
      if (draw.chance(30)) settings["resourceIds"] = draw.someOf(plant.resourceIds);
      if (draw.chance(40)) settings["operationSortStrategyForHeader"] = Json::Value(Json::arrayValue);
      if (settings.isMember("operationSortStrategyForHeader")) {
        settings["operationSortStrategyForHeader"].append(someOrdering(draw, plant));
      }
      if (!settings.isMember("resourceContinueRules") && draw.chance(40)) {
        settings["resourceContinueRules"] = listFrom(draw, plant, resourceContinueDrawers());
      }
      if (!settings.isMember("operationContinueRules") && draw.chance(40)) {
        settings["operationContinueRules"] = listFrom(draw, plant, operationContinueDrawers());
      }
      if (draw.chance(40)) {
        Json::Value names(Json::arrayValue);
        if (draw.chance(60)) names.append("schedulingWithNext");
        if (draw.chance(60)) names.append("schedulingWithPrev");
        settings["schedulingStrategy"] = names;
      }
      if (draw.more().chance(40)) settings["bestScheduleComparatorForHeader"] = placementComparator(draw.more(), plant);
      for (const char* key : {"resourceSelectionStrategy", "resourceSelectionStrategyForHeader",
                              "resourceSelectionsForContinueOperation"}) {
        if (!draw.chance(25)) continue;
        const std::string name =
            draw.pick(std::vector<std::string>{"earliestAvailable", "sameProductFirst", "loadBalance"});
        settings[key] = Json::Value(Json::arrayValue);
        settings[key].append(named(name, drawn(drawers().at("Resource Compare Strategy: " + lower(name)), draw, plant)));
      }
    };
    return all;
  }();
  return table;
}

// The Quexal line's rule set, the settings its solver plans with (the
// solver itself binds no key): the orderings of operations and resources,
// the placement ranking (continue rules in their continue mode, header
// comparators, scheduling strategies), the assign strategy, the window and
// direction the set reads (the line plans forwards whatever it says), and
// runs of operations planned one after the other by their orders' specs.
Json::Value quexalRuleSet(Draw& draw, const Plant& plant) {
  Json::Value set(Json::objectValue);
  if (draw.chance(50)) {
    set["sortStrategyForOperation"]["strategies"] = Json::Value(Json::arrayValue);
    set["sortStrategyForOperation"]["strategies"].append(someOrdering(draw, plant));
  }
  if (draw.chance(50)) set["sortStrategyForResource"] = resourceOrderings(draw, plant);
  if (draw.chance(50)) set["assignStrategyForOperation"] = named(draw.chance(50) ? "Last" : "earliestAvailable");
  if (draw.chance(40)) {
    set["beginTime"] = "1999-12-11 08:00:00";
    set["endTime"] = "9999-12-18 08:00:00";
  }
  if (draw.chance(40)) set["scheduleDirection"] = draw.pick(std::vector<std::string>{"POSITIVE", "Positive", "REVERSE"});
  if (draw.chance(50)) {
    set["operationContinueRulesV2"] = Json::Value(Json::arrayValue);
    const unsigned count = 1 + draw.below(2);
    for (unsigned i = 0; i < count; ++i) {
      Json::Value rule(Json::objectValue);
      rule["rules"] = listFrom(draw, plant, operationContinueDrawers());
      set["operationContinueRulesV2"].append(rule);
    }
  }
  if (draw.chance(50)) set["bestScheduleComparatorForHeader"] = placementComparator(draw, plant)["strategys"];
  if (draw.chance(50)) set["scheduleStrategys"] = placementComparator(draw, plant)["strategys"];
  if (draw.chance(70)) {
    set["rules"] = Json::Value(Json::arrayValue);
    const unsigned count = 1 + draw.below(2);
    for (unsigned i = 0; i < count; ++i) {
      Json::Value consolidated(Json::objectValue);
      consolidated["specs"] = Json::Value(Json::arrayValue);
      const unsigned specs = draw.below(3);
      for (unsigned j = 0; j < specs; ++j) {
        Json::Value requirement = specWithValue(draw, plant);
        if (draw.chance(40)) requirement["allowed"] = draw.chance(60);
        if (draw.chance(30) && !requirement.isMember("key")) requirement["key"] = requirement["name"];
        consolidated["specs"].append(requirement);
      }
      if (draw.chance(60)) consolidated["dur"] = duration(draw.between(0, 8) * 30);
      set["rules"].append(named("consolidatedScheduling", consolidated));
    }
  }
  return set;
}

// Writes the plant's rule file with the Quexal rule set added under a name
// of its own, and has every rule loader of `modules` read it; returns the
// set, or null where no rule loader runs.
Json::Value quexalRuleFile(Draw& draw, const Plant& plant, Json::Value& modules) {
  std::vector<Json::Value*> loaders;
  for (Json::Value& module : modules) {
    for (const std::string& key : module.getMemberNames()) {
      if (lower(key) == "ruleloader" && module[key].isObject()) loaders.push_back(&module[key]);
    }
  }
  if (loaders.empty()) return Json::Value();
  const Json::Value set = quexalRuleSet(draw, plant);
  Json::Value rules = readOr(plant.input + "/rules.json");
  if (!rules.isArray()) rules = Json::Value(Json::arrayValue);
  rules.append(named("rulesForQuexal", set));
  const std::string file = "quexal-rules.json";
  scenario::writeJson(plant.input + "/" + file, rules);
  for (Json::Value* loader : loaders) (*loader)["fileName"] = file;
  return set;
}

Json::Value someOrdering(Draw& draw, const Plant& plant) {
  const std::string name = draw.pick(std::vector<std::string>{"dueDateForWorkOrder", "priorityForWorkOrder",
                                                              "latestEndForOperation", "compareByTags"});
  return named(name, drawn(drawers().at("Operation Compare Strategy: " + lower(name)), draw, plant));
}

// Draws into every object of `node` that is a member named `name` (in any
// case); `text` gathers what was drawn.
void drawInto(Json::Value& node, const std::string& name, const Drawer& drawer, Draw& draw, const Plant& plant,
              Json::Value& text) {
  if (node.isArray()) {
    for (Json::Value& element : node) drawInto(element, name, drawer, draw, plant, text);
    return;
  }
  if (!node.isObject()) return;
  for (const std::string& key : node.getMemberNames()) {
    Json::Value& value = node[key];
    if (lower(key) == name && (value.isObject() || value.isNull())) {
      if (value.isNull()) value = Json::Value(Json::objectValue);
      drawer(draw, plant, value);
      text.append(named(key, value));
    } else {
      drawInto(value, name, drawer, draw, plant, text);
    }
  }
}

// The data loader's files under names of their own: a copy of each file
// drawn beside the one the checker reads, so the plan stays as it was.
void loaderFiles(Draw& draw, const Plant& plant, Json::Value& settings) {
  static const std::vector<std::pair<std::string, std::string>> files = {
      {"productFileName", "product.json"},
      {"operationFileName", "operation.json"},
      {"resourceFileName", "resource.json"},
      {"workOrderFileName", "workorder.json"},
      {"fulfillmentFileName", "fulfillment.json"},
      {"backlogOperationsFileName", "operationsNeedSchedule.json"},
      {"switchDurForProductFileName", "switchDurForProduct.json"},
      {"switchDurForSpecFileName", "switchDurForSpec.json"},
      {"switchDurForUnionSpecFileName", "switchDurForUnionSpec.json"},
      {"transportationDurationFileName", "transportationDuration.json"}};
  for (const auto& file : files) {
    const std::string standard = plant.input + "/" + file.second;
    if (settings.isMember(file.first) || !fs::exists(standard) || !draw.chance(25)) continue;
    const std::string own = (draw.chance(50) ? "site-" : "copy-of-") + file.second;
    if (!fs::exists(plant.input + "/" + own)) fs::copy_file(standard, plant.input + "/" + own);
    settings[file.first] = own;
  }
  // the operation boundaries the loader names; no run reads the file
  if (draw.chance(20)) settings["operationBoundaryFileName"] = draw.chance(50) ? "capacity.json" : "bounds.json";
}

// The rule loader's file under a name of its own, as the data loader's.
void ruleFile(Draw& draw, const Plant& plant, Json::Value& settings) {
  const std::string standard = plant.input + "/rules.json";
  if (settings.isMember("fileName") || !fs::exists(standard) || !draw.chance(25)) return;
  const std::string own = draw.chance(50) ? "site-rules.json" : "usability.json";
  if (!fs::exists(plant.input + "/" + own)) fs::copy_file(standard, plant.input + "/" + own);
  settings["fileName"] = own;
}

// How the solver walks the operations an ordering ranks: within a work
// order first or not, and each only after its routing neighbours. A whole
// solve without that check places steps ahead of their predecessors (the
// checker's routing judgement), as only the passes that move placed work
// back may: "checkNeighbor" is drawn false for those (reverseSolver).
void operationSelection(Draw& draw, const Plant&, Json::Value& settings) {
  Json::Value& parameter = settings["schedulingParameter"];
  if (!parameter.isObject() || !parameter["sortStrategyForOperation"].isObject()) return;
  Json::Value& selection = parameter["sortStrategyForOperation"];
  if (draw.chance(40)) selection["inWorkOrder"] = draw.chance(50);
  if (draw.chance(40)) selection["checkNeighbor"] = true;
}

void confLoaderSelection(Draw& draw, const Plant&, Json::Value& settings) {
  if (draw.chance(40)) settings["inWorkOrder"] = draw.chance(50);
  if (draw.chance(40)) settings["noSwitchIfSameProduct"] = draw.chance(50);
}

// Whether the solver keeps its remaining operations in the ordering's order
// after every placement (the incremental re-sort) or sorts them once.
void solverReSort(Draw& draw, const Plant&, Json::Value& settings) {
  if (draw.chance(50)) settings["alwaysReSortOperations"] = true;
}

}  // namespace

// Whether the drawn `settings` of module `name` may leave work of the
// solver's plan unplaced (with its reason) on purpose: a feedback re-plan
// whose last pass places by a time strategy other than the earliest free
// time ("last" after the last piece on the resource, the fixed-time ones
// at the bounds of each operation's window) re-plans every later operation
// that way, and what does not fit there is left with its reason.
bool mayLeavePlacedWork(const std::string& name, const Json::Value& settings) {
  if (name != "feedbackmodule" || !settings.isMember("assignStrategyForOperation")) return false;
  const Json::Value& strategy = settings["assignStrategyForOperation"];
  return lower(strategy.getMemberNames().front()) != "earliestavailable";
}

DrawnSettings draw(const SoakRow& row, unsigned seed, const std::string& dir, const Json::Value& solverPlan) {
  // A strategy row's drawer goes by its register and name, a module row's
  // by the module. A greedy target is a word, not an object: its row draws
  // the search's own settings.
  // The reports row runs the module the rows after feedback run and
  // decides whether they run: it keeps the module's defaults, as they do.
  if (row.label == kReportsRow) return DrawnSettings();
  const std::size_t colon = row.label.find(": ");
  const std::string family = colon == std::string::npos ? "" : row.label.substr(0, colon);
  const bool target = family == "KPIModules";
  const std::string name = target ? "greedysolver" : lower(row.name);
  const auto found = drawers().find(family.empty() || target ? name : family + ": " + name);
  // A placement row's solver names its scheduling parameter, which holds
  // how the solver walks the operations.
  const bool placement = family == "Assign Strategy";
  // The Quexal line's solver plans with the rule set the rule file holds.
  const bool quexal = family.empty() && name == "solverforquexal";
  const bool ordering = family == "Operation Compare Strategy";
  if (found == drawers().end() && !placement && !quexal && !ordering) return DrawnSettings();
  const std::string confPath = dir + "/conf.json";
  Json::Value conf = plancheck::readJsonFile(confPath);
  Draw draw(seed, row.label);
  Plant plant = readPlant(dir);
  plant.solverPlan = solverPlan;
  Json::Value text(Json::arrayValue);
  if (found != drawers().end()) drawInto(conf["modules"], name, found->second, draw, plant, text);
  if (quexal) {
    const Json::Value set = quexalRuleFile(draw, plant, conf["modules"]);
    if (!set.isNull()) text.append(named("rulesForQuexal", set));
  }
  if (placement) {
    // the parameter's other settings are the row's own, whose refusals it
    // expects: only the walk's settings are told
    Json::Value untold(Json::arrayValue);
    drawInto(conf["modules"], "solver4rule", operationSelection, draw.more(), plant, untold);
    for (const Json::Value& one : untold) {
      const Json::Value& selection = one["solver4Rule"]["schedulingParameter"]["sortStrategyForOperation"];
      if (selection.isMember("inWorkOrder") || selection.isMember("checkNeighbor")) {
        text.append(named("sortStrategyForOperation", selection));
      }
    }
  }
  // An ordering's row re-sorts after every placement or not, from a stream
  // of its own (the row's other draws stay as they were).
  if (ordering) {
    Draw reSort(seed, row.label + "\n re-sort");
    Json::Value untold(Json::arrayValue);
    drawInto(conf["modules"], "solver4rule", solverReSort, reSort, plant, untold);
    for (const Json::Value& one : untold) {
      if (one["solver4Rule"].isMember("alwaysReSortOperations")) text.append(one);
    }
  }
  DrawnSettings result;
  if (text.empty()) return result;
  // Settings of the chain's other modules, from a stream of their own: the
  // loader's file names on a module's row; on an ordering's row, how the
  // solver walks what it ranks (the conf loader's other settings are the
  // row's own, whose refusals it expects, so they stay out of the text).
  Draw& more = draw.more();
  if (family.empty()) {
    drawInto(conf["modules"], "dataloader", loaderFiles, more, plant, text);
    drawInto(conf["modules"], "ruleloader", ruleFile, more, plant, text);
  }
  if (family == "Operation Compare Strategy") {
    Json::Value untold(Json::arrayValue);
    drawInto(conf["modules"], "confloader", confLoaderSelection, more, plant, untold);
  }
  // the unlimited pass's own scheduling parameter takes confLoader's window,
  // direction and orderings where it names none
  if (name == "reversemodule") completeSchedulingParameters(conf["modules"]);
  scenario::writeJson(confPath, conf);
  for (const Json::Value& one : text) {
    for (const std::string& key : one.getMemberNames()) {
      result.mayLeavePlacedWork = result.mayLeavePlacedWork || mayLeavePlacedWork(name, one[key]);
    }
  }
  // A move re-plans the work behind the places it changes; what no longer
  // fits there is left with its reason.
  if (name == "adjustmentmodule" && !plannerMoveIds(dir).empty()) result.mayLeavePlacedWork = true;
  result.text = compactText(text.size() == 1 ? text[0] : text);
  return result;
}

void keysOf(const Json::Value& node, std::set<std::string>& keys) {
  if (node.isArray()) {
    for (const Json::Value& element : node) keysOf(element, keys);
  } else if (node.isObject()) {
    for (const std::string& key : node.getMemberNames()) {
      keys.insert(key);
      keysOf(node[key], keys);
    }
  }
}

bool namesDrawnKey(const std::string& drawnText, const std::string& errorLine) {
  if (drawnText.empty()) return false;
  Json::Value drawnSettings;
  Json::CharReaderBuilder builder;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(drawnText.data(), drawnText.data() + drawnText.size(), &drawnSettings, &errors)) return false;
  // the members below each drawn object: the settings, not the names of
  // the strategies they belong to
  std::set<std::string> keys;
  Json::Value list(Json::arrayValue);
  if (drawnSettings.isArray()) {
    list = drawnSettings;
  } else {
    list.append(drawnSettings);
  }
  for (const Json::Value& one : list) {
    for (const std::string& name : one.getMemberNames()) keysOf(one[name], keys);
  }
  for (const std::string& key : keys) {
    if (errorLine.find("." + key + " ") != std::string::npos || errorLine.find("." + key + ".") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace settings

std::set<std::string> plannerMoveIds(const std::string& dir) {
  std::set<std::string> ids;
  std::string file = "adjustmentForOperation.json";
  bool runs = false;
  const Json::Value conf = plancheck::readJsonFile(dir + "/conf.json");
  for (const Json::Value& module : conf["modules"]) {
    if (!module.isMember("adjustmentModule")) continue;
    runs = true;
    file = module["adjustmentModule"].get("adjustmentForOperationFileName", file).asString();
  }
  const std::string path = dir + "/input/" + file;
  if (!runs || !fs::is_regular_file(path)) return ids;
  const Json::Value moves = plancheck::readJsonFile(path);
  for (const Json::Value& move : moves) {
    for (const Json::Value& id : move["operationIds"]) ids.insert(id.asString());
  }
  return ids;
}

bool refusesDrawnSetting(const std::string& drawn, const std::string& errorLine) {
  return settings::namesDrawnKey(drawn, errorLine);
}

DrawnSettings drawSettings(const SoakRow& row, unsigned seed, const std::string& dir, const Json::Value& solverPlan) {
  return settings::draw(row, seed, dir, solverPlan);
}

}  // namespace soak
