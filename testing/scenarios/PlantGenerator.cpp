#include "PlantGenerator.h"

#include "PlantGeneratorCancellations.h"
#include "PlantGeneratorGlassLine.h"
#include "PlantGeneratorOperationKeys.h"
#include "PlantGeneratorRecords.h"
#include "PlantGeneratorResourceKeys.h"
#include "PlantGeneratorResources.h"

#include <json/json.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "PlantDraw.h"
#include "PlantGeneratorDemand.h"

namespace plancheck {

namespace {

Json::Value slot(int day, int from, int to) {
  Json::Value out;
  out["timeBegin"] = instant(day, from);
  out["timeEnd"] = instant(day, to);
  return out;
}


constexpr int kDays = 5;

struct Resource {
  std::string id;
  bool parallel = false;
  int firstOpen = 0;     // minutes after midnight when the first shift opens
  bool frozen = false;   // holds a frozen piece already
  Json::Value record;
};

// The working days of a resource of the later shapes, one kind drawn per
// resource: a day shift; a day shift with a break; two shifts a day; two
// shifts a day, each with a break; round the clock.
enum class Calendar { day, dayWithBreak, twoShifts, twoShiftsWithBreaks, roundTheClock };

Json::Value shiftSlot(int day, int from, int to, const char* shift) {
  Json::Value out = slot(day, from, to);
  out["shift"] = shift;
  return out;
}

void setCalendar(Resource& resource, Calendar calendar) {
  Json::Value& times = resource.record["availableTimes"];
  times = Json::arrayValue;
  resource.firstOpen = calendar == Calendar::day ? 8 * 60 : calendar == Calendar::roundTheClock ? 0 : 6 * 60;
  for (int day = 0; day < kDays; ++day) {
    switch (calendar) {
      case Calendar::day:
        times.append(shiftSlot(day, 8 * 60, 16 * 60, "day"));
        break;
      case Calendar::dayWithBreak:
        times.append(shiftSlot(day, 6 * 60, 10 * 60, "day"));
        times.append(shiftSlot(day, 11 * 60, 18 * 60, "day"));
        break;
      case Calendar::twoShifts:
        times.append(shiftSlot(day, 6 * 60, 14 * 60, "early"));
        times.append(shiftSlot(day, 14 * 60, 22 * 60, "late"));
        break;
      case Calendar::twoShiftsWithBreaks:
        times.append(shiftSlot(day, 6 * 60, 10 * 60, "early"));
        times.append(shiftSlot(day, 10 * 60 + 30, 14 * 60, "early"));
        times.append(shiftSlot(day, 14 * 60, 18 * 60, "late"));
        times.append(shiftSlot(day, 18 * 60 + 30, 22 * 60, "late"));
        break;
      case Calendar::roundTheClock: {
        Json::Value whole;
        whole["timeBegin"] = instant(day, 0);
        whole["timeEnd"] = instant(day + 1, 0);
        whole["shift"] = "day";
        times.append(whole);
        break;
      }
    }
  }
}

Resource newResource(const std::string& id) {
  Resource resource;
  resource.id = id;
  resource.record["resourceId"] = id;
  resource.record["resourceCode"] = id;
  resource.record["subTaskTypes"].append("processSchedule");
  resource.record["fixedSchedules"] = Json::arrayValue;
  return resource;
}

Json::Value candidateOn(const std::string& resource, Draw& draw, int quantity, bool beside) {
  Json::Value candidate;
  candidate["resourceId"] = resource;
  if (draw.chance(25)) {
    candidate["processDuration"]["fixedDur"] = duration(draw.between(2, 8) * 15);
  } else {
    candidate["processDuration"]["taskDurationEffective"]["dur"] = duration(draw.between(2, 6) * 5);
    candidate["processDuration"]["taskDurationEffective"]["quantity"] = 1;
  }
  if (beside && draw.chance(60)) candidate["maxMadeBatch"] = draw.between(2, quantity - 1);
  return candidate;
}

// A fixed piece of `operation` (its own id: the whole operation frozen, or a
// sub-operation record of part of it) on `on` from its first opening on
// `day` for `minutes`.
void freeze(Resource& on, const std::string& operation, int day, int minutes) {
  on.frozen = true;
  Json::Value fixed;
  fixed["processSchedule"]["operationId"] = operation;
  fixed["processSchedule"]["occupyTime"].append(slot(day, on.firstOpen, on.firstOpen + minutes));
  on.record["fixedSchedules"].append(fixed);
}

// A sub-operation record of `quantity` units of `operation`, for a frozen
// piece of part of it.
Json::Value partOf(const Json::Value& operation, int quantity) {
  Json::Value piece = operation;
  piece["operationId"] = operation["operationId"].asString() + "-F";
  piece["parentId"] = operation["operationId"];
  piece["quantity"] = quantity;
  piece.removeMember("nextOperationId");
  piece.removeMember("prevOperationId");
  return piece;
}

Json::Value workOrderOf(const std::string& order, const std::string& product, int quantity, int dueDay) {
  Json::Value workOrder;
  workOrder["id"] = order;
  workOrder["productId"] = product;
  workOrder["quantity"] = quantity;
  workOrder["dueDate"] = instant(dueDay, 16 * 60);
  workOrder["planUnits"][0]["planUnitId"] = order + "-U1";
  return workOrder;
}

// Links written on both sides, or on one side only.
void link(std::vector<Json::Value>& chain, Draw& draw) {
  for (std::size_t s = 1; s < chain.size(); ++s) {
    const int sides = draw.below(3);
    if (sides != 2) chain[s - 1]["nextOperationId"] = chain[s]["operationId"];
    if (sides != 1) chain[s]["prevOperationId"] = chain[s - 1]["operationId"];
  }
}

// Puts both steps of the gap-free "SSEE" links of `chain` that `draw` picks
// on one linked line: the successor's candidate records and the
// predecessor's first one (its others perhaps) carry the same connection
// id, named after the two steps' first resources, so that orders on those
// resources share the line; both steps carry the tag "line", which a
// post-processor that acts on tagged work may be given.
void joinLines(std::vector<Json::Value>& chain, Draw& draw) {
  for (std::size_t s = 1; s < chain.size(); ++s) {
    // A line runs both steps together: a minimum gap between them is no
    // line.
    if (chain[s].get("connType", "").asString() != "SSEE" || chain[s].isMember("minTimeConstraint") ||
        !draw.chance(70)) {
      continue;
    }
    const std::string line = "LINE-" + chain[s - 1]["operationOnResource"][0]["resourceId"].asString() + "-" +
                             chain[s]["operationOnResource"][0]["resourceId"].asString();
    Json::Value& before = chain[s - 1]["operationOnResource"];
    for (Json::ArrayIndex c = 0; c < before.size(); ++c) {
      if (c == 0 || draw.chance(50)) before[c]["connId"] = line;
    }
    for (Json::Value& candidate : chain[s]["operationOnResource"]) candidate["connId"] = line;
    for (std::size_t side : {s - 1, s}) {
      Json::Value& tags = chain[side]["tags"];
      if (tags.empty()) tags.append("line");
    }
  }
}

Json::Value stepOf(const std::string& order, int s, int quantity) {
  Json::Value operation;
  operation["operationId"] = order + "-S" + std::to_string(s);
  operation["operationCode"] = "s" + std::to_string(s);
  operation["workOrderId"] = order;
  operation["planUnitId"] = order + "-U1";
  operation["quantity"] = quantity;
  return operation;
}

}  // namespace

void writePlantFile(const std::string& path, const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = " ";
  std::ofstream out(path, std::ios::binary);
  out << Json::writeString(builder, value) << "\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

PlantOptions keptSeedOptions() {
  PlantOptions options;
  options.demandShapes = false;
  options.resourceShapes = false;
  options.cancellationShapes = false;
  options.recordKeys = false;
  options.resourceKeys = false;
  options.operationKeys = false;
  return options;
}

void generatePlant(unsigned seed, const std::string& folder) { generatePlant(seed, folder, PlantOptions()); }

void generatePlant(unsigned seed, const std::string& folder, const PlantOptions& options) {
  const int target = options.operations > 0 ? std::min(std::max(options.operations, 10), 50000) : 0;
  Draw draw(seed);
  std::vector<Resource> resources(static_cast<std::size_t>(draw.between(3, 5) + target / 12));
  for (std::size_t r = 0; r < resources.size(); ++r) {
    Resource& resource = resources[r];
    resource.id = "R" + std::to_string(r + 1);
    resource.parallel = draw.chance(30);
    Json::Value& record = resource.record;
    record["resourceId"] = resource.id;
    record["resourceCode"] = resource.id;
    record["subTaskTypes"].append("processSchedule");
    if (resource.parallel) record["maxBatchSize"] = 2;
    // One day shift, or two with a break between them.
    const bool twoShifts = draw.chance(50);
    resource.firstOpen = twoShifts ? 6 * 60 : 8 * 60;
    for (int day = 0; day < kDays; ++day) {
      if (twoShifts) {
        record["availableTimes"].append(slot(day, 6 * 60, 10 * 60));
        record["availableTimes"].append(slot(day, 11 * 60, 18 * 60));
      } else {
        record["availableTimes"].append(slot(day, 8 * 60, 16 * 60));
      }
    }
    record["fixedSchedules"] = Json::arrayValue;
  }

  static const char* const kConnTypes[] = {"", "ES", "SS", "EE", "SSEE", "ESE", "EES"};
  Json::Value operations(Json::arrayValue);
  Json::Value backlog(Json::arrayValue);
  Json::Value workOrders(Json::arrayValue);
  // A sized plant keeps a fifth of its operations for the later shapes.
  const int orders = draw.between(3, 4);
  int w = 1;
  for (; w <= orders || static_cast<int>(backlog.size()) < target * (options.laterShapes ? 4 : 5) / 5; ++w) {
    const std::string order = "WO-" + std::to_string(w);
    const std::string product = draw.chance(50) ? "P1" : "P2";
    const int quantity = draw.between(4, 12);
    const int steps = draw.between(2, 3);
    std::vector<Json::Value> chain;
    for (int s = 0; s < steps; ++s) {
      Json::Value operation = stepOf(order, s, quantity);
      // One to three candidates; beside others, a candidate may take a
      // share of at most "maxMadeBatch" units.
      const int candidates = draw.between(1, 3);
      const int first = draw.below(static_cast<int>(resources.size()));
      for (int c = 0; c < candidates && c < static_cast<int>(resources.size()); ++c) {
        const std::string& on = resources[static_cast<std::size_t>((first + c) % resources.size())].id;
        operation["operationOnResource"].append(candidateOn(on, draw, quantity, candidates > 1));
      }
      if (s > 0) {
        const char* conn = kConnTypes[draw.below(7)];
        if (*conn) operation["connType"] = conn;
        if (draw.chance(30)) operation["minTimeConstraint"] = duration(draw.between(1, 4) * 15);
      }
      chain.push_back(operation);
    }
    link(chain, draw);
    for (std::size_t s = 0; s < chain.size(); ++s) {
      operations.append(chain[s]);
      backlog.append(chain[s]["operationId"]);
      // A frozen piece of part of the operation on one of its candidates
      // that holds none yet: on the first day for a first step, on the
      // third for a later one.
      if (!draw.chance(30)) continue;
      Resource* on = nullptr;
      for (const Json::Value& candidate : chain[s]["operationOnResource"]) {
        for (Resource& resource : resources) {
          if (!on && !resource.frozen && resource.id == candidate["resourceId"].asString()) on = &resource;
        }
      }
      if (!on) continue;
      const Json::Value piece = partOf(chain[s], draw.between(1, quantity - 1));
      operations.append(piece);
      freeze(*on, piece["operationId"].asString(), s == 0 ? 0 : 2, draw.between(2, 6) * 15);
    }
    workOrders.append(workOrderOf(order, product, quantity, draw.between(2, 4)));
  }

  Json::Value transport(Json::arrayValue);
  for (std::size_t f = 0; f < resources.size(); ++f) {
    for (std::size_t t = 0; t < resources.size(); ++t) {
      // A sized plant links only neighbouring resources.
      if (target && (f + 2 < t || t + 2 < f)) continue;
      if (f == t || !draw.chance(30)) continue;
      Json::Value row;
      row["productId"] = draw.chance(50) ? "P1" : "P2";
      row["prevResourceId"] = resources[f].id;
      row["nextResourceId"] = resources[t].id;
      row["dur"] = duration(draw.between(1, 4) * 10);
      transport.append(row);
    }
  }

  // The later shapes, each switched on by a draw of their own engine, so
  // that what the draws above give a seed stays as it was.
  Draw shapes(seed * 2654435761u + 97u);
  const auto drawCalendar = [&shapes] { return static_cast<Calendar>(shapes.below(4)); };
  const bool later = options.laterShapes;
  const bool furnace = shapes.chance(60) && later;
  const bool dynamic = shapes.chance(50) && later;
  const bool outsourcing = (shapes.chance(40) || options.outsourcing) && later;
  const bool tight = (shapes.chance(25) || options.tightHorizon) && later;
  const bool combined = furnace && shapes.chance(70);
  // Linked lines draw from an engine of their own and only add connection
  // ids: every plan that does not group by them stays as it was.
  Draw lines(seed * 2246822519u + 31u);
  const bool lined = lines.chance(60) && later && options.linkedLines;
  // Cleanups beside the changeover resource's setups draw from an engine of
  // their own too: a frozen piece there then has derived work on both sides
  // that a re-planned neighbour moves.
  Draw cleanups(seed * 3266489917u + 11u);
  const bool cleaning = cleanups.chance(50) && later;
  const int lateDay = tight ? 1 : 3;
  const std::size_t base = resources.size();
  // A resource of two shifts a day, with or without breaks, beside the
  // drawn ones.
  // The shapes a cutting step works on draw from an engine of their own as
  // well.
  Draw cuts(seed * 3266489917u + 7u);
  const bool cutting = later && options.cutShapes;
  if (later) {
    resources.push_back(newResource("SH1"));
    setCalendar(resources.back(), static_cast<Calendar>(2 + shapes.below(2)));
    if (cutting && cuts.chance(50)) resources.back().record["subTaskTypes"].append("cleanupSchedule");
  }
  Resource* heat = nullptr;
  Resource* changing = nullptr;
  Resource* outside = nullptr;
  // Pointers into `resources` are taken once it has every member.
  if (furnace) {
    resources.push_back(newResource("FUR1"));
    resources.back().record["maxBatchSize"] = shapes.between(2, 4);
    setCalendar(resources.back(), drawCalendar());
  }
  if (dynamic) {
    // Changeovers between products, from a table.
    resources.push_back(newResource("DYN1"));
    Json::Value& record = resources.back().record;
    record["groupId"] = "G-DYN";
    record["dynamicSetupandCleanupDurationLogic"] = "Dynamic";
    record["subTaskTypes"] = Json::arrayValue;
    record["subTaskTypes"].append("setupSchedule");
    record["subTaskTypes"].append("processSchedule");
    if (cleaning) record["subTaskTypes"].append("cleanupSchedule");
    setCalendar(resources.back(), drawCalendar());
  }
  if (outsourcing) {
    resources.push_back(newResource("OUT1"));
    resources.back().record["tags"].append("outsource");
    setCalendar(resources.back(), Calendar::roundTheClock);
  }
  for (Resource& resource : resources) {
    if (resource.id == "FUR1") heat = &resource;
    if (resource.id == "DYN1") changing = &resource;
    if (resource.id == "OUT1") outside = &resource;
  }
  // The resources a step that is no heat may use.
  std::vector<Resource*> pool;
  for (std::size_t r = 0; r < base; ++r) pool.push_back(&resources[r]);
  if (later) pool.push_back(&resources[base]);
  if (changing) pool.push_back(changing);

  const int shapeOrders = later ? shapes.between(2, 4) + target / 15 : 0;
  std::vector<Json::Value> heats;  // the heat steps, for combinations
  std::vector<std::string> frozenHeats;
  for (int k = 0; k < shapeOrders; ++k, ++w) {
    const std::string order = "WO-" + std::to_string(w);
    static const char* const kProducts[] = {"P1", "P2", "P3"};
    const std::string product = kProducts[shapes.below(3)];
    const int quantity = shapes.between(4, 12);
    const int steps = shapes.between(2, 3);
    std::vector<Json::Value> chain;
    for (int s = 0; s < steps; ++s) {
      Json::Value operation = stepOf(order, s, quantity);
      if (heat && s == 1 && shapes.chance(75)) {
        // A heat: only the furnace runs it, often ending with its
        // predecessor ("SSEE").
        operation["operationCode"] = "heat";
        Json::Value candidate;
        candidate["resourceId"] = heat->id;
        candidate["processDuration"]["fixedDur"] = duration(shapes.between(2, 6) * 30);
        operation["operationOnResource"].append(candidate);
        static const char* const kHeatConn[] = {"SSEE", "SSEE", "ES", ""};
        const char* conn = kHeatConn[shapes.below(4)];
        if (*conn) operation["connType"] = conn;
        if (shapes.chance(40)) operation["minTimeConstraint"] = duration(shapes.between(1, 4) * 15);
      } else {
        const int candidates = shapes.between(1, 2);
        const int first = shapes.below(static_cast<int>(pool.size()));
        for (int c = 0; c < candidates; ++c) {
          const std::string& on = pool[static_cast<std::size_t>(first + c) % pool.size()]->id;
          operation["operationOnResource"].append(candidateOn(on, shapes, quantity, candidates > 1));
        }
        // A late last step may go out of the house, slowly.
        if (outside && s + 1 == steps && shapes.chance(70)) {
          Json::Value candidate;
          candidate["resourceId"] = outside->id;
          candidate["processDuration"]["fixedDur"] = duration(shapes.between(4, 8) * 60);
          operation["operationOnResource"].append(candidate);
        }
        if (s > 0) {
          const char* conn = kConnTypes[shapes.below(7)];
          if (*conn) operation["connType"] = conn;
          if (shapes.chance(30)) operation["minTimeConstraint"] = duration(shapes.between(1, 4) * 15);
        }
      }
      chain.push_back(operation);
    }
    link(chain, shapes);
    if (lined) joinLines(chain, lines);
    // A frozen piece of the first or the last step, of the whole operation
    // or of part of it, early (the first day) or late.
    const bool frozen = shapes.chance(50);
    const std::size_t at = shapes.chance(50) ? 0 : chain.size() - 1;
    const bool whole = shapes.chance(50);
    const int day = shapes.chance(50) ? 0 : lateDay;
    const int minutes = shapes.between(2, 6) * 15;
    for (std::size_t s = 0; s < chain.size(); ++s) {
      operations.append(chain[s]);
      backlog.append(chain[s]["operationId"]);
      if (chain[s]["operationCode"].asString() == "heat") heats.push_back(chain[s]);
      if (!frozen || s != at) continue;
      Resource* on = nullptr;
      for (const Json::Value& candidate : chain[s]["operationOnResource"]) {
        for (Resource& resource : resources) {
          if (!on && !resource.frozen && resource.id == candidate["resourceId"].asString()) on = &resource;
        }
      }
      if (!on) continue;
      std::string id = chain[s]["operationId"].asString();
      if (!whole) {
        const Json::Value piece = partOf(chain[s], shapes.between(1, quantity - 1));
        operations.append(piece);
        id = piece["operationId"].asString();
      }
      freeze(*on, id, day, minutes);
    }
    workOrders.append(workOrderOf(order, product, quantity, outside ? shapes.between(0, 1) : shapes.between(2, 4)));
  }

  // Heats made together: a combination of two or three heat steps, some
  // held off their predecessors by a minimum gap, one perhaps with part of
  // its work frozen in the furnace.
  Json::Value combinations(Json::arrayValue);
  if (combined && heats.size() >= 2) {
    const std::size_t members = std::min<std::size_t>(heats.size(), 2 + static_cast<std::size_t>(shapes.below(2)));
    Json::Value combination;
    combination["operationId"] = "K1";
    combination["operationCode"] = "heat";
    int quantity = 0;
    for (std::size_t m = 0; m < members; ++m) {
      combination["operations"].append(heats[m]["operationId"]);
      quantity += heats[m]["quantity"].asInt();
    }
    combination["quantity"] = quantity;
    combination["operationOnResource"] = heats[0]["operationOnResource"];
    combinations.append(combination);
    // Some members pass a part to their neighbours by material lines, the
    // link's gap (the part must cool, or rest) on one of the two lines only:
    // the taking step has no minimum gap of its own.
    for (std::size_t m = 0; cutting && m < members; ++m) {
      const std::string id = heats[m]["operationId"].asString();
      const std::string stem = id.substr(0, id.size() - 1);  // "WO-n-S" of "WO-n-S1"
      for (const bool downstream : {true, false}) {
        if (!cuts.chance(50)) continue;
        const std::string neighbour = stem + (downstream ? "2" : "0");
        const std::string product = "SUB-" + (downstream ? id : neighbour);
        Json::Value output;
        output["productId"] = product;
        Json::Value input = output;
        (cuts.chance(50) ? output : input)["minTimeConstraint"] = duration(cuts.between(2, 8) * 30);
        for (Json::Value& operation : operations) {
          const std::string own = operation["operationId"].asString();
          if (own == (downstream ? id : neighbour)) operation["operationOutputMaterial"].append(output);
          if (own != (downstream ? neighbour : id)) continue;
          operation["operationInputMaterial"].append(input);
          operation.removeMember("minTimeConstraint");
        }
      }
    }
    if (!heat->frozen && shapes.chance(50)) {
      const Json::Value piece = partOf(heats[members - 1], 1);
      operations.append(piece);
      freeze(*heat, piece["operationId"].asString(), 0, 60);
    }
  }

  Json::Value resourceFile;
  resourceFile["singleResources"] = Json::arrayValue;
  resourceFile["multipleResources"] = Json::arrayValue;
  for (const Resource& resource : resources) {
    if (&resource == heat) continue;
    resourceFile[resource.parallel ? "multipleResources" : "singleResources"].append(resource.record);
  }
  if (heat) resourceFile["furnaceResources"].append(heat->record);
  // A continuous resource, which the planner does not support, and further
  // candidates of some operations on it, drawn from an engine of their own:
  // the planner leaves them out, so every plan stays as it was.
  Draw continuous(seed * 3266489917u + 7u);
  if (later && continuous.chance(25)) {
    Resource vat = newResource("CON1");
    setCalendar(vat, Calendar::roundTheClock);
    resourceFile["continuousResources"].append(vat.record);
    for (Json::Value& operation : operations) {
      if (operation.isMember("parentId") || !continuous.chance(30)) continue;
      Json::Value candidate;
      candidate["resourceId"] = vat.id;
      candidate["processDuration"]["fixedDur"] = duration(continuous.between(1, 4) * 30);
      operation["operationOnResource"].append(candidate);
    }
  }
  Json::Value products(Json::arrayValue);
  for (const char* id : {"P1", "P2", "P3"}) {
    if (!later && std::string(id) == "P3") continue;
    Json::Value product;
    product["productId"] = id;
    product["type"] = "FinishedProduct";
    products.append(product);
  }
  Json::Value switches(Json::arrayValue);
  if (changing) {
    for (const char* from : {"P1", "P2", "P3"}) {
      for (const char* to : {"P1", "P2", "P3"}) {
        if (std::string(from) == to) continue;
        Json::Value row;
        row["resourceGroupId"] = "G-DYN";
        row["resourceId"] = changing->id;
        row["prev"]["series"] = "*";
        row["prev"]["productId"] = from;
        row["next"]["series"] = "*";
        row["next"]["productId"] = to;
        row["next"]["dur"] = duration(shapes.between(1, 3) * 15);
        if (cleaning) row["prev"]["dur"] = duration(cleanups.between(1, 2) * 10);
        switches.append(row);
      }
    }
  }

  Json::CharReaderBuilder reader;
  Json::Value conf;
  std::string errors;
  const std::string confText = R"({"modules": [
    {"confLoader": {"scheduleDirection": "Positive", "operationAssignStrategy": "EarliestAvailable",
      "resourceSelectionStrategy": [{"earliestAvailable": {}}], "beginTime": "2026-01-05 00:00:00",
      "endTime": "2026-01-10 00:00:00", "inputFolder": "./input", "outputFolder": "./output"}},
    {"dataLoader": {"inputFolder": "./input"}},
    {"ruleLoader": {}},
    {"solver4Rule": {}},
    {"resultDumper": {"resultFile": "result.json"}}]})";
  std::istringstream confIn(confText);
  Json::parseFromStream(reader, confIn, &conf, &errors);
  // A tight horizon leaves work over.
  if (tight) conf["modules"][0]["confLoader"]["endTime"] = instant(2, 12 * 60);

  const Json::Value cancelled = later && options.cancellationShapes ? drawCancellations(seed, operations, backlog) : Json::Value(Json::arrayValue);

  boost::filesystem::create_directories(folder + "/input");
  writePlantFile(folder + "/conf.json", conf);
  writePlantFile(folder + "/input/resource.json", resourceFile);
  writePlantFile(folder + "/input/operation.json", operations);
  writePlantFile(folder + "/input/operationsNeedSchedule.json", backlog);
  writePlantFile(folder + "/input/workorder.json", workOrders);
  writePlantFile(folder + "/input/transportationDuration.json", transport);
  writePlantFile(folder + "/input/product.json", products);
  writePlantFile(folder + "/input/rules.json", Json::Value(Json::arrayValue));
  if (changing) writePlantFile(folder + "/input/switchDurForProduct.json", switches);
  // Only a run that cancels reads the list: it stages it as its input's
  // "operationsNeedCancelled.json".
  if (!cancelled.empty()) writePlantFile(folder + "/cancellations.json", cancelled);
  if (!combinations.empty()) {
    writePlantFile(folder + "/input/combinationProduction.json", combinations);
    writePlantFile(folder + "/input/groupOperations.json", combinations);
  }
  if (later && options.demandShapes) drawDemandAndChangeovers(seed, folder);
  drawResourceShapes(seed, folder, options);
  drawRecordKeys(seed, folder, options);
  drawResourceKeys(seed, folder, options);
  drawOperationKeys(seed, folder, options);
  drawGlassLine(seed, folder, options);
}

namespace {

struct ReportedPiece {
  std::string operation;
  std::string resource;
  long long begin = 0;
  long long end = 0;
  long long firstSlotEnd = 0;
  double quantity = 0;
};

Json::Value report(const ReportedPiece& piece, bool finished) {
  Json::Value out;
  out["operationId"] = piece.operation;
  out["resourceId"] = piece.resource;
  out["processBeginTime"] = formatInstant(piece.begin);
  if (finished) {
    out["status"] = "finished";
    out["processEndTime"] = formatInstant(piece.end);
    out["quantity"] = piece.quantity;
    out["operationProcess"] = 1.0;
    return out;
  }
  constexpr long long kMinute = 60LL * 1000000;
  out["status"] = "processing";
  out["currentTime"] = formatInstant(piece.begin + (piece.firstSlotEnd - piece.begin) / 2 / kMinute * kMinute);
  out["quantity"] = std::floor(piece.quantity * 50) / 100;
  out["operationProcess"] = 0.5;
  return out;
}

// What the reports treat apart: the operations frozen by the input, the
// furnaces (a heat runs as one batch and is reported when it is done) and
// the operations a combination makes.
struct Unreported {
  std::set<std::string> frozen;
  std::set<std::string> furnaces;
  std::set<std::string> combined;
};

Unreported unreportedOf(const PlanInput& input) {
  Unreported sets;
  for (const Json::Value& kind : input.resources) {
    for (const Json::Value& resource : kind) {
      for (const Json::Value& element : resource["fixedSchedules"]) {
        for (const std::string& type : element.getMemberNames()) {
          sets.frozen.insert(element[type]["operationId"].asString());
        }
      }
    }
  }
  for (const Json::Value& resource : input.resources["furnaceResources"]) {
    sets.furnaces.insert(resource["resourceId"].asString());
  }
  for (const Json::Value& combination : input.combinations) {
    for (const Json::Value& member : combination["operations"]) sets.combined.insert(member.asString());
  }
  return sets;
}

}  // namespace

Json::Value feedbackFromPlan(const Json::Value& result, const PlanInput& input) {
  const Unreported sets = unreportedOf(input);
  const std::set<std::string>& frozen = sets.frozen;
  const std::set<std::string>& furnaces = sets.furnaces;
  const std::set<std::string>& combined = sets.combined;
  // The placed pieces of each operation, in the order the result writes them.
  std::vector<std::string> order;
  std::map<std::string, std::vector<ReportedPiece>> placed;
  // Frozen pieces, with their operations: the floor reports on them too.
  std::vector<std::pair<std::string, ReportedPiece>> frozenPieces;
  for (const Json::Value& workOrder : result["operations"]) {
    for (const Json::Value& unit : workOrder["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) {
        if (!record.isMember("parentId")) continue;
        const std::string owner = record["parentId"].asString();
        for (const Json::Value& schedule : record["schedules"]) {
          if (schedule["type"].asString() != "processSchedule" || schedule["resourceIds"].empty() ||
              schedule["occupyTime"].empty()) {
            continue;
          }
          ReportedPiece piece;
          piece.operation = record.get("operationId", owner).asString();
          piece.resource = schedule["resourceIds"][0].asString();
          piece.begin = parseInstant(schedule["occupyTime"][0]["timeBegin"].asString());
          piece.firstSlotEnd = parseInstant(schedule["occupyTime"][0]["timeEnd"].asString());
          piece.end = parseInstant(schedule["occupyTime"][schedule["occupyTime"].size() - 1]["timeEnd"].asString());
          piece.quantity = record["quantity"].asDouble();
          if (frozen.count(piece.operation) && !combined.count(owner)) frozenPieces.push_back({owner, piece});
          if (frozen.count(piece.operation) || combined.count(owner)) piece.operation.clear();
          if (!placed.count(owner)) order.push_back(owner);
          placed[owner].push_back(piece);
        }
      }
    }
  }
  // Each kind in turn: finished on a whole operation, processing on a
  // split one, processing on a whole one, finished on a split one.
  const struct {
    bool split;
    bool finished;
  } kinds[] = {{false, true}, {true, false}, {false, false}, {true, true}};
  Json::Value reports(Json::arrayValue);
  std::set<std::string> used;
  for (const auto& kind : kinds) {
    for (const std::string& owner : order) {
      const std::vector<ReportedPiece>& pieces = placed.at(owner);
      if (used.count(owner) || (pieces.size() > 1) != kind.split) continue;
      const ReportedPiece& piece = pieces.front();
      const long long onResource = std::count_if(pieces.begin(), pieces.end(), [&](const ReportedPiece& other) {
        return other.resource == piece.resource;
      });
      constexpr long long kTwoMinutes = 120LL * 1000000;
      if (piece.operation.empty() || onResource != 1) continue;
      if (!kind.finished && (piece.firstSlotEnd - piece.begin < kTwoMinutes || piece.quantity < 0.02 ||
                             furnaces.count(piece.resource))) {
        continue;
      }
      reports.append(report(piece, kind.finished));
      used.insert(owner);
      break;
    }
  }
  // A frozen piece reported done where the input put it, the only piece of
  // its record on its resource.
  for (const auto& [owner, piece] : frozenPieces) {
    const long long same = std::count_if(frozenPieces.begin(), frozenPieces.end(), [&](const auto& other) {
      return other.second.operation == piece.operation && other.second.resource == piece.resource;
    });
    if (used.count(owner) || same != 1) continue;
    reports.append(report(piece, true));
    used.insert(owner);
    break;
  }
  // A predecessor reported done and its successor still running, each
  // placed whole.
  const auto reportable = [&](const std::string& owner, bool finished) {
    const auto found = placed.find(owner);
    if (used.count(owner) || found == placed.end() || found->second.size() != 1) return false;
    const ReportedPiece& piece = found->second.front();
    constexpr long long kTwoMinutes = 120LL * 1000000;
    return !piece.operation.empty() &&
           (finished || (piece.firstSlotEnd - piece.begin >= kTwoMinutes && piece.quantity >= 0.02 &&
                         !furnaces.count(piece.resource)));
  };
  std::set<std::pair<std::string, std::string>> links;
  for (const Json::Value& operation : input.operations) {
    const std::string id = operation["operationId"].asString();
    if (operation["nextOperationId"].isString()) links.insert({id, operation["nextOperationId"].asString()});
    if (operation["prevOperationId"].isString()) links.insert({operation["prevOperationId"].asString(), id});
  }
  // One moment of the shop floor: the predecessor ended by the time its
  // successor is reported running.
  const auto together = [&](const std::pair<std::string, std::string>& one) {
    if (!reportable(one.first, true) || !reportable(one.second, false)) return false;
    const Json::Value running = report(placed.at(one.second).front(), false);
    return placed.at(one.first).front().end <= parseInstant(running["currentTime"].asString());
  };
  for (const std::string& owner : order) {
    const auto link = std::find_if(links.begin(), links.end(), [&](const std::pair<std::string, std::string>& one) {
      return one.first == owner && together(one);
    });
    if (link == links.end()) continue;
    reports.append(report(placed.at(link->first).front(), true));
    reports.append(report(placed.at(link->second).front(), false));
    break;
  }
  return reports;
}

Json::Value sampledFeedbackFromPlan(const Json::Value& result, const PlanInput& input, int percent) {
  const Unreported sets = unreportedOf(input);
  const std::set<std::string>& frozen = sets.frozen;
  const std::set<std::string>& furnaces = sets.furnaces;
  const std::set<std::string>& combined = sets.combined;
  // A report names its operation and resource: only a piece that is its
  // operation's only one on its resource is told apart.
  std::map<std::pair<std::string, std::string>, int> onResource;
  for (const Json::Value& workOrder : result["operations"]) {
    for (const Json::Value& unit : workOrder["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) {
        if (!record.isMember("parentId")) continue;
        for (const Json::Value& schedule : record["schedules"]) {
          if (schedule["type"].asString() != "processSchedule" || schedule["resourceIds"].empty()) continue;
          ++onResource[{record["parentId"].asString(), schedule["resourceIds"][0].asString()}];
        }
      }
    }
  }
  Json::Value reports(Json::arrayValue);
  long long seen = 0;
  bool processing = false;
  for (const Json::Value& workOrder : result["operations"]) {
    for (const Json::Value& unit : workOrder["planUnits"]) {
      // Work after a running piece of its order waits for it: once a piece
      // of the order is reported running, later steps of it are not
      // reported.
      std::string running;
      for (const Json::Value& record : unit["operations"]) {
        if (!record.isMember("parentId")) continue;
        const std::string owner = record["parentId"].asString();
        const std::string id = record.get("operationId", owner).asString();
        if (frozen.count(id) || combined.count(owner) || (!running.empty() && running != owner)) continue;
        for (const Json::Value& schedule : record["schedules"]) {
          if (schedule["type"].asString() != "processSchedule" || schedule["resourceIds"].empty() ||
              schedule["occupyTime"].empty()) {
            continue;
          }
          if (onResource[{owner, schedule["resourceIds"][0].asString()}] != 1 || seen++ % 100 >= percent) continue;
          ReportedPiece piece;
          piece.operation = id;
          piece.resource = schedule["resourceIds"][0].asString();
          piece.begin = parseInstant(schedule["occupyTime"][0]["timeBegin"].asString());
          piece.firstSlotEnd = parseInstant(schedule["occupyTime"][0]["timeEnd"].asString());
          piece.end = parseInstant(schedule["occupyTime"][schedule["occupyTime"].size() - 1]["timeEnd"].asString());
          piece.quantity = record["quantity"].asDouble();
          constexpr long long kTwoMinutes = 120LL * 1000000;
          const bool canRun = piece.firstSlotEnd - piece.begin >= kTwoMinutes && piece.quantity >= 0.02 &&
                              !furnaces.count(piece.resource);
          processing = !processing;
          const bool finished = !(processing && canRun);
          reports.append(report(piece, finished));
          if (!finished) running = owner;
        }
      }
    }
  }
  return reports;
}

}  // namespace plancheck
