#pragma once

#include <string>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>

#include "BenchInputFolders.h"

namespace bench {

// A made-up plant of a given size, written as the program finds a plant: a
// "conf.json" running "confLoader", "dataLoader", "ruleLoader",
// "solver4Rule" and "resultDumper", with the input files under "input/" and
// the result going to "output/". Everything is derived from the two sizes,
// so a figure taken on one machine can be taken again on another.
//
// - Work orders of ten-step routings, each order making one of eight
//   products of one series and due at a staggered date; most steps follow
//   their predecessor finish-to-start, every fifth step from the fourth on
//   may start with it (start-to-start).
// - One step in three has an alternate resource besides its main one.
// - Resources work two eight-hour shifts (06:00-14:00, 14:00-22:00) on
//   weekdays, over enough weeks for their share of the work with its
//   changeovers, plus room for routing waits.
// - Every change of product on a resource costs a 15-minute setup, one
//   switch record per ordered pair of products for every resource.
struct SyntheticPlant {
  static constexpr int kSteps = 10;
  static constexpr int kProducts = 8;

  // Monday, so the first shift opens the horizon.
  static boost::gregorian::date firstDay() { return boost::gregorian::date(2026, 1, 5); }

  // Calendar days the resources are given and the horizon spans: the work
  // of the busiest resource (about 13 minutes a step and a changeover each
  // time, both sides of alternates counted) over 16 hours a weekday,
  // doubled for routing waits, plus four weeks.
  static int days(int operations, int resources) {
    const double hoursPerResource = operations * 1.4 / resources * 28.0 / 60.0;
    return static_cast<int>(hoursPerResource / 16.0 * 7.0 / 5.0 * 2.0) + 28;
  }

  // Writes the plant into `dir` (which must exist).
  static void write(const boost::filesystem::path& dir, int operations, int resources) {
    const int orders = operations / kSteps;
    const int horizon = days(operations, resources);
    const boost::filesystem::path input = dir / "input";
    boost::filesystem::create_directories(input);

    std::string products = "[";
    for (int p = 0; p < kProducts; ++p) {
      products += (p ? "," : "") + std::string(R"({"productId":"P)") + std::to_string(p) +
                  R"(","productSeries":"S","type":"FinishedProduct"})";
    }
    writeText(input / "product.json", products + "]");

    std::string workOrders = "[";
    std::string records = "[";
    std::string backlog = "[";
    for (int w = 0; w < orders; ++w) {
      const std::string order = "W" + std::to_string(w);
      // Due dates spread over the horizon's first half, in an order that
      // differs from the orders' listing.
      const int dueDay = 1 + static_cast<int>((static_cast<long long>(w) * 7919) % orders) * (horizon / 2) / orders;
      workOrders += (w ? "," : "") + std::string(R"({"id":")") + order + R"(","productId":"P)" +
                    std::to_string(w % kProducts) + R"(","dueDate":")" + inputTime(firstDay(), dueDay, 22) +
                    R"(","planUnits":[{"planUnitId":")" + order + R"(-U"}]})";
      for (int s = 0; s < kSteps; ++s) {
        const std::string id = order + "-" + std::to_string(s);
        const int main = (w * 7 + s * 3) % resources;
        const int minutes = 5 + ((w * 3 + s) % 4) * 5;
        records += (w || s) ? "," : "";
        records += R"({"operationId":")" + id + R"(","operationCode":"S)" + std::to_string(s) +
                   R"(","workOrderId":")" + order + R"(","planUnitId":")" + order + R"(-U","quantity":1,)" +
                   R"("operationOnResource":[)" + mainCandidate("R" + std::to_string(main), minutes);
        if (s % 3 == 1) {
          records += "," + mainCandidate("R" + std::to_string((main + resources / 2 + 1) % resources), minutes + 5);
        }
        records += "]";
        if (s > 0) {
          records += R"(,"connType":")" + std::string(s % 5 == 3 ? "SS" : "ES") + R"(","prevOperationId":")" +
                     order + "-" + std::to_string(s - 1) + "\"";
        }
        if (s + 1 < kSteps) records += R"(,"nextOperationId":")" + order + "-" + std::to_string(s + 1) + "\"";
        records += "}";
        backlog += ((w || s) ? ",\"" : "\"") + id + "\"";
      }
    }
    writeText(input / "workorder.json", workOrders + "]");
    writeText(input / "operation.json", records + "]");
    writeText(input / "operationsNeedSchedule.json", backlog + "]");

    std::string calendar = "[";
    for (int d = 0; d < horizon; ++d) {
      const boost::gregorian::date day = firstDay() + boost::gregorian::days(d);
      if (day.day_of_week() == boost::date_time::Saturday || day.day_of_week() == boost::date_time::Sunday) continue;
      for (int shift : {6, 14}) {
        calendar += (calendar.size() > 1 ? "," : "") + std::string(R"({"timeBegin":")") +
                    inputTime(firstDay(), d, shift) + R"(","timeEnd":")" + inputTime(firstDay(), d, shift + 8) + "\"}";
      }
    }
    calendar += "]";
    std::string resourceList = R"({"singleResources":[)";
    for (int r = 0; r < resources; ++r) {
      resourceList += (r ? "," : "") + std::string(R"({"resourceId":"R)") + std::to_string(r) +
                      R"(","resourceCode":"R)" + std::to_string(r) +
                      R"(","groupId":"G","subTaskTypes":["processSchedule"],"fixedSchedules":[],"availableTimes":)" +
                      calendar + "}";
    }
    writeText(input / "resource.json", resourceList + "]}");

    std::string switches = "[";
    for (int from = 0; from < kProducts; ++from) {
      for (int to = 0; to < kProducts; ++to) {
        if (from == to) continue;
        switches += (switches.size() > 1 ? "," : "") +
                    std::string(R"({"resourceGroupId":"*","resourceId":"*","prev":{"series":"S","productId":"P)") +
                    std::to_string(from) + R"("},"next":{"series":"S","productId":"P)" + std::to_string(to) +
                    R"(","dur":"00:15:00"}})";
      }
    }
    writeText(input / "switchDurForProduct.json", switches + "]");
    writeText(input / "rules.json", "[]");

    writeText(dir / "conf.json",
              R"({"modules":[
  {"confLoader":{"scheduleDirection":"Positive","operationAssignStrategy":"EarliestAvailable",
    "beginTime":")" + inputTime(firstDay(), 0, 0) +
                  R"(","endTime":")" + inputTime(firstDay(), horizon, 0) +
                  R"(","inputFolder":"./input","outputFolder":"./output",
    "operatorSortStrategy":[{"dueDateForWorkOrder":{}}],
    "resourceSelectionStrategy":[{"earliestAvailable":{}}]}},
  {"dataLoader":{"inputFolder":"./input"}},
  {"ruleLoader":{}},
  {"solver4Rule":{}},
  {"resultDumper":{"resultFile":"result.json"}}]})");
  }

};

}  // namespace bench
