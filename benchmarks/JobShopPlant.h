#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "BenchInputFolders.h"

namespace bench {

// Job-shop plants for judging plan quality: `jobs` jobs, each visiting every
// one of `machines` machines once in its own random order, with random
// durations of 5 to 99 minutes, all drawn from `seed` so one seed is one
// plant on every machine. All jobs belong to one work order, so the work
// order's lead time is the plan's makespan. Machines work around the clock
// for 20 days from 2026-01-05. `lowerBound` is the trivial bound a plan
// cannot beat: the larger of the busiest machine's load and the longest job.
struct JobShopPlant {
  int lowerBoundMinutes = 0;

  static JobShopPlant write(const boost::filesystem::path& dir, int jobs, int machines, std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto draw = [&random](int below) { return static_cast<int>(random() % static_cast<std::uint32_t>(below)); };
    boost::filesystem::create_directories(dir / "input");
    writeText(dir / "input" / "product.json", R"([{"productId":"PART","type":"FinishedProduct"}])");
    writeText(dir / "input" / "rules.json", "[]");

    std::string units;
    for (int j = 0; j < jobs; ++j) units += std::string(j ? "," : "") + R"({"planUnitId":"J)" + std::to_string(j) + R"(-U"})";
    writeText(dir / "input" / "workorder.json", R"([{"id":"JOBS","productId":"PART","planUnits":[)" + units + "]}]");

    std::string calendar;
    for (int day = 0; day < 20; ++day) {
      char slot[96];
      std::snprintf(slot, sizeof(slot), R"(%s{"timeBegin":"2026-01-%02d 00:00:00","timeEnd":"2026-01-%02d 00:00:00"})",
                    day ? "," : "", 5 + day, 6 + day);
      calendar += slot;
    }
    std::string resources;
    for (int m = 0; m < machines; ++m) {
      const std::string id = "M" + std::to_string(m);
      resources += std::string(m ? "," : "") + R"({"resourceId":")" + id + R"(","resourceCode":")" + id +
                   R"(","subTaskTypes":["processSchedule"],"fixedSchedules":[],"availableTimes":[)" + calendar + "]}";
    }
    writeText(dir / "input" / "resource.json", R"({"singleResources":[)" + resources + "]}");

    JobShopPlant plant;
    std::vector<int> load(machines, 0);
    std::string operations;
    std::string ids;
    for (int j = 0; j < jobs; ++j) {
      std::vector<int> route(machines);
      std::iota(route.begin(), route.end(), 0);
      for (int i = machines - 1; i > 0; --i) std::swap(route[i], route[draw(i + 1)]);
      int length = 0;
      for (int step = 0; step < machines; ++step) {
        const int minutes = 5 + draw(95);
        length += minutes;
        load[route[step]] += minutes;
        const std::string job = "J" + std::to_string(j);
        const std::string id = job + "-" + std::to_string(step);
        char duration[16];
        std::snprintf(duration, sizeof(duration), "%02d:%02d:00", minutes / 60, minutes % 60);
        std::string record = R"({"operationId":")" + id + R"(","operationCode":"S)" + std::to_string(step) +
                             R"(","workOrderId":"JOBS","planUnitId":")" + job + R"(-U","quantity":1,)" +
                             R"("operationOnResource":[{"resourceId":"M)" + std::to_string(route[step]) +
                             R"(","processDuration":{"fixedDur":")" + duration + R"("}}])";
        if (step > 0) record += R"(,"prevOperationId":")" + job + "-" + std::to_string(step - 1) + "\"";
        if (step + 1 < machines) record += R"(,"nextOperationId":")" + job + "-" + std::to_string(step + 1) + "\"";
        operations += std::string(operations.empty() ? "" : ",") + record + "}";
        ids += std::string(ids.empty() ? "" : ",") + "\"" + id + "\"";
      }
      plant.lowerBoundMinutes = std::max(plant.lowerBoundMinutes, length);
    }
    for (const int busy : load) plant.lowerBoundMinutes = std::max(plant.lowerBoundMinutes, busy);
    writeText(dir / "input" / "operation.json", "[" + operations + "]");
    writeText(dir / "input" / "operationsNeedSchedule.json", "[" + ids + "]");
    writeText(dir / "conf.json", R"({"modules":[
  {"confLoader":{"scheduleDirection":"Positive","operationAssignStrategy":"EarliestAvailable",
    "beginTime":"2026-01-05 00:00:00","endTime":"2026-01-25 00:00:00","inputFolder":"./input","outputFolder":"./output"}},
  {"dataLoader":{"inputFolder":"./input"}},
  {"ruleLoader":{}},
  {"solver4Rule":{"alwaysReSortOperations":true}},
  {"resultDumper":{"resultFile":"result.json"}}]})");
    return plant;
  }
};

}  // namespace bench
