// The resource side of the whole-plan check: tool bookings, resources that
// are not available, and parallel resources that limit the sum of units.
#include "PlanCheckerResources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PlanChecker.h"

namespace plancheck {

namespace {

// The process-and-switch pieces of one result record on its resources.
struct Booking {
  std::string self;   // the record's own id (a piece of the plan goes by its owner's)
  std::string owner;  // the top-level operation
  std::string type;
  std::size_t record = 0;  // the result record it is written in, in file order
  std::vector<std::string> resources;
  long long begin = 0;
  long long end = 0;
  double units = 0;
};

std::vector<Booking> bookingsOf(const Json::Value& result) {
  std::vector<Booking> out;
  std::size_t at = 0;
  for (const Json::Value& order : result["operations"]) {
    for (const Json::Value& unit : order["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) {
        ++at;
        const std::string owner = record.isMember("parentId") ? record["parentId"].asString()
                                                               : record["operationId"].asString();
        for (const Json::Value& schedule : record["schedules"]) {
          const std::string type = schedule["type"].asString();
          if (type != "processSchedule" && type != "setupSchedule" && type != "cleanupSchedule") continue;
          if (schedule["occupyTime"].empty() || schedule["resourceIds"].empty()) continue;
          Booking booking;
          booking.self = record.get("operationId", owner).asString();
          booking.owner = owner;
          booking.type = type;
          booking.record = at;
          for (const Json::Value& id : schedule["resourceIds"]) booking.resources.push_back(id.asString());
          const Json::Value& slots = schedule["occupyTime"];
          booking.begin = parseInstant(slots[0]["timeBegin"].asString());
          booking.end = parseInstant(slots[slots.size() - 1]["timeEnd"].asString());
          booking.units = record.get("quantity", 0).asDouble();
          if (booking.end > booking.begin) out.push_back(booking);
        }
      }
    }
  }
  return out;
}

class ResourceBookings {
 public:
  ResourceBookings(const Json::Value& result, const PlanInput& input) : bookings_(bookingsOf(result)) {
    for (const char* kind : {"singleResources", "multipleResources", "furnaceResources"}) {
      for (const Json::Value& record : input.resources[kind]) {
        const std::string id = record["resourceId"].asString();
        records_[id] = &record;
        for (const Json::Value& element : record["fixedSchedules"]) {
          for (const std::string& type : element.getMemberNames()) frozen_.insert(element[type]["operationId"].asString());
        }
      }
    }
    for (const Json::Value& operation : input.operations) operations_[operation["operationId"].asString()] = &operation;
    for (const Booking& booking : bookings_) {
      placements_[booking.record].insert(booking.resources.begin(), booking.resources.end());
    }
    findRuns(input.combinations);
  }

  std::vector<std::string> run() {
    checkTools();
    checkUnavailable();
    checkUnitSums();
    return violations_;
  }

 private:
  bool frozen(const Booking& booking) const { return frozen_.count(booking.self) || frozen_.count(booking.owner); }

  // A combination's piece is written under each operation it makes, with
  // the same schedules: a booking whose piece stands, the same, under
  // another operation of a combination that makes its own is that
  // combination's piece, placed with the combination's record.
  void findRuns(const Json::Value& combinations) {
    std::map<std::string, std::vector<const Json::Value*>> combinationsOf;
    for (const Json::Value& combination : combinations) {
      for (const Json::Value& member : combination["operations"]) combinationsOf[member.asString()].push_back(&combination);
    }
    std::map<std::tuple<std::string, long long, long long, std::vector<std::string>>, std::set<std::string>> owners;
    for (const Booking& booking : bookings_) {
      owners[{booking.type, booking.begin, booking.end, booking.resources}].insert(booking.owner);
    }
    runs_.assign(bookings_.size(), nullptr);
    for (std::size_t i = 0; i < bookings_.size(); ++i) {
      const Booking& booking = bookings_[i];
      if (frozen(booking)) continue;
      const std::set<std::string>& alike = owners[{booking.type, booking.begin, booking.end, booking.resources}];
      for (const Json::Value* combination : combinationsOf[booking.owner]) {
        const Json::Value& members = (*combination)["operations"];
        const bool together = std::any_of(members.begin(), members.end(), [&](const Json::Value& member) {
          return member.asString() != booking.owner && alike.count(member.asString()) > 0;
        });
        if (together) runs_[i] = combination;
      }
    }
  }

  // The record a booking was placed with: its combination's for a piece of
  // a combination, else its operation's (a piece of an operation, its
  // parent's: pieces share their parent's candidates); null without one.
  const Json::Value* placedWith(std::size_t index) const {
    if (runs_[index]) return runs_[index];
    const Booking& booking = bookings_[index];
    auto found = operations_.find(booking.owner);
    if (found == operations_.end()) found = operations_.find(booking.self);
    return found == operations_.end() ? nullptr : found->second;
  }

  // The units of the placement behind a booking: a combination's piece
  // makes the share of the run that the operation's share it is written
  // with stands for.
  double unitsOf(std::size_t index) const {
    const Booking& booking = bookings_[index];
    const auto own = operations_.find(booking.owner);
    if (!runs_[index] || own == operations_.end()) return booking.units;
    const double ofOperation = (*own->second)["quantity"].asDouble();
    const double ofRun = (*runs_[index])["quantity"].asDouble();
    return ofOperation > 0 && ofRun > 0 ? booking.units / ofOperation * ofRun : booking.units;
  }

  std::string roleOf(const Json::Value& candidate) const {
    const auto found = records_.find(candidate["resourceId"].asString());
    return candidateRole(candidate, found == records_.end() ? nullptr : found->second);
  }

  // Every process piece of an operation with tool candidates books each of
  // its tools without "altToolCode" and one tool of each "altToolCode"
  // group, beside its main resource, of the tools that match the main
  // candidate's "matchCode". Frozen pieces stand as the input
  // fixes them.
  void checkTools() {
    for (std::size_t index = 0; index < bookings_.size(); ++index) {
      const Booking& booking = bookings_[index];
      if (booking.type != "processSchedule" || frozen(booking)) continue;
      const Json::Value* placed = runs_[index];
      if (!placed) {
        auto found = operations_.find(booking.self);
        if (found == operations_.end()) found = operations_.find(booking.owner);
        if (found == operations_.end()) continue;
        placed = found->second;
      }
      const std::set<std::string> on(booking.resources.begin(), booking.resources.end());
      // A tool with a "matchCode" goes only with a main candidate of that
      // code.
      const Json::Value* mainCode = nullptr;
      for (const Json::Value& candidate : (*placed)["operationOnResource"]) {
        if (roleOf(candidate) == "mainResource" && on.count(candidate["resourceId"].asString())) {
          mainCode = candidate.isMember("matchCode") ? &candidate["matchCode"] : nullptr;
        }
      }
      std::set<std::string> required;
      std::map<std::string, std::set<std::string>> groups;
      for (const Json::Value& candidate : (*placed)["operationOnResource"]) {
        // A candidate on a resource the planner keeps no timeline for (a
        // continuous one) is left out with it.
        if (roleOf(candidate) != "toolResource" || !records_.count(candidate["resourceId"].asString())) continue;
        // A candidate switched off ("disable") is no candidate at all.
        if (candidate.get("disable", false).asBool()) continue;
        if (candidate.isMember("matchCode") && (!mainCode || *mainCode != candidate["matchCode"])) continue;
        const std::string id = candidate["resourceId"].asString();
        if (candidate.isMember("altToolCode")) {
          groups[candidate["altToolCode"].asString()].insert(id);
        } else {
          required.insert(id);
        }
      }
      const std::string where = booking.self + " processSchedule [" + formatInstant(booking.begin) + ", " +
                                formatInstant(booking.end) + ")";
      for (const std::string& tool : required) {
        if (!on.count(tool)) violations_.push_back(where + " does not book its tool " + tool);
      }
      for (const auto& [code, members] : groups) {
        const long long booked =
            std::count_if(members.begin(), members.end(), [&](const std::string& id) { return on.count(id) > 0; });
        if (booked != 1) {
          violations_.push_back(where + " books " + std::to_string(booked) + " tools of group " + code +
                                ", one is due");
        }
      }
    }
  }

  // A resource that is not available takes no planned work.
  void checkUnavailable() {
    for (const Booking& booking : bookings_) {
      if (frozen(booking)) continue;
      for (const std::string& id : booking.resources) {
        const auto found = records_.find(id);
        if (found == records_.end() || found->second->get("available", true).asBool()) continue;
        violations_.push_back("resource " + id + " is not available, yet " + booking.self + " " + booking.type + " [" +
                              formatInstant(booking.begin) + ", " + formatInstant(booking.end) + ") stands on it");
      }
    }
  }

  // The units one batch of a booking takes on resource `id`: the first
  // candidate on `id` of the record it was placed with, its rule for the
  // piece's kind, where a size given for one of the placement's resources
  // ("unitBatchSizeWithResource": the main one first, then the tools) wins
  // over "unitBatchSize"; 1 without such a candidate.
  double unitSizeOf(std::size_t index, const std::string& id) const {
    const Booking& booking = bookings_[index];
    const Json::Value* placed = placedWith(index);
    if (!placed) return 1;
    const Json::Value& candidates = (*placed)["operationOnResource"];
    const auto on = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const Json::Value& candidate) { return candidate["resourceId"] == id; });
    if (on == candidates.end()) return 1;
    const char* kind = booking.type == "setupSchedule"     ? "setupDuration"
                       : booking.type == "cleanupSchedule" ? "cleanupDuration"
                                                           : "processDuration";
    const Json::Value& rule = (*on)[kind];
    const Json::Value& sizes = rule["unitBatchSizeWithResource"];
    if (sizes.isObject() && !sizes.empty()) {
      const std::set<std::string>& used = placements_.at(booking.record);
      std::vector<std::string> order;
      for (const Json::Value& candidate : candidates) {
        const std::string resource = candidate["resourceId"].asString();
        if (!used.count(resource)) continue;
        if (roleOf(candidate) == "mainResource") order.insert(order.begin(), resource);
        else order.push_back(resource);
      }
      for (const std::string& resource : order) {
        if (!sizes.isMember(resource)) continue;
        const Json::Value& size = sizes[resource];
        return size.isString() ? std::stod(size.asString()) : size.asDouble();
      }
    }
    return rule.get("unitBatchSize", 1).asDouble();
  }

  // A parallel resource of "SUM_LIMIT" holds at most "maxBatchSize" units at
  // a time, each piece counting its quantity times its unit size in whole
  // units (a share of a unit is a whole one). Frozen work stands as given:
  // only a sum over the limit while planned work is on the resource counts.
  void checkUnitSums() {
    for (const auto& [id, record] : records_) {
      if (record->get("overlapType", "TASK_NUM_LIMIT").asString() != "SUM_LIMIT" ||
          record->get("infinity", false).asBool()) {
        continue;
      }
      const double limit = record->get("maxBatchSize", 1).asDouble();
      struct Event {
        long long at;
        double units;
        int planned;
      };
      std::vector<Event> events;
      std::map<std::pair<long long, long long>, std::set<std::string>> counted;
      for (std::size_t index = 0; index < bookings_.size(); ++index) {
        const Booking& booking = bookings_[index];
        if (std::find(booking.resources.begin(), booking.resources.end(), id) == booking.resources.end()) continue;
        // A combination's piece is written under each operation it makes:
        // it counts once, with the run's units and unit size.
        const std::string placement = runs_[index] ? "run " + (*runs_[index])["operationId"].asString() : booking.self;
        if (!counted[{booking.begin, booking.end}].insert(placement + "|" + booking.type).second) continue;
        const double units = std::max(0.0, std::ceil(unitsOf(index) * unitSizeOf(index, id) - 1e-6));
        const int planned = frozen(booking) ? 0 : 1;
        events.push_back({booking.begin, units, planned});
        events.push_back({booking.end, -units, -planned});
      }
      // Ends before begins at one instant.
      std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.at != b.at ? a.at < b.at : a.units < b.units;
      });
      double running = 0;
      int planned = 0;
      for (const Event& event : events) {
        running += event.units;
        planned += event.planned;
        if (event.units > 0 && planned > 0 && running > limit + 1e-6) {
          violations_.push_back("resource " + id + ": " + std::to_string(running) + " units at " +
                                formatInstant(event.at) + ", at most " + std::to_string(limit) + " (SUM_LIMIT)");
          break;
        }
      }
    }
  }

  std::vector<Booking> bookings_;
  std::map<std::string, const Json::Value*> records_;
  std::map<std::string, const Json::Value*> operations_;
  // The resources of each result record's placement, by Booking::record.
  std::map<std::size_t, std::set<std::string>> placements_;
  std::set<std::string> frozen_;
  // The combination record each booking's piece was placed with, by index
  // into bookings_; null for an operation's own piece.
  std::vector<const Json::Value*> runs_;
  std::vector<std::string> violations_;
};

}  // namespace

std::vector<std::string> checkResourceBookings(const Json::Value& result, const PlanInput& input) {
  return ResourceBookings(result, input).run();
}

std::string candidateRole(const Json::Value& candidate, const Json::Value* resource) {
  if (candidate.isMember("resourceType")) return candidate["resourceType"].asString();
  if (!resource) return "mainResource";
  return resource->get("resourceType", "mainResource").asString();
}

}  // namespace plancheck
