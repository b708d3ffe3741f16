#include "PlantGenerator.h"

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

namespace plancheck {

namespace {

// Draws from the engine's raw output, which the standard fixes for every
// platform (the distributions it offers are not).
class Draw {
 public:
  explicit Draw(unsigned seed) : engine_(seed) {}
  int below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::mt19937 engine_;
};

// "2026-01-05 00:00:00" plus `day` days and `minutes` minutes.
std::string instant(int day, int minutes) {
  char text[64];
  std::snprintf(text, sizeof text, "2026-01-%02d %02d:%02d:00", 5 + day, minutes / 60, minutes % 60);
  return text;
}

std::string duration(int minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:00", minutes / 60, minutes % 60);
  return text;
}

Json::Value slot(int day, int from, int to) {
  Json::Value out;
  out["timeBegin"] = instant(day, from);
  out["timeEnd"] = instant(day, to);
  return out;
}

void write(const std::string& path, const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = " ";
  std::ofstream out(path, std::ios::binary);
  out << Json::writeString(builder, value) << "\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

constexpr int kDays = 5;

struct Resource {
  std::string id;
  bool parallel = false;
  int firstOpen = 0;     // minutes after midnight when the first shift opens
  bool frozen = false;   // holds a frozen piece already
  Json::Value record;
};

}  // namespace

void generatePlant(unsigned seed, const std::string& folder) {
  Draw draw(seed);
  std::vector<Resource> resources(static_cast<std::size_t>(draw.between(3, 5)));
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
  const int orders = draw.between(3, 4);
  for (int w = 1; w <= orders; ++w) {
    const std::string order = "WO-" + std::to_string(w);
    const std::string product = draw.chance(50) ? "P1" : "P2";
    const int quantity = draw.between(4, 12);
    const int steps = draw.between(2, 3);
    std::vector<Json::Value> chain;
    for (int s = 0; s < steps; ++s) {
      Json::Value operation;
      operation["operationId"] = order + "-S" + std::to_string(s);
      operation["operationCode"] = "s" + std::to_string(s);
      operation["workOrderId"] = order;
      operation["planUnitId"] = order + "-U1";
      operation["quantity"] = quantity;
      // One to three candidates; beside others, a candidate may take a
      // share of at most "maxMadeBatch" units.
      const int candidates = draw.between(1, 3);
      const int first = draw.below(static_cast<int>(resources.size()));
      for (int c = 0; c < candidates && c < static_cast<int>(resources.size()); ++c) {
        Json::Value candidate;
        candidate["resourceId"] = resources[static_cast<std::size_t>((first + c) % resources.size())].id;
        if (draw.chance(25)) {
          candidate["processDuration"]["fixedDur"] = duration(draw.between(2, 8) * 15);
        } else {
          candidate["processDuration"]["taskDurationEffective"]["dur"] = duration(draw.between(2, 6) * 5);
          candidate["processDuration"]["taskDurationEffective"]["quantity"] = 1;
        }
        if (candidates > 1 && draw.chance(60)) candidate["maxMadeBatch"] = draw.between(2, quantity - 1);
        operation["operationOnResource"].append(candidate);
      }
      if (s > 0) {
        const char* conn = kConnTypes[draw.below(7)];
        if (*conn) operation["connType"] = conn;
        if (draw.chance(30)) operation["minTimeConstraint"] = duration(draw.between(1, 4) * 15);
      }
      chain.push_back(operation);
    }
    // Links written on both sides, or on one side only.
    for (std::size_t s = 1; s < chain.size(); ++s) {
      const int sides = draw.below(3);
      if (sides != 2) chain[s - 1]["nextOperationId"] = chain[s]["operationId"];
      if (sides != 1) chain[s]["prevOperationId"] = chain[s - 1]["operationId"];
    }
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
      on->frozen = true;
      Json::Value piece = chain[s];
      piece["operationId"] = chain[s]["operationId"].asString() + "-F";
      piece["parentId"] = chain[s]["operationId"];
      piece["quantity"] = draw.between(1, quantity - 1);
      piece.removeMember("nextOperationId");
      piece.removeMember("prevOperationId");
      operations.append(piece);
      const int day = s == 0 ? 0 : 2;
      Json::Value fixed;
      fixed["processSchedule"]["operationId"] = piece["operationId"];
      fixed["processSchedule"]["occupyTime"].append(slot(day, on->firstOpen, on->firstOpen + draw.between(2, 6) * 15));
      on->record["fixedSchedules"].append(fixed);
    }
    Json::Value workOrder;
    workOrder["id"] = order;
    workOrder["productId"] = product;
    workOrder["quantity"] = quantity;
    workOrder["dueDate"] = instant(draw.between(2, 4), 16 * 60);
    workOrder["planUnits"][0]["planUnitId"] = order + "-U1";
    workOrders.append(workOrder);
  }

  Json::Value transport(Json::arrayValue);
  for (const Resource& from : resources) {
    for (const Resource& to : resources) {
      if (from.id == to.id || !draw.chance(30)) continue;
      Json::Value row;
      row["productId"] = draw.chance(50) ? "P1" : "P2";
      row["prevResourceId"] = from.id;
      row["nextResourceId"] = to.id;
      row["dur"] = duration(draw.between(1, 4) * 10);
      transport.append(row);
    }
  }

  Json::Value resourceFile;
  resourceFile["singleResources"] = Json::arrayValue;
  resourceFile["multipleResources"] = Json::arrayValue;
  for (const Resource& resource : resources) {
    resourceFile[resource.parallel ? "multipleResources" : "singleResources"].append(resource.record);
  }
  Json::Value products(Json::arrayValue);
  for (const char* id : {"P1", "P2"}) {
    Json::Value product;
    product["productId"] = id;
    product["type"] = "FinishedProduct";
    products.append(product);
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

  boost::filesystem::create_directories(folder + "/input");
  write(folder + "/conf.json", conf);
  write(folder + "/input/resource.json", resourceFile);
  write(folder + "/input/operation.json", operations);
  write(folder + "/input/operationsNeedSchedule.json", backlog);
  write(folder + "/input/workorder.json", workOrders);
  write(folder + "/input/transportationDuration.json", transport);
  write(folder + "/input/product.json", products);
  write(folder + "/input/rules.json", Json::Value(Json::arrayValue));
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
    return out;
  }
  constexpr long long kMinute = 60LL * 1000000;
  out["status"] = "processing";
  out["currentTime"] = formatInstant(piece.begin + (piece.firstSlotEnd - piece.begin) / 2 / kMinute * kMinute);
  out["quantity"] = std::floor(piece.quantity * 50) / 100;
  return out;
}

}  // namespace

Json::Value feedbackFromPlan(const Json::Value& result, const PlanInput& input) {
  std::set<std::string> frozen;
  for (const Json::Value& kind : input.resources) {
    for (const Json::Value& resource : kind) {
      for (const Json::Value& element : resource["fixedSchedules"]) {
        for (const std::string& type : element.getMemberNames()) frozen.insert(element[type]["operationId"].asString());
      }
    }
  }
  // A heat in a furnace runs as one batch: it is reported when it is done.
  std::set<std::string> furnaces;
  for (const Json::Value& resource : input.resources["furnaceResources"]) furnaces.insert(resource["resourceId"].asString());
  std::set<std::string> combined;
  for (const Json::Value& combination : input.combinations) {
    for (const Json::Value& member : combination["operations"]) combined.insert(member.asString());
  }
  // The placed pieces of each operation, in the order the result writes them.
  std::vector<std::string> order;
  std::map<std::string, std::vector<ReportedPiece>> placed;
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
  return reports;
}

}  // namespace plancheck
