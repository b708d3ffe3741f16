#pragma once

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>
#include <string>

#include "BenchInputFolders.h"

namespace bench {

// A made-up plant of furnace work made together, written as the program
// finds a plant: a "conf.json" running "confLoader", "dataLoader",
// "ruleLoader", "solver4Rule" and "resultDumper", the input files under
// "input/" and the result going to "output/". Everything is derived from
// the three sizes, so a figure taken on one machine can be taken again on
// another.
//
// - Work orders of five-step routings, finish-to-start: a cut on one of as
//   many machines as there are furnaces, a temper on a furnace (batches of
//   one), then three finishing steps on the machines; each order makes one
//   of four products.
// - Combinations: the tempers of two neighbouring orders on the same
//   furnace, made together in one run of their summed quantity; the same
//   records stand in "combinationProduction.json" (read before the solve)
//   and in "groupOperations.json" (matched against a first plan).
// - Machines and furnaces work around the clock on every day of a horizon
//   long enough for the busiest furnace, doubled for routing waits.
struct CombinationPlant {
  static constexpr int kSteps = 5;
  static constexpr int kProducts = 4;

  static boost::gregorian::date firstDay() { return boost::gregorian::date(2026, 1, 5); }

  // About 25 minutes per temper on each furnace, twice, plus a week.
  static int days(int operations, int furnaces) {
    const double hours = operations / kSteps * 25.0 / 60.0 / furnaces;
    return static_cast<int>(hours / 24.0 * 2.0) + 7;
  }

  // Writes the plant into `dir` (which must exist).
  static void write(const boost::filesystem::path& dir, int operations, int furnaces, int combinations) {
    const int orders = operations / kSteps;
    const int horizon = days(operations, furnaces);
    const boost::filesystem::path input = dir / "input";
    boost::filesystem::create_directories(input);

    std::string products = "[";
    for (int p = 0; p < kProducts; ++p) {
      products +=
          (p ? "," : "") + std::string(R"({"productId":"P)") + std::to_string(p) + R"(","type":"FinishedProduct"})";
    }
    writeText(input / "product.json", products + "]");

    std::string workOrders = "[";
    std::string records = "[";
    std::string backlog = "[";
    for (int w = 0; w < orders; ++w) {
      const std::string order = "W" + std::to_string(w);
      workOrders += (w ? "," : "") + std::string(R"({"id":")") + order + R"(","productId":"P)" +
                    std::to_string(w % kProducts) + R"(","dueDate":")" + inputTime(firstDay(), horizon / 2, 0) +
                    R"(","planUnits":[{"planUnitId":")" + order + R"(-U"}]})";
      for (int s = 0; s < kSteps; ++s) {
        const std::string id = order + "-" + std::to_string(s);
        const std::string resource = s == 1 ? furnace(w, furnaces) : "M" + std::to_string((w * 3 + s) % furnaces);
        const int minutes = s == 1 ? 20 + (w % 3) * 5 : 5 + ((w + s) % 4) * 5;
        records += (w || s) ? "," : "";
        records += R"({"operationId":")" + id + R"(","operationCode":"S)" + std::to_string(s) + R"(","workOrderId":")" +
                   order + R"(","planUnitId":")" + order + R"(-U","quantity":1,)" + R"("operationOnResource":[)" +
                   mainCandidate(resource, minutes) + "]";
        if (s > 0) records += R"(,"prevOperationId":")" + order + "-" + std::to_string(s - 1) + "\"";
        if (s + 1 < kSteps) records += R"(,"nextOperationId":")" + order + "-" + std::to_string(s + 1) + "\"";
        records += "}";
        backlog += ((w || s) ? ",\"" : "\"") + id + "\"";
      }
    }
    writeText(input / "workorder.json", workOrders + "]");
    writeText(input / "operation.json", records + "]");
    writeText(input / "operationsNeedSchedule.json", backlog + "]");

    // Orders 2k and 2k+1 temper on the same furnace when furnaces are
    // assigned by pairs.
    std::string runs = "[";
    for (int k = 0; k < combinations && 2 * k + 1 < orders; ++k) {
      runs += (k ? "," : "") + std::string(R"({"operationId":"K)") + std::to_string(k) +
              R"(","operationCode":"K","quantity":2,"operations":["W)" + std::to_string(2 * k) + R"(-1","W)" +
              std::to_string(2 * k + 1) + R"(-1"],"operationOnResource":[)" +
              mainCandidate(furnace(2 * k, furnaces), 15) + "]}";
    }
    writeText(input / "combinationProduction.json", runs + "]");
    writeText(input / "groupOperations.json", runs + "]");

    const std::string calendar = R"([{"timeBegin":")" + inputTime(firstDay(), 0, 0) + R"(","timeEnd":")" +
                                 inputTime(firstDay(), horizon, 0) + "\"}]";
    std::string resourceList = R"({"singleResources":[)";
    for (int r = 0; r < furnaces; ++r) {
      resourceList += (r ? "," : "") + std::string(R"({"resourceId":"M)") + std::to_string(r) +
                      R"(","resourceCode":"M)" + std::to_string(r) +
                      R"(","subTaskTypes":["processSchedule"],"fixedSchedules":[],"availableTimes":)" + calendar + "}";
    }
    resourceList += R"(],"furnaceResources":[)";
    for (int f = 0; f < furnaces; ++f) {
      resourceList += (f ? "," : "") + std::string(R"({"resourceId":"F)") + std::to_string(f) +
                      R"(","resourceCode":"F)" + std::to_string(f) +
                      R"(","maxBatchSize":1,"subTaskTypes":["processSchedule"],"fixedSchedules":[],"availableTimes":)" +
                      calendar + "}";
    }
    writeText(input / "resource.json", resourceList + "]}");
    writeText(input / "rules.json", "[]");

    writeText(dir / "conf.json",
              R"({"modules":[
  {"confLoader":{"scheduleDirection":"Positive","operationAssignStrategy":"EarliestAvailable",
    "beginTime":")" +
                  inputTime(firstDay(), 0, 0) + R"(","endTime":")" + inputTime(firstDay(), horizon, 0) +
                  R"(","inputFolder":"./input","outputFolder":"./output",
    "resourceSelectionStrategy":[{"earliestAvailable":{}}]}},
  {"dataLoader":{"inputFolder":"./input"}},
  {"ruleLoader":{}},
  {"solver4Rule":{}},
  {"resultDumper":{"resultFile":"result.json"}}]})");
  }

 private:
  static std::string furnace(int order, int furnaces) { return "F" + std::to_string(order / 2 % furnaces); }
};

}  // namespace bench
