// The resource side of the whole-plan check: tool bookings, resources that
// are not available, and parallel resources that limit the sum of units.
#include "PlanCheckerResources.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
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
  std::vector<std::string> resources;
  long long begin = 0;
  long long end = 0;
  double units = 0;
};

std::vector<Booking> bookingsOf(const Json::Value& result) {
  std::vector<Booking> out;
  for (const Json::Value& order : result["operations"]) {
    for (const Json::Value& unit : order["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) {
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
  }

  std::vector<std::string> run() {
    checkTools();
    checkUnavailable();
    checkUnitSums();
    return violations_;
  }

 private:
  bool frozen(const Booking& booking) const { return frozen_.count(booking.self) || frozen_.count(booking.owner); }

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
    for (const Booking& booking : bookings_) {
      if (booking.type != "processSchedule" || frozen(booking)) continue;
      auto found = operations_.find(booking.self);
      if (found == operations_.end()) found = operations_.find(booking.owner);
      if (found == operations_.end()) continue;
      const std::set<std::string> on(booking.resources.begin(), booking.resources.end());
      // A tool with a "matchCode" goes only with a main candidate of that
      // code.
      const Json::Value* mainCode = nullptr;
      for (const Json::Value& candidate : (*found->second)["operationOnResource"]) {
        if (roleOf(candidate) == "mainResource" && on.count(candidate["resourceId"].asString())) {
          mainCode = candidate.isMember("matchCode") ? &candidate["matchCode"] : nullptr;
        }
      }
      std::set<std::string> required;
      std::map<std::string, std::set<std::string>> groups;
      for (const Json::Value& candidate : (*found->second)["operationOnResource"]) {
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

  // A parallel resource of "SUM_LIMIT" holds at most "maxBatchSize" units at
  // a time (each piece's units times its candidate's "unitBatchSize").
  void checkUnitSums() {
    for (const auto& [id, record] : records_) {
      if (record->get("overlapType", "TASK_NUM_LIMIT").asString() != "SUM_LIMIT" ||
          record->get("infinity", false).asBool()) {
        continue;
      }
      const double limit = record->get("maxBatchSize", 1).asDouble();
      std::vector<std::pair<long long, double>> events;
      std::map<std::pair<long long, long long>, std::set<std::string>> counted;
      for (const Booking& booking : bookings_) {
        if (std::find(booking.resources.begin(), booking.resources.end(), id) == booking.resources.end()) continue;
        // A combination's piece is written under each operation it makes:
        // each share counts once.
        if (!counted[{booking.begin, booking.end}].insert(booking.self + "|" + booking.type).second) continue;
        double unitSize = 1;
        auto found = operations_.find(booking.self);
        if (found == operations_.end()) found = operations_.find(booking.owner);
        if (found != operations_.end()) {
          for (const Json::Value& candidate : (*found->second)["operationOnResource"]) {
            if (candidate["resourceId"].asString() == id) unitSize = candidate.get("unitBatchSize", 1).asDouble();
          }
        }
        events.push_back({booking.begin, booking.units * unitSize});
        events.push_back({booking.end, -booking.units * unitSize});
      }
      // Ends before begins at one instant.
      std::sort(events.begin(), events.end());
      double running = 0;
      for (const auto& [at, step] : events) {
        running += step;
        if (step > 0 && running > limit + 1e-6) {
          violations_.push_back("resource " + id + ": " + std::to_string(running) + " units at " + formatInstant(at) +
                                ", at most " + std::to_string(limit) + " (SUM_LIMIT)");
          break;
        }
      }
    }
  }

  std::vector<Booking> bookings_;
  std::map<std::string, const Json::Value*> records_;
  std::map<std::string, const Json::Value*> operations_;
  std::set<std::string> frozen_;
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
