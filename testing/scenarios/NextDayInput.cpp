/*
 * Cuts a day's result at one instant and writes the plant the following run starts from. It first
 * settles which operations may not be frozen, then collects the result's pieces to freeze,
 * rebuilds resources and operations around them, and last draws reports and cancellations. The
 * list of pieces is shared by all later steps: its order decides which random draw falls to which
 * piece, so reordering it changes the choices of a seed. The JSON to write is built in memory
 * before the target folder is wiped, and the returned input is read back from the written files.
 */
#include "NextDayInput.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "ModuleTable.h"
#include "ScenarioRun.h"

namespace plancheck {

namespace {

// Draws from the engine's raw output, which the standard fixes for every
// platform.
class CutDraw {
 public:
  explicit CutDraw(unsigned seed) : engine_(seed) {}
  // `n` must be above zero, as a remainder by zero is undefined. The standard distributions are
  // not used because their results differ between library implementations.
  int below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
  // Uses up one draw whatever the answer; 35 percent is true for remainders 0 to 34.
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::mt19937 engine_;
};

// One piece frozen at the cut.
struct CutPiece {
  std::string id;     // the next day's sub-operation
  std::string owner;  // the operation it is part of
  double quantity = 0;
  // Begin and end of each slot only, ready to be written as a frozen schedule.
  Json::Value occupy;  // the process piece's slots
  std::vector<std::string> resources;
  // Microseconds, from the first slot's begin to the last slot's end, breaks between slots
  // included.
  long long begin = 0;
  long long end = 0;
};

// A routing link is written as one id or as a list; a missing or null link gives no ids.
std::vector<std::string> linkedIds(const Json::Value& value) {
  std::vector<std::string> ids;
  if (value.isString()) ids.push_back(value.asString());
  if (value.isArray()) {
    for (const Json::Value& id : value) ids.push_back(id.asString());
  }
  return ids;
}

// The pointer leads into `resources`, so a change through it edits what is written later. Null
// when no kind holds the id.
Json::Value* resourceNamed(Json::Value& resources, const std::string& id) {
  for (const std::string& kind : resources.getMemberNames()) {
    for (Json::Value& resource : resources[kind]) {
      if (resource.isObject() && resource["resourceId"].asString() == id) return &resource;
    }
  }
  return nullptr;
}

// Whether `at` lies in a working slot of the resource, its end included.
bool workingAt(const Json::Value& resource, long long at) {
  if (resource.get("infinity", false).asBool()) return true;
  for (const Json::Value& slot : resource["availableTimes"]) {
    // The begin is left out because the question is whether work was under way just before `at`:
    // for a slot from 08:00 to 12:00, 08:00 gives false and 12:00 gives true.
    if (parseInstant(slot["timeBegin"].asString()) < at && at <= parseInstant(slot["timeEnd"].asString())) {
      return true;
    }
  }
  return false;
}

bool furnaceNamed(const Json::Value& resources, const std::string& id) {
  for (const Json::Value& resource : resources["furnaceResources"]) {
    if (resource["resourceId"].asString() == id) return true;
  }
  return false;
}

}  // namespace

NextDay cutIntoNextDay(const std::string& day, const Json::Value& result, const std::string& cut, unsigned seed,
                       const std::string& tag, const std::string& folder) {
  const long long cutAt = parseInstant(cut);
  const PlanInput input = readPlanInput(day + "/input");
  CutDraw draw(seed);

  // Points into `input.operations`, which must stay unchanged as long as the map is used.
  std::map<std::string, const Json::Value*> records;
  for (const Json::Value& operation : input.operations) records[operation["operationId"].asString()] = &operation;
  // Frozen input: pieces of operations, and operations frozen whole, which
  // stay as the input gives them.
  std::set<std::string> frozenInput;
  Json::Value resources = input.resources;
  for (const std::string& kind : resources.getMemberNames()) {
    for (const Json::Value& resource : resources[kind]) {
      if (!resource.isObject()) continue;
      for (const Json::Value& element : resource["fixedSchedules"]) {
        for (const std::string& type : element.getMemberNames()) frozenInput.insert(element[type]["operationId"].asString());
      }
    }
  }
  std::set<std::string> frozenWhole;
  for (const std::string& id : frozenInput) {
    const auto found = records.find(id);
    if (found != records.end() && !found->second->isMember("parentId")) frozenWhole.insert(id);
  }
  // The operations of a combination are planned again from the cut, and so
  // is the work after them on their routings: a successor frozen ahead of
  // a predecessor planned again would leave the predecessor no room.
  std::set<std::string> combined;
  for (const Json::Value& combination : input.combinations) {
    for (const Json::Value& member : combination["operations"]) combined.insert(member.asString());
  }
  std::map<std::string, std::set<std::string>> successors;
  for (const Json::Value& operation : input.operations) {
    if (operation.isMember("parentId")) continue;
    const std::string id = operation["operationId"].asString();
    for (const std::string& next : linkedIds(operation["nextOperationId"])) successors[id].insert(next);
    // A link may stand on either side's record, so both are read; the set drops a link written
    // twice.
    for (const std::string& prev : linkedIds(operation["prevOperationId"])) successors[prev].insert(id);
  }
  std::vector<std::string> walk(combined.begin(), combined.end());
  while (!walk.empty()) {
    const std::string id = walk.back();
    walk.pop_back();
    for (const std::string& next : successors[id]) {
      // Only an id that is new to the set is walked on from, so a loop in the routing ends. With A
      // in a combination and links A to B to C, B and C join the set too.
      if (combined.insert(next).second) walk.push_back(next);
    }
  }

  // The pieces frozen at the cut, in the order the result writes them.
  std::vector<CutPiece> pieces;
  std::map<std::string, int> cutPieces;
  for (const Json::Value& order : result["operations"]) {
    for (const Json::Value& unit : order["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) {
        if (!record.isMember("parentId")) continue;
        const std::string owner = record["parentId"].asString();
        // An unknown owner is dropped here, which is what lets the later `records.at` find each
        // piece's owner.
        if (frozenWhole.count(owner) || !records.count(owner)) continue;
        const std::string self = record.get("operationId", "").asString();
        const bool wasFrozen = !self.empty() && frozenInput.count(self);
        const Json::Value* process = nullptr;
        for (const Json::Value& schedule : record["schedules"]) {
          if (schedule["type"].asString() == "processSchedule" && !schedule["resourceIds"].empty() &&
              !schedule["occupyTime"].empty()) {
            process = &schedule;
          }
        }
        // Without a process on a resource there is no window to freeze.
        if (!process) continue;
        CutPiece piece;
        piece.owner = owner;
        piece.quantity = record["quantity"].asDouble();
        for (const Json::Value& slot : (*process)["occupyTime"]) {
          Json::Value kept;
          kept["timeBegin"] = slot["timeBegin"];
          kept["timeEnd"] = slot["timeEnd"];
          piece.occupy.append(kept);
        }
        for (const Json::Value& id : (*process)["resourceIds"]) piece.resources.push_back(id.asString());
        // Relies on the slots being in time order.
        piece.begin = parseInstant(piece.occupy[0]["timeBegin"].asString());
        piece.end = parseInstant(piece.occupy[piece.occupy.size() - 1]["timeEnd"].asString());
        // Work frozen earlier passes wherever it stands. New work must begin strictly before the
        // cut: at 08:00, a piece from 07:00 to 09:00 is frozen and one beginning at 08:00 is not.
        if (!wasFrozen && (piece.begin >= cutAt || combined.count(owner))) continue;
        // The counter moves only for pieces newly frozen, so an operation's numbers run 1, 2, 3
        // without gaps.
        piece.id = wasFrozen ? self : owner + "-" + tag + "-" + std::to_string(++cutPieces[owner]);
        pieces.push_back(piece);
      }
    }
  }

  // The resources lose the frozen pieces the input gave (each piece is
  // written again where the result put it); whole operations frozen keep
  // theirs.
  for (const std::string& kind : resources.getMemberNames()) {
    for (Json::Value& resource : resources[kind]) {
      if (!resource.isObject() || !resource.isMember("fixedSchedules")) continue;
      Json::Value kept(Json::arrayValue);
      for (const Json::Value& element : resource["fixedSchedules"]) {
        bool piece = false;
        for (const std::string& type : element.getMemberNames()) {
          const std::string id = element[type]["operationId"].asString();
          piece = piece || (frozenInput.count(id) && !frozenWhole.count(id));
        }
        // An element goes as a whole if any of its schedules names a piece. A piece the result no
        // longer holds is therefore gone from the next day.
        if (!piece) kept.append(element);
      }
      resource["fixedSchedules"] = kept;
    }
  }
  // The operations: every one that is not a piece, then the frozen pieces,
  // each on the resources of its process.
  Json::Value operations(Json::arrayValue);
  for (const Json::Value& operation : input.operations) {
    if (!operation.isMember("parentId")) operations.append(operation);
  }
  std::set<std::string> frozenOwners;
  for (const CutPiece& piece : pieces) {
    // Starting from the owner's record gives the piece its work order and candidate resources.
    Json::Value record = *records.at(piece.owner);
    record["operationId"] = piece.id;
    record["parentId"] = piece.owner;
    record["quantity"] = piece.quantity;
    // Routing stays with the owner; links left here would make each piece a routing step of its
    // own.
    record.removeMember("nextOperationId");
    record.removeMember("prevOperationId");
    operations.append(record);
    frozenOwners.insert(piece.owner);
    for (const std::string& id : piece.resources) {
      Json::Value* resource = resourceNamed(resources, id);
      if (!resource) continue;
      Json::Value element;
      element["processSchedule"]["operationId"] = piece.id;
      // Each resource of the process gets the same slots. Setup and cleanup times are not carried
      // over.
      element["processSchedule"]["occupyTime"] = piece.occupy;
      (*resource)["fixedSchedules"].append(element);
    }
  }

  // Work whose successor has frozen work stays as the plan froze it: the
  // successor follows all of it.
  std::set<std::string> heldBySuccessor;
  for (const Json::Value& operation : input.operations) {
    if (operation.isMember("parentId")) continue;
    const std::string id = operation["operationId"].asString();
    for (const std::string& next : linkedIds(operation["nextOperationId"])) {
      if (frozenOwners.count(next)) heldBySuccessor.insert(id);
    }
    for (const std::string& prev : linkedIds(operation["prevOperationId"])) {
      // The same rule read from the successor's side: if B has frozen work and names A as
      // predecessor, A is held even when A's record names no successor.
      if (frozenOwners.count(id)) heldBySuccessor.insert(prev);
    }
  }

  // Reports: every piece of the first operation frozen on several
  // resources, then some of the others; cancellations among the rest.
  std::map<std::string, std::set<std::string>> resourcesOf;
  for (const CutPiece& piece : pieces) {
    if (piece.resources.size() == 1) resourcesOf[piece.owner].insert(piece.resources.front());
  }
  std::vector<std::string> spread;
  for (const auto& entry : resourcesOf) {
    if (entry.second.size() > 1) spread.push_back(entry.first);
  }
  // The list is in id order, so a seed picks the same operation again. No draw is spent when the
  // list is empty.
  const std::string everyPiece = spread.empty() ? std::string() : spread[draw.below(static_cast<int>(spread.size()))];
  Json::Value reports(Json::arrayValue);
  Json::Value cancellations(Json::arrayValue);
  NextDay next;
  std::set<std::string> spreadReported;
  for (const CutPiece& piece : pieces) {
    // A report names one resource, so pieces on several are neither reported nor cancelled.
    if (piece.resources.size() != 1) continue;
    const std::string& resourceId = piece.resources.front();
    const Json::Value* resource = resourceNamed(resources, resourceId);
    const bool free = !heldBySuccessor.count(piece.owner);
    const bool finished = piece.end <= cutAt;
    // Half the units, rounded down to two decimals, must be more than zero: 0.01 units give
    // floor(0.5) / 100 = 0, so such a piece is not reported as running.
    const bool running = !finished && piece.begin < cutAt && free && resource && workingAt(*resource, cutAt) &&
                         !furnaceNamed(resources, resourceId) && std::floor(piece.quantity * 50) / 100 > 0;
    // Pieces of the chosen operation skip the draw, which shifts the draws of those after them.
    const bool wanted = piece.owner == everyPiece || draw.chance(35);
    if (wanted && (finished || running)) {
      Json::Value report;
      report["operationId"] = piece.id;
      report["resourceId"] = resourceId;
      report["processBeginTime"] = formatInstant(piece.begin);
      if (finished) {
        report["status"] = "finished";
        report["processEndTime"] = formatInstant(piece.end);
        report["quantity"] = piece.quantity;
      } else {
        report["status"] = "processing";
        report["currentTime"] = cut;
        // Rounded down so that the report never exceeds half: 7.25 units give floor(362.5) / 100 =
        // 3.62.
        report["quantity"] = std::floor(piece.quantity * 50) / 100;
      }
      reports.append(report);
      if (!finished) ++next.running;
      if (piece.owner == everyPiece) spreadReported.insert(resourceId);
      // Keeps a reported piece from being cancelled as well.
      continue;
    }
    // A piece that was wanted but could not be reported can still be cancelled here.
    if (free && piece.owner != everyPiece && draw.chance(25)) cancellations.append(piece.id);
  }

  // `folder` must not be or contain `day`, whose files are read after this.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/input");
  for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(day + "/input")) {
    if (file.is_regular_file()) {
      // Has to run before the writes below: copy_file throws when the target exists, while those
      // writes are meant to replace the copies.
      std::filesystem::copy_file(file.path(), std::filesystem::path(folder) / "input" / file.path().filename());
    }
  }
  Json::Value conf = readJsonFile(day + "/conf.json");
  for (Json::Value& module : conf["modules"]) {
    if (module.isObject() && module.isMember("confLoader")) module["confLoader"]["beginTime"] = cut;
  }
  scenario::writeJson(folder + "/conf.json", conf);
  scenario::writeJson(folder + "/input/operation.json", operations);
  scenario::writeJson(folder + "/input/resource.json", resources);
  // Written even when empty, otherwise the day's own reports would stay in the copied folder.
  scenario::writeJson(folder + "/input/feedback.json", reports);
  scenario::writeJson(folder + "/input/operationsNeedCancelled.json", cancellations);

  // Needs the new conf.json in place, since the plan's direction is read from it.
  next.input = readPlanInput(folder + "/input");
  // Not read from the files; setting it turns on the check that nothing new begins before the cut.
  next.input.planBegin = cut;
  next.frozen = static_cast<unsigned>(pieces.size());
  next.reported = reports.size();
  next.cancelled = cancellations.size();
  // True once the chosen operation has reports on at least two different resources.
  next.severalResources = spreadReported.size() > 1;
  return next;
}

}  // namespace plancheck
