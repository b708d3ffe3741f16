#include "PlantGeneratorResources.h"

#include <json/json.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlanChecker.h"
#include "PlantDraw.h"
#include "PlantGenerator.h"

namespace plancheck {

namespace {

// Draws from the engine's raw output, which the standard fixes for every
// platform. Each shape has an engine of its own, seeded from the plant's
// seed and the shape's number, so that a shape added later leaves the draws
// of the others as they were.
class ShapeDraw {
 public:
  ShapeDraw(unsigned seed, unsigned shape) : engine_(seed * 2246822519u + 1009u + shape * 7919u) {}
  bool chance(int percent) { return below(100) < percent; }
  int below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  template <class T, std::size_t N>
  const T& pick(const T (&choices)[N]) {
    return choices[below(static_cast<int>(N))];
  }

 private:
  std::mt19937 engine_;
};

enum Shape : unsigned { kTools = 1, kEfficiency, kCalendars, kBuffers, kTransport, kKeys, kSpare, kMatch, kUnlimited };

Json::Value readInput(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Json::Value value;
  if (!in) return value;
  Json::CharReaderBuilder reader;
  std::string errors;
  if (!Json::parseFromStream(reader, in, &value, &errors)) throw std::runtime_error("cannot read " + path + ": " + errors);
  return value;
}

constexpr long long kMinuteUs = 60LL * 1000000;
constexpr long long kDayUs = 24 * 60 * kMinuteUs;

// Every resource record of the file by id, with the list it stands in.
struct ResourceRecord {
  std::string kind;
  Json::Value* value = nullptr;
};

std::vector<ResourceRecord> resourceRecords(Json::Value& file) {
  std::vector<ResourceRecord> out;
  for (const char* kind : {"singleResources", "multipleResources", "furnaceResources"}) {
    if (!file.isMember(kind)) continue;
    for (Json::Value& record : file[kind]) out.push_back({kind, &record});
  }
  return out;
}

std::string recordId(const ResourceRecord& record) { return (*record.value)["resourceId"].asString(); }

// Whether the record is one of the generator's shapes whose calendar other
// draws depend on: the outsourcing resource open round the clock.
bool isOutsourcing(const ResourceRecord& record) { return recordId(record) == "OUT1"; }

// The days (from the horizon's first) on which the record holds a frozen
// piece: a holiday there would leave it outside the calendar.
std::set<long long> frozenDays(const Json::Value& record, long long first) {
  std::set<long long> days;
  for (const Json::Value& element : record["fixedSchedules"]) {
    for (const std::string& type : element.getMemberNames()) {
      for (const Json::Value& slot : element[type]["occupyTime"]) {
        days.insert((parseInstant(slot["timeBegin"].asString()) - first) / kDayUs);
        days.insert((parseInstant(slot["timeEnd"].asString()) - 1 - first) / kDayUs);
      }
    }
  }
  return days;
}

Json::Value calendarSlot(long long begin, long long end, const char* shift) {
  Json::Value slot;
  slot["timeBegin"] = formatInstant(begin);
  slot["timeEnd"] = formatInstant(end);
  slot["shift"] = shift;
  return slot;
}

}  // namespace

void drawResourceShapes(unsigned seed, const std::string& folder, const PlantOptions& options) {
  if (!options.laterShapes || !options.resourceShapes) return;
  const std::string input = folder + "/input/";
  Json::Value file = readInput(input + "resource.json");
  Json::Value operations = readInput(input + "operation.json");
  Json::Value transport = readInput(input + "transportationDuration.json");
  if (!transport.isArray()) transport = Json::Value(Json::arrayValue);
  Json::Value toolSwitches = readInput(input + "switchDurForTool.json");
  if (!toolSwitches.isArray()) toolSwitches = Json::Value(Json::arrayValue);
  const long long first = parseInstant("2026-01-05 00:00:00");
  const bool sized = options.operations > 0;

  // Tool resources: a group of two alternatives ("altToolCode") and one tool
  // every operation that lists it needs, on single or parallel records,
  // their role given by the record or by the candidate; operations off the
  // furnace take the group, the single tool or both beside their main
  // candidates. On the "Dynamic" resource a change of tool takes the time
  // the tool table gives.
  ShapeDraw tools(seed, kTools);
  std::set<std::string> toolIds;
  if (tools.chance(50)) {
    const int count = 3;
    const bool roundTheClock = tools.chance(50);
    const bool roleOnRecord = tools.chance(60);
    for (int t = 1; t <= count; ++t) {
      Json::Value record;
      const std::string id = "TL" + std::to_string(t);
      toolIds.insert(id);
      record["resourceId"] = id;
      record["resourceCode"] = id;
      record["groupId"] = "G-TOOL";
      record["subTaskTypes"].append("processSchedule");
      record["fixedSchedules"] = Json::arrayValue;
      if (roleOnRecord) record["resourceType"] = "toolResource";
      record["availableTimes"] = Json::arrayValue;
      for (int day = 0; day < 5; ++day) {
        const long long begin = first + day * kDayUs + (roundTheClock ? 0 : 6 * 60 * kMinuteUs);
        const long long end = first + day * kDayUs + (roundTheClock ? kDayUs : 22 * 60 * kMinuteUs);
        record["availableTimes"].append(calendarSlot(begin, end, "day"));
      }
      const bool parallel = t == 3 && tools.chance(40);
      if (parallel) record["maxBatchSize"] = 2;
      file[parallel ? "multipleResources" : "singleResources"].append(record);
    }
    for (Json::Value& operation : operations) {
      if (operation.isMember("parentId") || !tools.chance(35)) continue;
      bool heat = false;
      for (const Json::Value& candidate : operation["operationOnResource"]) {
        const std::string on = candidate["resourceId"].asString();
        heat = heat || on == "FUR1" || on == "CON1";
      }
      if (heat) continue;
      const int which = tools.below(3);  // the group, the single tool, both
      const auto add = [&](const std::string& id, bool grouped) {
        Json::Value candidate;
        candidate["resourceId"] = id;
        if (!roleOnRecord || tools.chance(30)) candidate["resourceType"] = "toolResource";
        if (grouped) candidate["altToolCode"] = "TA";
        if (tools.chance(50)) {
          candidate["processDuration"]["fixedDur"] = duration(tools.between(1, 6) * 15);
        } else {
          candidate["processDuration"]["taskDurationEffective"]["dur"] = duration(tools.between(1, 5) * 5);
          candidate["processDuration"]["taskDurationEffective"]["quantity"] = 1;
        }
        operation["operationOnResource"].append(candidate);
      };
      if (which != 1) {
        add("TL1", true);
        add("TL2", true);
      }
      if (which != 0) add("TL3", false);
    }
    // How the main resources combine their own and the tools' durations.
    static const char* const kLogic[] = {"MainResource", "Max", "Average"};
    for (ResourceRecord& record : resourceRecords(file)) {
      if (toolIds.count(recordId(record)) || !tools.chance(40)) continue;
      (*record.value)["processDurationLogic"] = tools.pick(kLogic);
      if (tools.chance(30)) (*record.value)["setupandCleanupDurationLogic"] = tools.pick(kLogic);
    }
    for (ResourceRecord& record : resourceRecords(file)) {
      if (recordId(record) != "DYN1") continue;
      for (const char* from : {"TL1", "TL2", "TL3"}) {
        for (const char* to : {"TL1", "TL2", "TL3"}) {
          if (std::string(from) == to || !tools.chance(60)) continue;
          Json::Value row;
          row["resourceGroupId"] = (*record.value).get("groupId", "*");
          row["resourceId"] = "DYN1";
          row["prev"]["resourceId"] = from;
          row["next"]["resourceId"] = to;
          row["next"]["dur"] = duration(tools.between(1, 4) * 10);
          if (tools.chance(30)) row["prev"]["dur"] = duration(tools.between(1, 2) * 10);
          toolSwitches.append(row);
        }
      }
    }
  }

  // A tool that goes only with main candidates of its "matchCode": some
  // operations give their single tool a code and their main candidates the
  // same code, another or none.
  ShapeDraw matching(seed, kMatch);
  if (!toolIds.empty() && matching.chance(50)) {
    static const char* const kCodes[] = {"M1", "M2", ""};
    for (Json::Value& operation : operations) {
      bool single = false;
      for (const Json::Value& candidate : operation["operationOnResource"]) {
        single = single || candidate["resourceId"].asString() == "TL3";
      }
      if (!single || !matching.chance(50)) continue;
      for (Json::Value& candidate : operation["operationOnResource"]) {
        const std::string id = candidate["resourceId"].asString();
        if (id == "TL3") {
          candidate["matchCode"] = "M1";
        } else if (!toolIds.count(id)) {
          const std::string code = matching.pick(kCodes);
          if (!code.empty()) candidate["matchCode"] = code;
        }
      }
    }
  }

  // Resources without a limit on their capacity: the outsourcing resource
  // or a tool; and the changeover logic of the other resources written out
  // as "Static".
  ShapeDraw unlimited(seed, kUnlimited);
  if (unlimited.chance(40)) {
    for (ResourceRecord& record : resourceRecords(file)) {
      Json::Value& value = *record.value;
      if ((isOutsourcing(record) || recordId(record) == "TL2") && unlimited.chance(50)) value["infinity"] = true;
      if (!value.isMember("dynamicSetupandCleanupDurationLogic") && unlimited.chance(20)) {
        value["dynamicSetupandCleanupDurationLogic"] = "Static";
      }
    }
  }

  // Slots of other efficiency on resources that plan with variable working
  // hours (a share of them without, where the efficiency is read and not
  // used).
  ShapeDraw efficiency(seed, kEfficiency);
  if (efficiency.chance(40)) {
    static const double kRates[] = {0.5, 0.8, 1.25, 2.0, 0.75};
    for (ResourceRecord& record : resourceRecords(file)) {
      if (isOutsourcing(record) || !efficiency.chance(50)) continue;
      Json::Value& value = *record.value;
      value["variableWorkingHours"] = efficiency.chance(80);
      for (Json::Value& slot : value["availableTimes"]) {
        if (efficiency.chance(40)) slot["processEfficiency"] = efficiency.pick(kRates);
      }
    }
  }

  // Holidays, overtime and night shifts across midnight.
  ShapeDraw calendars(seed, kCalendars);
  if (calendars.chance(50)) {
    for (ResourceRecord& record : resourceRecords(file)) {
      if (isOutsourcing(record) || !calendars.chance(50)) continue;
      Json::Value& value = *record.value;
      const std::set<long long> frozen = frozenDays(value, first);
      const int kind = calendars.below(4);  // holiday, overtime, nights, holiday and nights
      // Slots by day, and where each day's work ends.
      std::map<long long, long long> lastEnd;
      std::map<long long, long long> firstBegin;
      for (const Json::Value& slot : value["availableTimes"]) {
        const long long begin = parseInstant(slot["timeBegin"].asString());
        const long long end = parseInstant(slot["timeEnd"].asString());
        const long long day = (begin - first) / kDayUs;
        if (!lastEnd.count(day) || end > lastEnd[day]) lastEnd[day] = end;
        if (!firstBegin.count(day) || begin < firstBegin[day]) firstBegin[day] = begin;
      }
      if (kind == 0 || kind == 3) {
        const long long off = calendars.between(1, 3);
        if (!frozen.count(off)) {
          Json::Value kept(Json::arrayValue);
          for (const Json::Value& slot : value["availableTimes"]) {
            if ((parseInstant(slot["timeBegin"].asString()) - first) / kDayUs != off) kept.append(slot);
          }
          value["availableTimes"] = kept;
          lastEnd.erase(off);
          firstBegin.erase(off);
        }
      }
      if (kind == 1) {
        for (Json::Value& slot : value["availableTimes"]) {
          const long long begin = parseInstant(slot["timeBegin"].asString());
          const long long end = parseInstant(slot["timeEnd"].asString());
          const long long day = (begin - first) / kDayUs;
          const long long longer = end + calendars.between(1, 2) * 60 * kMinuteUs;
          if (end != lastEnd[day] || longer > first + (day + 1) * kDayUs - 60 * kMinuteUs || !calendars.chance(60)) {
            continue;
          }
          slot["timeEnd"] = formatInstant(longer);
          if (calendars.chance(50)) slot["shift"] = "overtime";
        }
      }
      if (kind >= 2) {
        for (long long day = 0; day < 4; ++day) {
          const long long begin = first + day * kDayUs + 22 * 60 * kMinuteUs;
          const long long end = begin + 8 * 60 * kMinuteUs;
          const bool free = (!lastEnd.count(day) || lastEnd[day] <= begin) &&
                            (!firstBegin.count(day + 1) || firstBegin[day + 1] >= end);
          if (free && calendars.chance(60)) value["availableTimes"].append(calendarSlot(begin, end, "night"));
        }
      }
    }
  }

  // Buffers kept before and after work on a resource.
  ShapeDraw buffers(seed, kBuffers);
  if (buffers.chance(35)) {
    for (ResourceRecord& record : resourceRecords(file)) {
      if (!buffers.chance(40)) continue;
      const int side = buffers.below(3);
      if (side != 1) (*record.value)["bufferTimeBefore"] = duration(buffers.between(1, 6) * 5);
      if (side != 0) (*record.value)["bufferTimeAfter"] = duration(buffers.between(1, 6) * 5);
    }
  }

  // A spare resource that is not available, listed beside other candidates
  // of some operations: no plan may use it.
  ShapeDraw spare(seed, kSpare);
  if (spare.chance(25)) {
    Json::Value record;
    record["resourceId"] = "SP1";
    record["resourceCode"] = "SP1";
    record["available"] = false;
    record["subTaskTypes"].append("processSchedule");
    record["fixedSchedules"] = Json::arrayValue;
    record["availableTimes"] = Json::arrayValue;
    for (int day = 0; day < 5; ++day) {
      record["availableTimes"].append(calendarSlot(first + day * kDayUs + 8 * 60 * kMinuteUs, first + day * kDayUs + 16 * 60 * kMinuteUs, "day"));
    }
    file["singleResources"].append(record);
    for (Json::Value& operation : operations) {
      if (operation.isMember("parentId") || operation["operationOnResource"].empty() || !spare.chance(25)) continue;
      Json::Value candidate;
      candidate["resourceId"] = "SP1";
      candidate["processDuration"]["fixedDur"] = duration(spare.between(1, 4) * 15);
      operation["operationOnResource"].append(candidate);
    }
  }

  // The remaining keys of a resource record, each with several values.
  ShapeDraw keys(seed, kKeys);
  if (keys.chance(60)) {
    static const char* const kGroups[] = {"G-A", "G-B"};
    static const char* const kLines[] = {"L1", "L2"};
    static const char* const kTags[] = {"paint", "press", "outsource-ready"};
    for (ResourceRecord& record : resourceRecords(file)) {
      Json::Value& value = *record.value;
      if (!value.isMember("groupId") && keys.chance(30)) value["groupId"] = keys.pick(kGroups);
      if (keys.chance(25)) value["bottleneckResource"] = keys.chance(70);
      if (keys.chance(25)) {
        value["line"] = keys.pick(kLines);
        value["observeLineRules"] = keys.chance(50);
      }
      if (!value.isMember("tags") && keys.chance(25)) value["tags"].append(keys.pick(kTags));
      if (!value.isMember("available") && keys.chance(15)) value["available"] = true;
      if (record.kind == "furnaceResources" && keys.chance(40)) {
        static const char* const kWays[] = {"anywhere", "shiftBeginTime"};
        value["theWayToGetTimeBlock"] = keys.pick(kWays);
      }
      if (record.kind == "multipleResources" && keys.chance(40)) {
        const bool sum = keys.chance(60);
        value["overlapType"] = sum ? "SUM_LIMIT" : "TASK_NUM_LIMIT";
        // A sum limit counts units: room for one or two orders' worth.
        if (sum) value["maxBatchSize"] = keys.between(12, 30);
      }
    }
  }

  // Transport rows to and from every kind of resource: single, parallel,
  // furnace, tool, outsourcing, the changeover and the two-shift resources,
  // for one product, for any ("*") or without a product, some with a
  // priority.
  ShapeDraw rows(seed, kTransport);
  if (rows.chance(60)) {
    std::vector<std::string> ids;
    for (ResourceRecord& record : resourceRecords(file)) {
      if ((*record.value).get("available", true).asBool()) ids.push_back(recordId(record));
    }
    static const char* const kProducts[] = {"P1", "P2", "P3", "*", ""};
    const int count = rows.between(3, 8) + (sized ? static_cast<int>(ids.size()) / 3 : static_cast<int>(ids.size()));
    for (int r = 0; r < count && ids.size() > 1; ++r) {
      const std::string& from = ids[static_cast<std::size_t>(rows.below(static_cast<int>(ids.size())))];
      const std::string& to = ids[static_cast<std::size_t>(rows.below(static_cast<int>(ids.size())))];
      if (from == to) continue;
      Json::Value row;
      const std::string product = rows.pick(kProducts);
      if (!product.empty()) row["productId"] = product;
      row["prevResourceId"] = from;
      row["nextResourceId"] = to;
      row["dur"] = duration(rows.between(1, 6) * 10);
      if (rows.chance(30)) row["priority"] = rows.between(1, 5);
      transport.append(row);
    }
  }

  writePlantFile(input + "resource.json", file);
  writePlantFile(input + "operation.json", operations);
  writePlantFile(input + "transportationDuration.json", transport);
  if (!toolSwitches.empty()) writePlantFile(input + "switchDurForTool.json", toolSwitches);
}

}  // namespace plancheck
