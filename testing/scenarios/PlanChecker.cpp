#include "PlanChecker.h"

#include "PlanCheckerResources.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace plancheck {

namespace {

constexpr long long kSecond = 1000000;
constexpr long long kDay = 86400 * kSecond;

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// "HH:MM:SS[.ffffff]" after `at`; hours may have any number of digits.
long long parseClock(const std::string& text, std::size_t at, const std::string& whole) {
  long long h = 0, mi = 0, s = 0, fraction = 0;
  char c1 = 0, c2 = 0;
  std::istringstream in(text.substr(at));
  if (!(in >> h >> c1 >> mi >> c2 >> s) || c1 != ':' || c2 != ':' || mi > 59 || s > 59) {
    throw std::runtime_error("not a time: \"" + whole + "\"");
  }
  if (in.peek() == '.') {
    in.get();
    std::string digits;
    while (std::isdigit(in.peek())) digits += static_cast<char>(in.get());
    digits.resize(6, '0');
    fraction = std::stoll(digits);
  }
  std::string rest;
  in >> rest;
  if (!rest.empty()) throw std::runtime_error("not a time: \"" + whole + "\"");
  return ((h * 60 + mi) * 60 + s) * kSecond + fraction;
}

struct Interval {
  long long begin = 0;
  long long end = 0;
};

std::string show(const Interval& slot) { return "[" + formatInstant(slot.begin) + ", " + formatInstant(slot.end) + ")"; }

std::vector<Interval> merged(std::vector<Interval> slots) {
  std::sort(slots.begin(), slots.end(), [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
  std::vector<Interval> out;
  for (const Interval& slot : slots) {
    if (!out.empty() && slot.begin <= out.back().end) {
      out.back().end = std::max(out.back().end, slot.end);
    } else {
      out.push_back(slot);
    }
  }
  return out;
}

std::vector<Interval> slotsOf(const Json::Value& occupy) {
  std::vector<Interval> slots;
  for (const Json::Value& slot : occupy) {
    slots.push_back({parseInstant(slot["timeBegin"].asString()), parseInstant(slot["timeEnd"].asString())});
  }
  return slots;
}

// Ids of a routing key, written as one id or a list of ids.
std::vector<std::string> idsOf(const Json::Value& value) {
  std::vector<std::string> ids;
  if (value.isString()) ids.push_back(value.asString());
  if (value.isArray()) {
    for (const Json::Value& id : value) ids.push_back(id.asString());
  }
  return ids;
}

bool isWork(const std::string& type) {
  return type == "processSchedule" || type == "setupSchedule" || type == "cleanupSchedule";
}

// One piece of work in the result (or frozen in the input) on its resources.
struct Piece {
  std::string operation;  // the record's own operation (a frozen piece's input id)
  std::string owner;      // the top-level operation it belongs to
  std::string type;
  std::vector<Interval> slots;
  std::vector<std::string> resources;
};

// One placement: the pieces of one operation record. Routing links are
// measured between process pieces: a setup before the process and a cleanup
// after it (a rest) keep their own resources busy, while the work itself
// moves on when its process ends. A record without a process piece is
// measured by all of its pieces.
// A placement holds a share of its operation's units: the pieces of an
// operation, in the order the result writes them, take its units one after
// the other, and a link binds a piece only to the pieces of its neighbour
// whose shares overlap its own (scaled by the two operations' quantities).
struct Placement {
  std::string record;  // operation id, or "parent#index" for a split piece
  bool placed = false;
  long long begin = 0;
  long long end = 0;
  std::vector<std::string> processResources;
  double from = 0;  // the share of the operation's units: [from, to)
  double to = 0;
  bool frozen = false;  // a piece the input fixes on a resource
};

void widen(Placement& placement, const Interval& slot) {
  placement.begin = placement.placed ? std::min(placement.begin, slot.begin) : slot.begin;
  placement.end = placement.placed ? std::max(placement.end, slot.end) : slot.end;
  placement.placed = true;
}

struct ResourceInfo {
  std::string kind;  // key of resource.json
  unsigned long maxBatchSize = 1;
  bool infinity = false;
  std::vector<Interval> calendar;  // merged
  long long bufferBefore = 0;      // "bufferTimeBefore": kept before work that comes to it
  long long bufferAfter = 0;       // "bufferTimeAfter": kept after work that leaves it
  const Json::Value* record = nullptr;
};

// Every operation record of the result, in file order.
// The linked line of `operation`'s record on `resource`: its "connId",
// empty when it has none.
std::string connIdOf(const Json::Value& operation, const std::string& resource) {
  for (const Json::Value& candidate : operation["operationOnResource"]) {
    if (candidate["resourceId"].asString() == resource) return candidate.get("connId", "").asString();
  }
  return std::string();
}

std::vector<const Json::Value*> recordsOf(const Json::Value& result) {
  std::vector<const Json::Value*> records;
  for (const Json::Value& order : result["operations"]) {
    for (const Json::Value& unit : order["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) records.push_back(&record);
    }
  }
  return records;
}

std::string ownerOf(const Json::Value& record) {
  return record.isMember("parentId") ? record["parentId"].asString() : record["operationId"].asString();
}

std::string labelOf(const Json::Value& record) {
  if (!record.isMember("parentId")) return record["operationId"].asString();
  return record["parentId"].asString() + "#" + record["index"].asString();
}

// Adds one record of a result to the outcome of an operation it is
// written under.
void addRecord(OperationOutcome& outcome, const Json::Value& record) {
  outcome.found = true;
  for (const Json::Value& reason : record["failedReason"]) {
    outcome.hasReasons = true;
    outcome.reasonTypes.push_back(reason["type"].asString());
  }
  bool works = false;
  for (const Json::Value& schedule : record["schedules"]) {
    if (!isWork(schedule["type"].asString()) || schedule["resourceIds"].empty()) continue;
    works = works || !schedule["occupyTime"].empty();
    for (const Json::Value& resource : schedule["resourceIds"]) outcome.resources.insert(resource.asString());
    for (const Interval& slot : slotsOf(schedule["occupyTime"])) {
      outcome.begin = outcome.hasPieces ? std::min(outcome.begin, slot.begin) : slot.begin;
      outcome.end = outcome.hasPieces ? std::max(outcome.end, slot.end) : slot.end;
      outcome.hasPieces = true;
    }
  }
  if (works) outcome.units += record["quantity"].asDouble();
}

// The pieces the cancellation file of `input` names.
std::set<std::string> cancelledNames(const PlanInput& input) {
  std::set<std::string> names;
  for (const Json::Value& named : input.cancelled) {
    if (named.isString()) names.insert(named.asString());
  }
  return names;
}

// The reports of the feedback file of `input` by the operation id they
// name, each list in file order.
std::map<std::string, std::vector<const Json::Value*>> reportsByName(const PlanInput& input) {
  std::map<std::string, std::vector<const Json::Value*>> reports;
  for (const Json::Value& report : input.feedback) reports[report["operationId"].asString()].push_back(&report);
  return reports;
}

class Checker {
 public:
  Checker(const Json::Value& result, const PlanInput& input)
      : result_(result), input_(input), records_(recordsOf(result)), cancelled_(cancelledNames(input)),
        reportsByName_(reportsByName(input)) {}

  std::vector<std::string> run() {
    readResources();
    readOperations();
    readCombinations();
    readResult();
    indexPieces();
    indexTransport();
    checkCapacity();
    checkCalendars();
    checkRouting();
    checkFrozen();
    checkFeedback();
    checkBacklog();
    if (input_.direction == "Positive") checkPlacedPredecessors();
    if (!input_.planBegin.empty()) checkPlanBegin();
    checkReleaseDates();
    return violations_;
  }

 private:
  void readResources() {
    for (const char* kind : {"singleResources", "multipleResources", "furnaceResources", "continuousResources"}) {
      for (const Json::Value& resource : input_.resources[kind]) {
        ResourceInfo info;
        info.kind = kind;
        info.infinity = resource.get("infinity", false).asBool();
        info.maxBatchSize = resource.get("maxBatchSize", 1).asUInt64();
        if (info.maxBatchSize == 0) info.maxBatchSize = 1;
        info.calendar = merged(slotsOf(resource["availableTimes"]));
        const Json::Value& before = resource["bufferTimeBefore"];
        const Json::Value& after = resource["bufferTimeAfter"];
        if (before.isString()) info.bufferBefore = parseDuration(before.asString());
        if (after.isString()) info.bufferAfter = parseDuration(after.asString());
        info.record = &resource;
        const std::string id = resource["resourceId"].asString();
        resources_[id] = info;
        for (const Json::Value& element : resource["fixedSchedules"]) {
          for (const std::string& type : element.getMemberNames()) {
            Piece piece;
            piece.operation = element[type]["operationId"].asString();
            piece.type = type;
            piece.slots = merged(slotsOf(element[type]["occupyTime"]));
            piece.resources.push_back(id);
            frozenIds_.insert(piece.operation);
            frozen_.push_back(piece);
          }
        }
      }
    }
  }

  void readOperations() {
    for (const Json::Value& operation : input_.operations) operations_[operation["operationId"].asString()] = &operation;
    for (const Json::Value& order : input_.workOrders) workOrders_[order["id"].asString()] = &order;
    // The reports that stand for an operation: those naming it, and those
    // naming a record whose parent it is.
    for (const Json::Value& report : input_.feedback) {
      const std::string named = report["operationId"].asString();
      factReports_[named].push_back(&report);
      const auto record = operations_.find(named);
      if (record == operations_.end()) continue;
      const std::string parent = record->second->get("parentId", "").asString();
      if (parent != named) factReports_[parent].push_back(&report);
    }
  }

  // The plan's pieces by their own operation and by each resource they
  // take, in the order the result writes them; the records by the
  // operation id they write.
  void indexPieces() {
    for (std::size_t index = 0; index < pieces_.size(); ++index) {
      const Piece& piece = pieces_[index];
      piecesOfOperation_[piece.operation].push_back(index);
      for (const std::string& resource : std::set<std::string>(piece.resources.begin(), piece.resources.end())) {
        piecesOnResource_[resource].push_back(index);
      }
    }
    for (const Json::Value* record : records_) recordsById_[record->get("operationId", "").asString()].push_back(record);
  }

  void readResult() {
    for (const Json::Value* record : records_) {
      const std::string owner = ownerOf(*record);
      // A sub-operation record names itself and its parent: frozen work is
      // given by its own id, routing links by the parent's.
      const std::string self = record->get("operationId", owner).asString();
      inResult_.insert(owner);
      inResult_.insert(self);
      Placement whole;
      Placement process;
      whole.record = process.record = labelOf(*record);
      whole.frozen = process.frozen = frozenIds_.count(self) > 0;
      const double quantity =
          record->isMember("quantity") ? (*record)["quantity"].asDouble() : std::numeric_limits<double>::infinity();
      double& taken = sharesTaken_[owner];
      whole.from = process.from = record->isMember("parentId") ? taken : 0;
      whole.to = process.to = whole.from + quantity;
      if (record->isMember("parentId")) taken += quantity;
      // A piece of a combination run is written once under each operation
      // the run makes, with the same schedules: one placement, whose work
      // occupies its resources once. The same schedules under operations
      // that no combination of the input makes together are work of each,
      // and so is a frozen piece: the input's own record, which work the
      // plan places may join but never repeats.
      const bool repeated =
          !whole.frozen && record->isMember("parentId") && madeTogetherBefore(owner, (*record)["schedules"]);
      const std::size_t piecesBefore = pieces_.size();
      for (const Json::Value& schedule : (*record)["schedules"]) {
        Piece piece;
        piece.operation = self;
        piece.owner = owner;
        piece.type = schedule["type"].asString();
        piece.slots = slotsOf(schedule["occupyTime"]);
        for (const Json::Value& id : schedule["resourceIds"]) piece.resources.push_back(id.asString());
        if (!isWork(piece.type) || piece.slots.empty()) continue;
        if (piece.resources.empty()) {
          // Work that takes time takes it on a resource.
          for (const Interval& slot : piece.slots) {
            if (slot.end > slot.begin) {
              violations_.push_back("record " + labelOf(*record) + " " + piece.type + " " + show(slot) + " has no resource");
              break;
            }
          }
          continue;
        }
        const bool isProcess = piece.type == "processSchedule";
        for (const Interval& slot : piece.slots) {
          widen(whole, slot);
          if (isProcess) widen(process, slot);
        }
        if (isProcess) whole.processResources = process.processResources = piece.resources;
        if (!repeated) pieces_.push_back(piece);
      }
      // A piece of a real share takes time for units the result writes: a
      // sliver of nothing may not keep a resource busy.
      const auto takesTime = [](const Piece& piece) {
        return std::any_of(piece.slots.begin(), piece.slots.end(),
                           [](const Interval& slot) { return slot.end > slot.begin; });
      };
      const bool works =
          std::any_of(pieces_.begin() + static_cast<std::ptrdiff_t>(piecesBefore), pieces_.end(), takesTime);
      const auto input = operations_.find(owner);
      if (works && !whole.frozen && record->isMember("parentId") && quantity == 0 && input != operations_.end() &&
          (*input->second)["quantity"].asDouble() > 0) {
        violations_.push_back("record " + labelOf(*record) + " takes time on " + pieces_.back().resources.front() +
                              " for 0 units");
      }
      if (process.placed) {
        placements_[owner].push_back(process);
      } else if (whole.placed) {
        placements_[owner].push_back(whole);
      }
    }
  }

  void readCombinations() {
    for (const Json::Value& combination : input_.combinations) {
      const std::string id = combination["operationId"].asString();
      for (const Json::Value& member : combination["operations"]) combinationsOf_[member.asString()].insert(id);
    }
  }

  // Whether an earlier piece record had these schedules under an operation
  // that a combination makes together with `owner`; records this one.
  bool madeTogetherBefore(const std::string& owner, const Json::Value& schedules) {
    std::vector<std::string>& owners = pieceOwners_[Json::writeString(compact_, schedules)];
    const std::set<std::string>& mine = combinationsOf_[owner];
    const bool repeated = std::any_of(owners.begin(), owners.end(), [&](const std::string& other) {
      const std::set<std::string>& theirs = combinationsOf_[other];
      return other != owner && std::any_of(mine.begin(), mine.end(), [&](const std::string& id) {
               return theirs.count(id) > 0;
             });
    });
    owners.push_back(owner);
    return repeated;
  }

  // Pieces on each resource: the plan's and the frozen pieces of operations
  // the result does not hold (they still occupy their resources).
  std::map<std::string, std::vector<std::pair<const Piece*, Interval>>> occupancy() const {
    std::map<std::string, std::vector<std::pair<const Piece*, Interval>>> on;
    auto add = [&on](const Piece& piece) {
      for (const std::string& resource : piece.resources) {
        for (const Interval& slot : piece.slots) {
          if (slot.end > slot.begin) on[resource].push_back({&piece, slot});
        }
      }
    };
    for (const Piece& piece : pieces_) add(piece);
    for (const Piece& piece : frozen_) {
      if (!inResult_.count(piece.operation) && !cancelled_.count(piece.operation)) add(piece);
    }
    for (auto& [resource, list] : on) {
      std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.second.begin < b.second.begin || (a.second.begin == b.second.begin && a.second.end < b.second.end);
      });
    }
    return on;
  }

  static std::string what(const Piece& piece, const Interval& slot) {
    return piece.operation + " " + piece.type + " " + show(slot);
  }

  void checkCapacity() {
    for (const auto& [id, list] : occupancy()) {
      const auto found = resources_.find(id);
      if (found == resources_.end()) {
        violations_.push_back("resource " + id + " of " + list.front().first->operation + " is not in resource.json");
        continue;
      }
      const ResourceInfo& info = found->second;
      if (info.infinity) continue;
      if (info.kind == "furnaceResources") {
        checkFurnace(id, info, list);
      } else if (info.kind == "multipleResources") {
        checkParallel(id, info, list);
      } else {
        checkSingle(id, list);
      }
    }
  }

  void checkSingle(const std::string& id, const std::vector<std::pair<const Piece*, Interval>>& list) {
    const std::pair<const Piece*, Interval>* latest = nullptr;
    for (const auto& entry : list) {
      if (latest && entry.second.begin < latest->second.end) {
        violations_.push_back("resource " + id + ": " + what(*latest->first, latest->second) + " overlaps " +
                              what(*entry.first, entry.second));
      }
      if (!latest || entry.second.end > latest->second.end) latest = &entry;
    }
  }

  void checkParallel(const std::string& id, const ResourceInfo& info,
                     const std::vector<std::pair<const Piece*, Interval>>& list) {
    // Ends before begins at one instant: touching pieces do not share time.
    std::vector<std::pair<long long, int>> events;
    for (const auto& entry : list) {
      events.push_back({entry.second.begin, 1});
      events.push_back({entry.second.end, -1});
    }
    std::sort(events.begin(), events.end());
    long long running = 0;
    for (const auto& [at, step] : events) {
      running += step;
      if (step > 0 && running > static_cast<long long>(info.maxBatchSize)) {
        std::string who;
        for (const auto& entry : list) {
          if (entry.second.begin <= at && at < entry.second.end) who += " " + what(*entry.first, entry.second);
        }
        violations_.push_back("resource " + id + ": " + std::to_string(running) + " pieces at " + formatInstant(at) +
                              ", at most " + std::to_string(info.maxBatchSize) + ":" + who);
        return;
      }
    }
  }

  // A heat is one piece's work from its first slot to its last: pieces
  // heated together coincide over that span, however the calendar cuts
  // their slots.
  void checkFurnace(const std::string& id, const ResourceInfo& info,
                    const std::vector<std::pair<const Piece*, Interval>>& list) {
    std::map<const Piece*, Interval> spans;
    for (const auto& entry : list) {
      const auto found = spans.find(entry.first);
      if (found == spans.end()) {
        spans.emplace(entry.first, entry.second);
      } else {
        found->second.begin = std::min(found->second.begin, entry.second.begin);
        found->second.end = std::max(found->second.end, entry.second.end);
      }
    }
    std::map<std::pair<long long, long long>, std::vector<const Piece*>> batches;
    for (const auto& entry : list) {
      const Interval& span = spans.at(entry.first);
      std::vector<const Piece*>& batch = batches[{span.begin, span.end}];
      if (std::find(batch.begin(), batch.end(), entry.first) == batch.end()) batch.push_back(entry.first);
    }
    const std::pair<const std::pair<long long, long long>, std::vector<const Piece*>>* latest = nullptr;
    for (const auto& batch : batches) {
      const Interval slot{batch.first.first, batch.first.second};
      if (batch.second.size() > info.maxBatchSize) {
        violations_.push_back("resource " + id + ": batch " + show(slot) + " holds " +
                              std::to_string(batch.second.size()) + " pieces, at most " +
                              std::to_string(info.maxBatchSize) + " (" + batch.second.front()->operation + ", ...)");
      }
      if (latest && slot.begin < latest->first.second) {
        const Interval before{latest->first.first, latest->first.second};
        violations_.push_back("resource " + id + ": batch " + latest->second.front()->operation + " " + show(before) +
                              " overlaps batch " + batch.second.front()->operation + " " + show(slot) +
                              " without coinciding");
      }
      if (!latest || slot.end > latest->first.second) latest = &batch;
    }
  }

  void checkCalendars() {
    for (const Piece& piece : pieces_) {
      if (piece.type != "processSchedule") continue;
      for (const std::string& id : piece.resources) {
        const auto found = resources_.find(id);
        if (found == resources_.end() || found->second.infinity) continue;
        for (const Interval& slot : piece.slots) {
          // The merged calendar's slots are apart and in order: only the
          // last one that opens by the slot's begin can hold it.
          const std::vector<Interval>& calendar = found->second.calendar;
          const auto after = std::upper_bound(calendar.begin(), calendar.end(), slot.begin,
                                              [](long long at, const Interval& open) { return at < open.begin; });
          const bool inside = after != calendar.begin() && slot.end <= std::prev(after)->end;
          if (!inside) {
            violations_.push_back("resource " + id + ": " + what(piece, slot) + " lies outside its available times");
          }
        }
      }
    }
  }

  // The main resource of a placement: a process resource that the operation
  // lists as a main candidate (by the candidate's role, else its resource's),
  // else its first process resource.
  std::string mainResourceOf(const std::string& operation, const Placement& placement) const {
    if (placement.processResources.empty()) return std::string();
    const auto found = operations_.find(operation);
    if (found != operations_.end()) {
      for (const std::string& id : placement.processResources) {
        const auto resource = resources_.find(id);
        const Json::Value* record = resource == resources_.end() ? nullptr : resource->second.record;
        for (const Json::Value& candidate : (*found->second)["operationOnResource"]) {
          if (candidate["resourceId"].asString() == id && candidateRole(candidate, record) == "mainResource") return id;
        }
      }
    }
    return placement.processResources.front();
  }

  long long transport(const std::string& product, const std::string& from, const std::string& to) const {
    const auto key = std::make_tuple(product, from, to);
    const auto known = transports_.find(key);
    if (known != transports_.end()) return known->second;
    return transports_[key] = lookUpTransport(product, from, to);
  }

  // The transport table's rows by the resources they name on each side
  // ("*" for any), each list in file order.
  void indexTransport() {
    std::size_t index = 0;
    for (const Json::Value& row : input_.transport) {
      transportRows_[{row["prevResourceId"].asString(), row["nextResourceId"].asString()}].push_back({index++, &row});
    }
  }

  // The row of the lowest priority (the first of equals) that matches the
  // product and the two resources.
  long long lookUpTransport(const std::string& product, const std::string& from, const std::string& to) const {
    const Json::Value* best = nullptr;
    std::size_t bestIndex = 0;
    std::set<std::pair<std::string, std::string>> sides;
    for (const std::string& prev : {from, std::string("*")}) {
      for (const std::string& next : {to, std::string("*")}) sides.insert({prev, next});
    }
    for (const auto& side : sides) {
      const auto rows = transportRows_.find(side);
      if (rows == transportRows_.end()) continue;
      for (const auto& [index, row] : rows->second) {
        const Json::Value& named = (*row)["productId"];
        if (row->isMember("productId") && !named.isNull() && named.asString() != "*" && named.asString() != product) {
          continue;
        }
        const int priority = row->get("priority", 0).asInt();
        const int bestPriority = best ? best->get("priority", 0).asInt() : 0;
        if (!best || priority < bestPriority || (priority == bestPriority && index < bestIndex)) {
          best = row;
          bestIndex = index;
        }
      }
    }
    return best ? parseDuration((*best)["dur"].asString()) : 0;
  }

  // The least time from a placement of `up` to one of `down`: the larger of
  // the buffers (after work on the one main resource plus before work on the
  // other), the material lines' gaps where a product of `up` goes into `down` (the
  // first output and the first input line of each such product, with their
  // "minTimeConstraint"), else the downstream minimum gap, and the transport
  // between the main resources.
  long long gapBetween(const Json::Value& up, const Json::Value& down, const std::string& upMain,
                       const std::string& downMain) const {
    const auto firstLines = [](const Json::Value& lines) {
      std::map<std::string, const Json::Value*> first;
      for (const Json::Value& line : lines) first.emplace(line["productId"].asString(), &line);
      return first;
    };
    const auto lineGap = [](const Json::Value& line) {
      const Json::Value& minimum = line["minTimeConstraint"];
      return minimum.isString() ? parseDuration(minimum.asString()) : 0LL;
    };
    const std::map<std::string, const Json::Value*> outputs = firstLines(up["operationOutputMaterial"]);
    bool paired = false;
    // The buffer after work on the predecessor's main resource and before
    // work on the successor's.
    long long gap = 0;
    const auto upInfo = resources_.find(upMain);
    const auto downInfo = resources_.find(downMain);
    if (upInfo != resources_.end()) gap += upInfo->second.bufferAfter;
    if (downInfo != resources_.end()) gap += downInfo->second.bufferBefore;
    for (const auto& [product, input] : firstLines(down["operationInputMaterial"])) {
      const auto output = outputs.find(product);
      if (output == outputs.end()) continue;
      paired = true;
      gap = std::max({gap, lineGap(*output->second), lineGap(*input)});
    }
    if (!paired) {
      Json::Value minimum = down["minTimeConstraint"];
      for (const Json::Value& candidate : down["operationOnResource"]) {
        if (candidate["resourceId"].asString() == downMain && candidate.isMember("minTimeConstraint")) {
          minimum = candidate["minTimeConstraint"];
        }
      }
      if (minimum.isString()) gap = std::max(gap, parseDuration(minimum.asString()));
    }
    std::string product;
    const auto order = workOrders_.find(up["workOrderId"].asString());
    if (order != workOrders_.end()) product = (*order->second)["productId"].asString();
    return std::max(gap, transport(product, upMain, downMain));
  }

  // The link type of a placement of `down` on its main resource: that
  // candidate's "connType", else the operation's. "SS" and "SSEE" start
  // after the predecessor's start ("SSEE" also ends after its end); every
  // other type starts after the predecessor's end.
  static std::string connOf(const Json::Value& down, const std::string& downMain) {
    std::string conn = down.get("connType", "NONE").asString();
    for (const Json::Value& candidate : down["operationOnResource"]) {
      if (candidate["resourceId"].asString() == downMain && candidate.isMember("connType")) {
        conn = candidate["connType"].asString();
      }
    }
    return conn;
  }

  // Whether `placement` of operation `id` is frozen input or stands at a
  // report of the feedback file: on the reported resource, from the reported
  // begin to the reported end (or current time), the report naming the
  // operation or a piece of it.
  bool isFact(const std::string& id, const Placement& placement) const {
    if (placement.frozen) return true;
    const auto reports = factReports_.find(id);
    if (reports == factReports_.end()) return false;
    for (const Json::Value* each : reports->second) {
      const Json::Value& report = *each;
      const Json::Value& endText = report.isMember("processEndTime") ? report["processEndTime"] : report["currentTime"];
      const std::string resource = report["resourceId"].asString();
      if (!endText.isString() || !report["processBeginTime"].isString() ||
          std::find(placement.processResources.begin(), placement.processResources.end(), resource) ==
              placement.processResources.end()) {
        continue;
      }
      if (parseInstant(report["processBeginTime"].asString()) == placement.begin &&
          parseInstant(endText.asString()) == placement.end) {
        return true;
      }
    }
    return false;
  }

  void checkRouting() {
    const std::set<std::pair<std::string, std::string>> untimed = virtualLinks();
    for (const auto& [up, down] : routingLinks()) {
      const auto upOp = operations_.find(up);
      const auto downOp = operations_.find(down);
      if (up == down || upOp == operations_.end() || downOp == operations_.end()) continue;
      if (untimed.count({up, down})) continue;
      const auto upPlaced = placements_.find(up);
      const auto downPlaced = placements_.find(down);
      if (upPlaced == placements_.end() || downPlaced == placements_.end()) continue;
      const double upQuantity = (*upOp->second)["quantity"].asDouble();
      const double downQuantity = (*downOp->second)["quantity"].asDouble();
      // Shares that overlap by less than the written quantities' rounding
      // only touch.
      const auto linked = [&](const Placement& before, const Placement& after) {
        if (!(upQuantity > 0 && downQuantity > 0)) return true;
        const double scale = upQuantity / downQuantity;
        return before.from + 0.006 < after.to * scale && after.from * scale + 0.006 < before.to;
      };
      for (const Placement& after : downPlaced->second) {
        const std::string conn = connOf(*downOp->second, mainResourceOf(down, after));
        const bool startToStart = conn == "SS" || conn == "SSEE";
        for (const Placement& before : upPlaced->second) {
          // Two pieces the input fixes or the floor reports stand where the
          // floor put them: the plan answers for the links of what it placed.
          if (!linked(before, after) || (isFact(up, before) && isFact(down, after))) continue;
          // Two steps of one linked line (both records carry the same
          // "connId") run together, start to start and end to end: the
          // line has no gap between them.
          const std::string upMain = mainResourceOf(up, before);
          const std::string downMain = mainResourceOf(down, after);
          const std::string line = connIdOf(*upOp->second, upMain);
          const long long gap = conn == "SSEE" && !line.empty() && line == connIdOf(*downOp->second, downMain)
                                    ? 0
                                    : gapBetween(*upOp->second, *downOp->second, upMain, downMain);
          if (conn == "SSEE" && after.end < before.end + gap) {
            violations_.push_back("routing " + before.record + " -> " + after.record + " (SSEE, gap " +
                                  std::to_string(gap / kSecond) + "s): " + after.record + " ends " +
                                  formatInstant(after.end) + ", before " + formatInstant(before.end + gap) + " (" +
                                  before.record + " ends " + formatInstant(before.end) + ")");
          }
          const long long reference = startToStart ? before.begin : before.end;
          // A successor whose record asks "roundEarliestBegin" may begin
          // from the midnight before the bound its predecessor sets.
          long long bound = reference + gap;
          if (downOp->second->get("roundEarliestBegin", false).asBool()) bound -= ((bound % kDay) + kDay) % kDay;
          if (after.begin < bound) {
            violations_.push_back("routing " + before.record + " -> " + after.record + " (" + conn + ", gap " +
                                  std::to_string(gap / kSecond) + "s): " + after.record + " begins " +
                                  formatInstant(after.begin) + ", before " + formatInstant(bound) + " (" +
                                  before.record + (startToStart ? " begins " : " ends ") +
                                  formatInstant(reference) + ")");
          }
        }
      }
    }
  }

  // A forward plan places work only after the predecessor work it pairs
  // with: each placed share of an operation (its units scaled to the
  // predecessor's quantity) has those units of every backlog predecessor
  // placed, whole or in pieces. Work the input fixes, and work the shop
  // floor reports, stands whatever its predecessors do.
  void checkPlacedPredecessors() {
    std::set<std::string> backlog;
    for (const Json::Value& id : input_.backlog) backlog.insert(id.asString());
    for (const auto& [up, down] : routingLinks()) {
      if (up == down || !backlog.count(up)) continue;
      const auto placed = placements_.find(down);
      if (placed == placements_.end()) continue;
      const auto upOp = operations_.find(up);
      const auto downOp = operations_.find(down);
      if (upOp == operations_.end() || downOp == operations_.end()) continue;
      const double upQuantity = (*upOp->second)["quantity"].asDouble();
      const double downQuantity = (*downOp->second)["quantity"].asDouble();
      const double scale = upQuantity > 0 && downQuantity > 0 ? upQuantity / downQuantity : 0;
      // The predecessor's units that have a piece, merged.
      std::vector<std::pair<double, double>> made;
      const auto upPlaced = placements_.find(up);
      if (upPlaced != placements_.end()) {
        for (const Placement& before : upPlaced->second) made.emplace_back(before.from, before.to);
      }
      std::sort(made.begin(), made.end());
      // Units that differ by less than the written quantities' rounding are
      // the same unit: each piece's quantity is written to two decimals, so
      // the units the predecessor's pieces reach drift by up to that much a
      // piece.
      const double rounding = 0.006 * static_cast<double>(std::max<std::size_t>(1, made.size()));
      for (const Placement& after : placed->second) {
        if (isFact(down, after)) continue;
        double from = scale > 0 ? after.from * scale : 0;
        const double to = scale > 0 ? std::min(after.to * scale, upQuantity) : 0;
        for (const auto& [begin, end] : made) {
          if (begin > from + rounding) break;
          from = std::max(from, end);
        }
        if (upPlaced != placements_.end() && from + rounding >= to) continue;
        std::ostringstream units;
        units << "units [" << from << ", " << to << ") of ";
        violations_.push_back("forward plan places " + after.record + " at " + formatInstant(after.begin) +
                              " while " + (upPlaced == placements_.end() ? std::string() : units.str()) +
                              "its predecessor " + up + " " +
                              (upPlaced == placements_.end() ? "has no piece" : "that it pairs with have no piece"));
        break;
      }
    }
  }

  std::set<std::pair<std::string, std::string>> routingLinks() const {
    std::set<std::pair<std::string, std::string>> links;
    for (const auto& [id, operation] : operations_) {
      for (const std::string& next : idsOf((*operation)["nextOperationId"])) links.insert({id, next});
      for (const std::string& prev : idsOf((*operation)["prevOperationId"])) links.insert({prev, id});
    }
    // The demand's id: "id" where given, else "operationId".
    const auto idOf = [](const Json::Value& side) {
      return side.isMember("id") ? side["id"].asString() : side.get("operationId", "").asString();
    };
    for (const Json::Value& record : input_.fulfillment) {
      const Json::Value& supply = record["supply"];
      const Json::Value& demand = record["demand"];
      if (supply.get("type", "WORK_ORDER_SUPPLY").asString() != "WORK_ORDER_SUPPLY" ||
          demand.get("type", "WORK_ORDER_DEMAND").asString() != "WORK_ORDER_DEMAND") {
        continue;
      }
      const std::string up = idOf(supply);
      const std::string down = idOf(demand);
      if (operations_.count(up) && operations_.count(down)) links.insert({up, down});
    }
    return links;
  }

  // The (supply, demand) operation ids of the fulfilment file's links
  // marked virtual: the planner leaves such a link out of its timing, so
  // the demanding operation may run at any time, even before its supply.
  // The first record of a pair decides; the flag reads as the loader
  // reads it (true, or the text "true" or "TRUE").
  std::set<std::pair<std::string, std::string>> virtualLinks() const {
    std::map<std::pair<std::string, std::string>, bool> flags;
    for (const Json::Value& record : input_.fulfillment) {
      const Json::Value& flag = record["isVirtual"];
      const bool isVirtual = flag.isString() ? flag.asString() == "true" || flag.asString() == "TRUE"
                                             : flag.isConvertibleTo(Json::booleanValue) && flag.asBool();
      flags.emplace(std::make_pair(record["supply"].get("operationId", "").asString(),
                                   record["demand"].get("operationId", "").asString()),
                    isVirtual);
    }
    std::set<std::pair<std::string, std::string>> links;
    for (const auto& [link, isVirtual] : flags) {
      if (isVirtual) links.insert(link);
    }
    return links;
  }

  void checkFrozen() {
    std::set<std::string> cancelled;
    for (const Json::Value& id : result_["cancelledOperations"]) cancelled.insert(id.asString());
    for (const Piece& fixed : frozen_) {
      if (!operations_.count(fixed.operation)) continue;  // a placeholder: checked as occupancy only
      const std::string where = "frozen " + fixed.operation + " " + fixed.type + " on " + fixed.resources.front();
      if (cancelled_.count(fixed.operation)) {
        if (!cancelled.count(fixed.operation)) {
          violations_.push_back(where + " is named in the cancellation file and not listed as cancelled");
        }
        if (inResult_.count(fixed.operation)) {
          violations_.push_back(where + " is named in the cancellation file and still in the plan");
        }
        continue;
      }
      // A report on the piece moves it: it stands at its report.
      if (reportedOn(fixed)) continue;
      if (cancelled.count(fixed.operation)) violations_.push_back(where + " is listed as cancelled");
      checkFrozenQuantity(fixed.operation, where);
      if (!inResult_.count(fixed.operation)) {
        violations_.push_back("frozen " + fixed.operation + " " + fixed.type + " on " + fixed.resources.front() +
                              " is missing from the result");
        continue;
      }
      const std::vector<std::size_t>& own = piecesOfOperation_[fixed.operation];
      const bool kept = std::any_of(own.begin(), own.end(), [&](std::size_t index) {
        const Piece& piece = pieces_[index];
        if (piece.type != fixed.type) return false;
        if (std::find(piece.resources.begin(), piece.resources.end(), fixed.resources.front()) ==
            piece.resources.end()) {
          return false;
        }
        const std::vector<Interval> slots = merged(piece.slots);
        return slots.size() == fixed.slots.size() &&
               std::equal(slots.begin(), slots.end(), fixed.slots.begin(), [](const Interval& a, const Interval& b) {
                 return a.begin == b.begin && a.end == b.end;
               });
      });
      if (!kept) {
        std::string at;
        for (const Interval& slot : fixed.slots) at += " " + show(slot);
        violations_.push_back("frozen " + fixed.operation + " " + fixed.type + " on " + fixed.resources.front() +
                              " is not where the input put it:" + at);
      }
    }
  }

  // Whether a report that names a resource and an end (the report's or its
  // current time) is on the frozen piece `fixed`: it names the piece, or
  // the operation the piece is part of on the piece's resource.
  bool reportedOn(const Piece& fixed) const {
    const auto record = operations_.find(fixed.operation);
    const std::string parent = record != operations_.end() ? record->second->get("parentId", "").asString() : "";
    const auto stands = [&](const std::string& id, bool onPiecesResource) {
      const auto reports = reportsByName_.find(id);
      if (reports == reportsByName_.end()) return false;
      return std::any_of(reports->second.begin(), reports->second.end(), [&](const Json::Value* report) {
        const std::string resource = (*report)["resourceId"].asString();
        const Json::Value& endText =
            report->isMember("processEndTime") ? (*report)["processEndTime"] : (*report)["currentTime"];
        return !resource.empty() && endText.isString() && (!onPiecesResource || resource == fixed.resources.front());
      });
    };
    return stands(fixed.operation, false) || (!parent.empty() && stands(parent, true));
  }

  // A re-plan that begins at a cut places nothing before it: every
  // placement that begins earlier is frozen input or stands at a report.
  void checkPlanBegin() {
    const long long cut = parseInstant(input_.planBegin);
    for (const auto& [id, placements] : placements_) {
      for (const Placement& placement : placements) {
        if (placement.begin >= cut || isFact(id, placement)) continue;
        violations_.push_back("piece " + placement.record + " begins at " + formatInstant(placement.begin) +
                              ", before the plan's begin " + input_.planBegin);
      }
    }
  }

  // Work waits for its release: a placed piece's process begins no earlier
  // than its operation's "earliestBeginTime" nor its work order's.
  void checkReleaseDates() {
    for (const auto& [id, placements] : placements_) {
      const auto operation = operations_.find(id);
      if (operation == operations_.end()) continue;
      long long release = 0;
      std::string from;
      const auto later = [&](const Json::Value& text, const std::string& what) {
        if (!text.isString()) return;
        const long long at = parseInstant(text.asString());
        if (from.empty() || at > release) {
          release = at;
          from = what;
        }
      };
      later((*operation->second)["earliestBeginTime"], "operation " + id);
      const auto order = workOrders_.find((*operation->second)["workOrderId"].asString());
      if (order != workOrders_.end()) later((*order->second)["earliestBeginTime"], "work order " + order->first);
      if (from.empty()) continue;
      for (const Placement& placement : placements) {
        if (placement.begin >= release || isFact(id, placement)) continue;
        violations_.push_back("piece " + placement.record + " begins at " + formatInstant(placement.begin) +
                              ", before the release of " + from + " at " + formatInstant(release));
      }
    }
  }

  // A report is a fact: its operation has a piece on the reported resource
  // from the reported begin to the reported end, the current time standing
  // for the end of work still running, frozen pieces alike (a report on one
  // moves it). A report without a resource or an end is placed where the
  // planner's rules say and is not judged here. A report may name a piece
  // the planner cut, which the result writes under its operation only: any
  // piece on the resource at the window stands for it.
  void checkFeedback() {
    for (Json::Value::ArrayIndex index = 0; index < input_.feedback.size(); ++index) {
      const Json::Value& report = input_.feedback[index];
      const std::string id = report["operationId"].asString();
      const std::string resource = report["resourceId"].asString();
      const Json::Value& endText = report.isMember("processEndTime") ? report["processEndTime"] : report["currentTime"];
      if (resource.empty() || !endText.isString()) continue;
      const long long end = parseInstant(endText.asString());
      const bool hasBegin = report["processBeginTime"].isString();
      const long long begin = hasBegin ? parseInstant(report["processBeginTime"].asString()) : 0;
      const bool named = inResult_.count(id) > 0;
      const std::vector<std::size_t>& there = piecesOnResource_[resource];
      const bool standing = std::any_of(there.begin(), there.end(), [&](std::size_t index) {
        const Piece& piece = pieces_[index];
        if (piece.type != "processSchedule" || piece.slots.empty()) return false;
        if (named && piece.operation != id && piece.owner != id) return false;
        const std::vector<Interval> slots = merged(piece.slots);
        return slots.back().end == end && (!hasBegin || slots.front().begin == begin);
      });
      if (!standing) {
        violations_.push_back("feedback [" + std::to_string(index) + "] " + id + " on " + resource + " [" +
                              (hasBegin ? formatInstant(begin) : std::string("?")) + ", " + formatInstant(end) +
                              "] is not in the plan at its reported window");
      }
    }
  }

  // A frozen piece keeps the quantity its input record gives it.
  void checkFrozenQuantity(const std::string& id, const std::string& where) {
    const Json::Value& input = *operations_.at(id);
    if (!input.isMember("quantity")) return;
    for (const Json::Value* record : recordsById_[id]) {
      if (!record->isMember("quantity")) continue;
      const double written = (*record)["quantity"].asDouble();
      const double given = input["quantity"].asDouble();
      if (std::abs(written - given) > 1e-9) {
        std::ostringstream text;
        text << where << " holds quantity " << written << " instead of " << given;
        violations_.push_back(text.str());
      }
    }
  }

  // Units of each operation: placed (records with work) and written, and
  // whether any record carries a failure reason. Every record of an
  // operation, split piece, sub-operation or combination share alike,
  // counts for the operation it is written under.
  struct Units {
    double placed = 0;
    int records = 0;
    bool reasons = false;
  };

  std::map<std::string, Units> unitsPerOperation() const {
    std::map<std::string, Units> units;
    for (const Json::Value* record : records_) {
      Units& mine = units[ownerOf(*record)];
      ++mine.records;
      mine.reasons |= !(*record)["failedReason"].empty();
      const Json::Value& schedules = (*record)["schedules"];
      if (std::any_of(schedules.begin(), schedules.end(), [](const Json::Value& schedule) {
            return isWork(schedule["type"].asString()) && !schedule["resourceIds"].empty() &&
                   !schedule["occupyTime"].empty();
          })) {
        mine.placed += (*record)["quantity"].asDouble();
      }
    }
    return units;
  }

  // The input quantity of a top-level operation; false for a sub-operation,
  // an unknown id or a record without quantity.
  bool topLevelQuantity(const std::string& id, double& quantity) const {
    const auto found = operations_.find(id);
    if (found == operations_.end() || found->second->isMember("parentId")) return false;
    if (!found->second->isMember("quantity")) return false;
    quantity = (*found->second)["quantity"].asDouble();
    return true;
  }

  static std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
  }

  // Quantity accounting: a record written under an input id holds the input's
  // quantity; a backlog operation places at most its quantity, and whatever it
  // leaves carries a failure reason. The figures name the operations left.
  void checkBacklog() {
    // A whole written result (one with its "kpi") is accounted unit by unit;
    // the records alone are judged by coverage.
    const bool whole = result_.isMember("kpi");
    std::set<std::string> frozenIds;
    for (const Piece& fixed : frozen_) frozenIds.insert(fixed.operation);
    for (const Json::Value* record : records_) {
      const std::string id = record->get("operationId", "").asString();
      const auto found = operations_.find(id);
      if (!whole || found == operations_.end() || frozenIds.count(id) || !found->second->isMember("quantity")) continue;
      const double given = (*found->second)["quantity"].asDouble();
      if (!record->isMember("quantity") || std::abs((*record)["quantity"].asDouble() - given) > 1e-9) {
        violations_.push_back("record " + labelOf(*record) + " holds quantity " +
                              ((*record)["quantity"].isNull() ? "null" : number((*record)["quantity"].asDouble())) +
                              " instead of " + number(given));
      }
    }
    const std::map<std::string, Units> units = unitsPerOperation();
    const std::map<std::string, OperationOutcome> outcomes = outcomesOf(result_);
    std::vector<std::string> uncovered;
    for (const Json::Value& entry : input_.backlog) {
      const std::string id = entry.asString();
      const auto known = outcomes.find(id);
      const OperationOutcome outcome = known == outcomes.end() ? OperationOutcome() : known->second;
      if (!outcome.found) {
        violations_.push_back("backlog operation " + id + " is not in the result");
        continue;
      }
      double quantity = 0;
      const auto mine = units.find(id);
      const Units counted = mine == units.end() ? Units() : mine->second;
      if (!whole || !topLevelQuantity(id, quantity)) {
        if (!outcome.hasPieces && !outcome.hasReasons) {
          violations_.push_back("backlog operation " + id + " is neither placed nor carries a failure reason");
        }
        continue;
      }
      // Written quantities keep two decimals.
      const double tolerance = 0.005 * counted.records + 1e-9;
      if (counted.placed > quantity + tolerance) {
        violations_.push_back("backlog operation " + id + " places " + number(counted.placed) + " units, more than its " +
                              number(quantity));
      }
      if (counted.placed >= quantity - tolerance) continue;
      uncovered.push_back(id);
      if (counted.reasons) continue;
      if (counted.placed == 0) {
        violations_.push_back("backlog operation " + id + " is neither placed nor carries a failure reason");
      } else {
        violations_.push_back("backlog operation " + id + " places " + number(counted.placed) + " of its " +
                              number(quantity) + " units and carries no failure reason for the rest");
      }
    }
    if (result_.isMember("kpi")) checkFigures(uncovered);
  }

  // The key figures of a result that holds them: "demandSum" counts the
  // top-level backlog operations, "uncoverInfo" names
  // those the plan leaves short (and may name sub-operations of the backlog),
  // "coverPercent" follows from the two.
  void checkFigures(const std::vector<std::string>& uncovered) {
    const std::set<std::string> shortOnes(uncovered.begin(), uncovered.end());
    const Json::Value& kpi = result_["kpi"];
    long long demand = 0;
    double ignored = 0;
    for (const Json::Value& id : input_.backlog) demand += topLevelQuantity(id.asString(), ignored) ? 1 : 0;
    if (!kpi["demandSum"].isIntegral() || kpi["demandSum"].asLargestInt() != demand) {
      violations_.push_back("kpi demandSum is " + Json::writeString(compact_, kpi["demandSum"]) + ", the backlog holds " +
                            std::to_string(demand) + " top-level operations");
    }
    const Json::Value& info = kpi["uncoverInfo"];
    std::set<std::string> listed;
    long long count = 0;
    for (const Json::Value& id : info["operations"]) {
      listed.insert(id.asString());
      if (!inResult_.count(id.asString())) {
        violations_.push_back("kpi uncoverInfo names " + id.asString() + ", which is not in the result");
      } else if (shortOnes.count(id.asString()) ||
                 !topLevelQuantity(id.asString(), ignored)) {
        ++count;
      } else {
        violations_.push_back("kpi uncoverInfo names " + id.asString() + ", which the plan covers");
      }
    }
    for (const std::string& id : uncovered) {
      if (!listed.count(id)) violations_.push_back("kpi uncoverInfo omits " + id + ", which the plan leaves short");
    }
    count += static_cast<long long>(std::count_if(uncovered.begin(), uncovered.end(),
                                                   [&](const std::string& id) { return !listed.count(id); }));
    if (!info["count"].isIntegral() || info["count"].asLargestInt() != static_cast<long long>(info["operations"].size())) {
      violations_.push_back("kpi uncoverInfo count is " + Json::writeString(compact_, info["count"]) + " for " +
                            std::to_string(info["operations"].size()) + " operations named");
    }
    const std::string cover = demand == 0 ? "100%" : std::to_string(100 - count * 100 / demand) + "%";
    if (kpi["coverPercent"].asString() != cover) {
      violations_.push_back("kpi coverPercent is " + Json::writeString(compact_, kpi["coverPercent"]) +
                            ", the plan gives \"" + cover + "\"");
    }
  }

  const Json::Value& result_;
  const PlanInput& input_;
  const std::vector<const Json::Value*> records_;  // every operation record of the result, in file order
  const std::set<std::string> cancelled_;
  const std::map<std::string, std::vector<const Json::Value*>> reportsByName_;
  std::map<std::string, std::vector<const Json::Value*>> factReports_;  // see readOperations
  std::map<std::string, std::vector<std::size_t>> piecesOfOperation_;   // indices into pieces_
  std::map<std::string, std::vector<std::size_t>> piecesOnResource_;
  std::map<std::string, std::vector<const Json::Value*>> recordsById_;
  std::set<std::string> frozenIds_;  // operations of frozen_
  mutable std::map<std::tuple<std::string, std::string, std::string>, long long> transports_;
  std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::size_t, const Json::Value*>>> transportRows_;
  std::map<std::string, ResourceInfo> resources_;
  std::map<std::string, const Json::Value*> operations_;
  std::map<std::string, const Json::Value*> workOrders_;
  std::vector<Piece> pieces_;
  std::vector<Piece> frozen_;
  std::set<std::string> inResult_;
  std::map<std::string, std::set<std::string>> combinationsOf_;     // member id to combination ids
  std::map<std::string, std::vector<std::string>> pieceOwners_;     // schedules' text to the records' operations
  Json::StreamWriterBuilder compact_;
  std::map<std::string, std::vector<Placement>> placements_;
  std::map<std::string, double> sharesTaken_;  // units of an operation's pieces read so far
  std::vector<std::string> violations_;
};

// Changeovers on "Dynamic" resources, judged on their own: the pieces of
// each such resource in process order, and for two consecutive ones of
// different products the row of the product table that the switching-time
// lookup takes for the pair (rows without wildcards before those with, the
// first of the highest priority winning; "*" matches any value, "!" a value
// other than the other side's, "=" the same value). The later piece's setup
// and the earlier one's cleanup count where they lie between the two
// processes on that resource. Frozen pieces and pieces that stand at a
// report keep the switch pieces they have.
//
// A linked line's steps are placed as one, led by the line's first
// resource: the planner asks the table only between pieces that share
// their main resource, so the later steps' resources take no changeover
// towards the line. Such pairs are told apart ("beside linked line") so
// that a reader can hold them against that rule.
class ChangeoverCheck {
 public:
  ChangeoverCheck(const Json::Value& result, const PlanInput& input)
      : result_(result), input_(input), cancelled_(cancelledNames(input)), reportsByName_(reportsByName(input)) {}

  std::vector<std::string> run() {
    for (const Json::Value& operation : input_.operations) operations_[operation["operationId"].asString()] = &operation;
    for (const Json::Value& order : input_.workOrders) {
      productOfOrder_[order["id"].asString()] = order["productId"].asString();
    }
    for (const Json::Value& product : input_.products) {
      seriesOf_[product["productId"].asString()] = product.get("productSeries", "").asString();
    }
    indexLines();
    std::vector<const Json::Value*> dynamic;
    for (const char* kind : {"singleResources", "multipleResources", "furnaceResources", "continuousResources"}) {
      for (const Json::Value& resource : input_.resources[kind]) {
        if (resource.get("dynamicSetupandCleanupDurationLogic", "").asString() != "Dynamic") continue;
        if (resource.get("infinity", false).asBool()) continue;
        dynamic.push_back(&resource);
        runsOn_[resource["resourceId"].asString()];
      }
    }
    readRuns();
    for (const Json::Value* resource : dynamic) checkResource(*resource);
    return violations_;
  }

 private:
  // One operation's work on the resource: its process and the switch
  // pieces it holds there.
  struct Run {
    std::string label;
    std::string self;  // the record's own operation id
    std::string product;
    bool frozen = false;
    // Stands at a report of the feedback file: its switch pieces are the
    // ones the floor reported, not the table's.
    bool reported = false;
    bool placed = false;  // a process on the resource
    // The linked line whose later step this piece is, placed together with
    // its predecessor there; empty otherwise.
    std::string lineTool;
    long long begin = 0;  // of the process
    long long end = 0;
    std::vector<Interval> setup;
    std::vector<Interval> cleanup;
  };

  static bool on(const Json::Value& schedule, const std::string& resource) {
    for (const Json::Value& id : schedule["resourceIds"]) {
      if (id.asString() == resource) return true;
    }
    return false;
  }

  std::string productOf(const std::string& operation) const {
    const auto found = operations_.find(operation);
    if (found == operations_.end()) return std::string();
    const auto order = productOfOrder_.find((*found->second)["workOrderId"].asString());
    return order == productOfOrder_.end() ? std::string() : order->second;
  }

  // Adds one piece of a record (or of a frozen element) to `run`.
  static void fill(Run& run, const std::string& type, const std::vector<Interval>& slots) {
    if (type == "setupSchedule") run.setup.insert(run.setup.end(), slots.begin(), slots.end());
    if (type == "cleanupSchedule") run.cleanup.insert(run.cleanup.end(), slots.begin(), slots.end());
    if (type != "processSchedule") return;
    for (const Interval& slot : slots) {
      run.begin = run.placed ? std::min(run.begin, slot.begin) : slot.begin;
      run.end = run.placed ? std::max(run.end, slot.end) : slot.end;
      run.placed = true;
    }
  }

  // Whether a report of the feedback file puts the operation `self` (or
  // the operation `owner` it is a piece of) on `resource` with its process
  // beginning at `begin`.
  bool reportedAt(const std::string& resource, const std::string& self, const std::string& owner,
                  long long begin) const {
    for (const std::string& named : {self, owner}) {
      const auto reports = reportsByName_.find(named);
      if (reports == reportsByName_.end()) continue;
      for (const Json::Value* report : reports->second) {
        if ((*report)["resourceId"].asString() != resource || !(*report)["processBeginTime"].isString()) continue;
        if (parseInstant((*report)["processBeginTime"].asString()) == begin) return true;
      }
    }
    return false;
  }

  // Every record's work on each "Dynamic" resource (runsOn_'s keys), in
  // result order, and the operations the result writes.
  void readRuns() {
    for (const Json::Value* record : recordsOf(result_)) {
      const std::string owner = ownerOf(*record);
      const std::string self = record->get("operationId", owner).asString();
      written_.insert(self);
      written_.insert(owner);
      std::map<std::string, Run> mine;
      for (const Json::Value& schedule : (*record)["schedules"]) {
        std::set<std::string> ids;
        for (const Json::Value& id : schedule["resourceIds"]) {
          if (runsOn_.count(id.asString())) ids.insert(id.asString());
        }
        if (ids.empty()) continue;
        const std::vector<Interval> slots = slotsOf(schedule["occupyTime"]);
        for (const std::string& id : ids) fill(mine[id], schedule["type"].asString(), slots);
      }
      for (auto& [id, run] : mine) {
        if (!run.placed) continue;
        run.label = labelOf(*record);
        run.self = self;
        run.product = productOf(owner);
        run.lineTool = lineToolOf(*record, owner, id);
        run.reported = reportedAt(id, self, owner, run.begin);
        runsOn_[id].push_back(run);
      }
    }
  }

  void checkResource(const Json::Value& resource) {
    const std::string id = resource["resourceId"].asString();
    std::set<std::string> frozenHere;
    for (const Json::Value& element : resource["fixedSchedules"]) {
      for (const std::string& type : element.getMemberNames()) {
        if (element[type]["operationId"].isString()) frozenHere.insert(element[type]["operationId"].asString());
      }
    }
    std::vector<Run> runs = runsOn_.at(id);
    for (Run& run : runs) run.frozen = frozenHere.count(run.self) > 0;
    // Frozen work the result does not hold still stands on the resource,
    // unless a cancellation gave it back.
    std::map<std::string, Run> fixed;
    for (const Json::Value& element : resource["fixedSchedules"]) {
      for (const std::string& type : element.getMemberNames()) {
        const std::string operation = element[type]["operationId"].asString();
        if (written_.count(operation) || cancelled_.count(operation)) continue;
        Run& run = fixed[operation];
        run.label = operation;
        run.product = productOf(operation);
        run.frozen = true;
        fill(run, type, slotsOf(element[type]["occupyTime"]));
      }
    }
    for (const auto& entry : fixed) {
      if (entry.second.placed) runs.push_back(entry.second);
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
      return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    std::map<std::pair<std::string, std::string>, const Json::Value*> rows;  // the table's row per pair of products
    for (std::size_t i = 1; i < runs.size(); ++i) {
      const Run& before = runs[i - 1];
      const Run& after = runs[i];
      // Pieces that share time are one run written under several
      // operations, or a capacity fault reported elsewhere.
      if (after.begin < before.end || before.product.empty() || after.product.empty()) continue;
      if (before.product == after.product) continue;
      const auto pairKey = std::make_pair(before.product, after.product);
      auto cached = rows.find(pairKey);
      if (cached == rows.end()) cached = rows.emplace(pairKey, rowFor(resource, before.product, after.product)).first;
      const Json::Value* row = cached->second;
      if (!row) continue;
      const std::string& line = before.lineTool.empty() ? after.lineTool : before.lineTool;
      const std::string pair = "changeover on " + id + (line.empty() ? "" : " beside linked line " + line) +
                               " from " + before.label + " (" + before.product + ", ends " +
                               formatInstant(before.end) + ") to " + after.label + " (" + after.product +
                               ", begins " + formatInstant(after.begin) + "): ";
      if (!after.frozen && !after.reported) {
        judge(pair, "setup of " + after.label, after.setup, before, after, (*row)["next"]);
      }
      if (!before.frozen && !before.reported) {
        judge(pair, "cleanup of " + before.label, before.cleanup, before, after, (*row)["prev"]);
      }
    }
  }

  // The "connId" of the owner's candidate record on `resource` when a
  // routing predecessor of `owner` (by either side's link) runs a process
  // of that line in the same window: the record is a later step of a line
  // placed as one.
  std::string lineToolOf(const Json::Value& record, const std::string& owner, const std::string& resource) {
    const auto self = operations_.find(owner);
    if (self == operations_.end()) return std::string();
    const std::string line = connIdOf(*self->second, resource);
    if (line.empty()) return std::string();
    for (const Json::Value& schedule : record["schedules"]) {
      const std::vector<Interval> slots = slotsOf(schedule["occupyTime"]);
      if (schedule["type"].asString() != "processSchedule" || slots.empty() || !on(schedule, resource)) continue;
      const auto together = processesOnLines_.find(std::make_tuple(line, slots.front().begin, slots.back().end));
      if (together == processesOnLines_.end()) continue;
      const std::vector<std::string> prevs = idsOf((*self->second)["prevOperationId"]);
      for (const std::string& other : together->second) {
        if (std::find(prevs.begin(), prevs.end(), other) != prevs.end()) return line;
        const auto up = operations_.find(other);
        const std::vector<std::string> nexts = idsOf((*up->second)["nextOperationId"]);
        if (std::find(nexts.begin(), nexts.end(), owner) != nexts.end()) return line;
      }
    }
    return std::string();
  }

  // Every process piece on a resource its operation reaches through a
  // linked line, by line and window, to the operations that own one.
  void indexLines() {
    for (const Json::Value* record : recordsOf(result_)) {
      const std::string owner = ownerOf(*record);
      const auto operation = operations_.find(owner);
      if (operation == operations_.end()) continue;
      for (const Json::Value& schedule : (*record)["schedules"]) {
        const std::vector<Interval> slots = slotsOf(schedule["occupyTime"]);
        if (schedule["type"].asString() != "processSchedule" || slots.empty()) continue;
        for (const Json::Value& resource : schedule["resourceIds"]) {
          const std::string line = connIdOf(*operation->second, resource.asString());
          if (line.empty()) continue;
          processesOnLines_[std::make_tuple(line, slots.front().begin, slots.back().end)].insert(owner);
        }
      }
    }
  }

  void judge(const std::string& pair, const std::string& what, const std::vector<Interval>& slots, const Run& before,
             const Run& after, const Json::Value& side) {
    const long long wanted = side["dur"].isString() ? parseDuration(side["dur"].asString()) : 0;
    if (wanted <= 0) return;
    long long given = 0;
    for (const Interval& slot : slots) {
      const long long begin = std::max(slot.begin, before.end);
      const long long end = std::min(slot.end, after.begin);
      if (end > begin) given += end - begin;
    }
    if (given >= wanted) return;
    violations_.push_back(pair + what + " lasts " + std::to_string(given / kSecond) + "s between the processes, the " +
                          "changeover table asks " + std::to_string(wanted / kSecond) + "s");
  }

  static bool matches(const std::string& pattern, const std::string& value, const std::string& other) {
    if (pattern == "*") return true;
    if (pattern == "!") return value != other;
    if (pattern == "=") return value == other;
    return pattern == value;
  }

  static bool wild(const Json::Value& side) {
    for (const char* key : {"series", "productId"}) {
      const std::string text = side[key].asString();
      if (text == "*" || text == "!" || text == "=") return true;
    }
    return false;
  }

  const Json::Value* rowFor(const Json::Value& resource, const std::string& prev, const std::string& next) const {
    const std::string id = resource["resourceId"].asString();
    const std::string group = resource.get("groupId", "").asString();
    const std::string prevSeries = seriesOf_.count(prev) ? seriesOf_.at(prev) : std::string();
    const std::string nextSeries = seriesOf_.count(next) ? seriesOf_.at(next) : std::string();
    const Json::Value* best = nullptr;
    for (const bool wildcards : {false, true}) {
      for (const Json::Value& row : input_.productSwitches) {
        const Json::Value& p = row["prev"];
        const Json::Value& n = row["next"];
        if ((wild(p) || wild(n)) != wildcards) continue;
        const std::string rowResource = row["resourceId"].asString();
        const std::string rowGroup = row.get("resourceGroupId", "*").asString();
        if (rowResource != "*" && rowResource != id) continue;
        if (rowGroup != "*" && rowGroup != group) continue;
        if (!matches(p["series"].asString(), prevSeries, nextSeries) ||
            !matches(n["series"].asString(), nextSeries, prevSeries) ||
            !matches(p["productId"].asString(), prev, next) || !matches(n["productId"].asString(), next, prev)) {
          continue;
        }
        const long long priority = row.get("priority", 2147483647).asLargestInt();
        if (!best || priority > best->get("priority", 2147483647).asLargestInt()) best = &row;
      }
    }
    return best;
  }

  const Json::Value& result_;
  const PlanInput& input_;
  std::map<std::string, const Json::Value*> operations_;
  std::map<std::string, std::string> productOfOrder_;
  std::map<std::tuple<std::string, long long, long long>, std::set<std::string>> processesOnLines_;
  std::map<std::string, std::string> seriesOf_;
  const std::set<std::string> cancelled_;
  const std::map<std::string, std::vector<const Json::Value*>> reportsByName_;
  std::set<std::string> written_;                   // operations the result writes records under
  std::map<std::string, std::vector<Run>> runsOn_;  // by "Dynamic" resource
  std::vector<std::string> violations_;
};

}  // namespace

Json::Value readJsonFile(const std::string& path, const Json::Value& missing) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return missing;
  std::ostringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(content.data(), content.data() + content.size(), &value, &errors)) {
    throw std::runtime_error(path + " does not parse: " + errors);
  }
  return value;
}

PlanInput readPlanInput(const std::string& inputFolder) {
  PlanInput input;
  input.resources = readJsonFile(inputFolder + "/resource.json");
  input.operations = readJsonFile(inputFolder + "/operation.json");
  input.backlog = readJsonFile(inputFolder + "/operationsNeedSchedule.json");
  input.transport = readJsonFile(inputFolder + "/transportationDuration.json");
  input.workOrders = readJsonFile(inputFolder + "/workorder.json");
  input.feedback = readJsonFile(inputFolder + "/feedback.json");
  input.cancelled = readJsonFile(inputFolder + "/operationsNeedCancelled.json");
  input.productSwitches = readJsonFile(inputFolder + "/switchDurForProduct.json");
  input.products = readJsonFile(inputFolder + "/product.json");
  input.fulfillment = readJsonFile(inputFolder + "/fulfillment.json");
  const Json::Value conf = readJsonFile(inputFolder + "/../conf.json");
  for (const Json::Value& module : conf["modules"]) {
    if (module.isObject() && module.isMember("confLoader")) {
      input.direction = module["confLoader"].get("scheduleDirection", "").asString();
    }
  }
  input.combinations = Json::Value(Json::arrayValue);
  for (const char* file : {"/combinationProduction.json", "/groupOperations.json"}) {
    for (const Json::Value& combination : readJsonFile(inputFolder + file)) input.combinations.append(combination);
  }
  return input;
}

long long parseInstant(const std::string& text) {
  long long y = 0;
  unsigned m = 0, d = 0;
  char dash1 = 0, dash2 = 0;
  std::istringstream in(text);
  if (!(in >> y >> dash1 >> m >> dash2 >> d) || dash1 != '-' || dash2 != '-' || m < 1 || m > 12 || d < 1 ||
      d > 31) {
    throw std::runtime_error("not an instant: \"" + text + "\"");
  }
  const long long day = daysFromCivil(y, m, d) * 86400 * kSecond;
  const std::streamoff at = in.tellg();
  if (at < 0) return day;  // a bare date: midnight
  if (text[static_cast<std::size_t>(at)] != ' ') throw std::runtime_error("not an instant: \"" + text + "\"");
  return day + parseClock(text, static_cast<std::size_t>(at) + 1, text);
}

long long parseDuration(const std::string& text) {
  if (!text.empty() && text[0] == '-') return -parseClock(text, 1, text);
  return parseClock(text, 0, text);
}

std::string formatInstant(long long micros) {
  long long days = micros / (86400 * kSecond);
  long long rest = micros % (86400 * kSecond);
  if (rest < 0) {
    rest += 86400 * kSecond;
    --days;
  }
  long long y = 0;
  unsigned m = 0, d = 0;
  civilFromDays(days, y, m, d);
  const long long seconds = rest / kSecond;
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d, seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  std::string out(text);
  if (rest % kSecond) {
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%06lld", rest % kSecond);
    out += fraction;
  }
  return out;
}

std::vector<std::string> checkPlan(const Json::Value& result, const PlanInput& input) {
  std::vector<std::string> violations = Checker(result, input).run();
  for (std::string& violation : checkChangeovers(result, input)) violations.push_back(std::move(violation));
  for (std::string& violation : checkResourceBookings(result, input)) violations.push_back(std::move(violation));
  return violations;
}

std::vector<std::string> checkChangeovers(const Json::Value& result, const PlanInput& input) {
  return ChangeoverCheck(result, input).run();
}

std::vector<std::string> checkKeptPlacements(const Json::Value& before, const Json::Value& after,
                                             const PlanInput& input) {
  std::vector<std::string> violations;
  const std::map<std::string, OperationOutcome> was = outcomesOf(before);
  const std::map<std::string, OperationOutcome> is = outcomesOf(after);
  const auto placed = [](const std::map<std::string, OperationOutcome>& outcomes, const std::string& id) {
    const auto found = outcomes.find(id);
    return found != outcomes.end() && found->second.hasPieces;
  };
  for (const Json::Value& entry : input.backlog) {
    const std::string id = entry.asString();
    if (placed(was, id) && !placed(is, id)) {
      violations.push_back("backlog operation " + id + " was placed and is placed no more");
    }
  }
  return violations;
}

OperationOutcome outcomeOf(const Json::Value& result, const std::string& operationId) {
  OperationOutcome outcome;
  for (const Json::Value* record : recordsOf(result)) {
    const bool own = record->get("operationId", "").asString() == operationId && !record->isMember("parentId");
    const bool child = record->get("parentId", "").asString() == operationId ||
                       (record->isMember("parentId") && record->get("operationId", "").asString() == operationId);
    if (own || child) addRecord(outcome, *record);
  }
  return outcome;
}

std::map<std::string, OperationOutcome> outcomesOf(const Json::Value& result) {
  std::map<std::string, OperationOutcome> outcomes;
  for (const Json::Value* record : recordsOf(result)) {
    const std::string self = record->get("operationId", "").asString();
    if (!record->isMember("parentId")) {
      addRecord(outcomes[self], *record);
      continue;
    }
    const std::string parent = (*record)["parentId"].asString();
    addRecord(outcomes[parent], *record);
    if (self != parent) addRecord(outcomes[self], *record);
  }
  return outcomes;
}

}  // namespace plancheck
