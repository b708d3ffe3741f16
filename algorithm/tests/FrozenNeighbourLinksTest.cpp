// A routing link to frozen work binds the operation planned beside it in
// both directions, with its link type, its minimum gap and the transport
// time between the two resources: a successor placed after a frozen
// predecessor, and a predecessor placed before a frozen successor, forwards
// and backwards. Each plan passes the whole-plan checker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "FrozenPiecePlant.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm_test {
namespace {

enum class Frozen { predecessor, successor };

struct LinkRow {
  const char* direction;
  Frozen frozen;
  const char* conn;       // B's "connType"
  const char* gap;        // B's "minTimeConstraint", "" for none
  const char* transport;  // R1 to R2, "" for none
  const char* r1Opens;    // R1's first working hour on 5 January
  const char* placed;     // the piece planned, "begin-end" on 5 January; "-" when none is
};

// A (two hours on R1) precedes B (45 minutes on R2); one of them is frozen
// whole: A at 10:00-12:00, or B at 12:00-12:45. Both resources work
// 08:00-16:00 from 5 to 9 January, R1 from `r1Opens` on the 5th. The work
// order is due at 11:00 when A is frozen, so that a backward plan of B
// searches back from before A ends, and at 16:00 when B is.
class FrozenNeighbourLinks : public FrozenPiecePlant {
 protected:
  void TearDown() override {
    aps::TransportationDurMgr::instance().updateTransportations({});
    FrozenPiecePlant::TearDown();
  }

  void writePlant(const LinkRow& row) {
    const bool predecessorFrozen = row.frozen == Frozen::predecessor;
    writeFile("input/product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
    writeFile("input/workorder.json", std::string(R"([{"id": "W1", "productId": "P1", "quantity": 10, "dueDate": ")") +
                                          (predecessorFrozen ? "2026-01-05 11:00:00" : "2026-01-05 16:00:00") +
                                          R"(", "planUnits": [{"planUnitId": "U1"}]}])");
    const std::string unit = R"("workOrderId": "W1", "planUnitId": "U1", "quantity": 10, )";
    auto on = [](const std::string& resource, const std::string& duration) {
      return R"("operationOnResource": [{"resourceId": ")" + resource + R"(", "processDuration": {"fixedDur": ")" +
             duration + "\"}}]";
    };
    const std::string onR1 = on("R1", "02:00:00");
    const std::string onR2 = on("R2", "00:45:00");
    std::string link = std::string(R"("connType": ")") + row.conn + "\", ";
    if (*row.gap) link += std::string(R"("minTimeConstraint": ")") + row.gap + "\", ";
    std::string operations = R"([{"operationId": "A", "operationCode": "A", "nextOperationId": "B", )" + unit + onR1 +
                             R"(}, {"operationId": "B", "operationCode": "B", "prevOperationId": "A", )" + unit + link +
                             onR2 + "}";
    const std::string frozenId = predecessorFrozen ? "A" : "B";
    operations += R"(, {"operationId": ")" + frozenId + R"(-F", "operationCode": ")" + frozenId +
                  R"(", "parentId": ")" + frozenId + "\", " + unit + (predecessorFrozen ? onR1 : onR2) + "}]";
    writeFile("input/operation.json", operations);
    writeFile("input/operationsNeedSchedule.json", R"(["A", "B"])");
    const std::string route = R"({"productId": "P1", "prevResourceId": "R1", "nextResourceId": "R2", "dur": ")";
    writeFile("input/transportationDuration.json", *row.transport ? "[" + route + row.transport + "\"}]" : "[]");
    auto fixed = [](const char* id, const char* begin, const char* end) {
      return std::string(R"([{"processSchedule": {"operationId": ")") + id +
             R"(", "occupyTime": [{"timeBegin": "2026-01-05 )" + begin + R"(", "timeEnd": "2026-01-05 )" + end +
             "\"}]}}]";
    };
    auto resource = [](const std::string& id, const std::string& opens, const std::string& fixedSchedules) {
      std::string calendar = R"({"timeBegin": "2026-01-05 )" + opens + R"(", "timeEnd": "2026-01-05 16:00:00"})";
      for (int day = 6; day <= 9; ++day) {
        calendar += R"(, {"timeBegin": "2026-01-0)" + std::to_string(day) + R"( 08:00:00", "timeEnd": "2026-01-0)" +
                    std::to_string(day) + R"( 16:00:00"})";
      }
      return R"({"resourceId": ")" + id + R"(", "resourceCode": ")" + id +
             R"(", "subTaskTypes": ["processSchedule"], "fixedSchedules": )" + fixedSchedules +
             R"(, "availableTimes": [)" + calendar + "]}";
    };
    writeFile("input/resource.json",
              R"({"singleResources": [)" +
                  resource("R1", row.r1Opens, predecessorFrozen ? fixed("A-F", "10:00:00", "12:00:00") : "[]") + ", " +
                  resource("R2", "08:00:00", predecessorFrozen ? "[]" : fixed("B-F", "12:00:00", "12:45:00")) + "]}");
  }

  static void plan(aps::ApsContext& context, const std::string& direction) {
    runModules(context, {R"({"confLoader": {"scheduleDirection": ")" + direction +
                             R"(", "operationAssignStrategy": "EarliestAvailable",
                              "resourceSelectionStrategy": [{"earliestAvailable": {}}],
                              "beginTime": "2026-01-05 00:00:00", "endTime": "2026-01-10 00:00:00",
                              "inputFolder": "./input", "outputFolder": "./output"}})",
                         R"({"dataLoader": {"inputFolder": "./input"}})", R"({"solver4Rule": {}})"});
  }

  // "begin-end" of the placed pieces of `id` that the input did not freeze.
  static std::string planned(const aps::ApsContext& context, const std::string& id) {
    std::string text;
    for (const aps::Operation* operation : context.getAllOperations()) {
      if (operation->getType() != aps::Operation::SUB_OPERATION || operation->getId() == id + "-F") continue;
      if (*operation->getParentOperation() != id) continue;
      const boost::shared_ptr<aps::OperationSchedule>& placement = operation->getSchedule();
      if (!placement || placement->getAssignedResources().empty()) continue;
      text += (text.empty() ? "" : " ") + boost::posix_time::to_simple_string(placement->beginTime().time_of_day()) +
              "-" + boost::posix_time::to_simple_string(placement->endTime().time_of_day());
    }
    return text.empty() ? "-" : text;
  }
};

TEST_F(FrozenNeighbourLinks, EveryLinkTypeKeepsItsGapAndTransportToFrozenWorkInBothDirections) {
  const Frozen pre = Frozen::predecessor;
  const Frozen suc = Frozen::successor;
  const LinkRow rows[] = {
      // A frozen 10:00-12:00, B due 11:00: forwards B takes the first time
      // the link leaves, backwards it is pushed there from before A ends.
      // "EE" waits for A's end like "ES"; "SS" counts from A's begin, and
      // backwards B's window, which begins where A ends, holds it there.
      {"Positive", pre, "ES", "00:30:00", "", "08:00:00", "12:30:00-13:15:00"},
      {"Reverse", pre, "ES", "00:30:00", "", "08:00:00", "12:30:00-13:15:00"},
      {"Positive", pre, "ES", "", "00:45:00", "08:00:00", "12:45:00-13:30:00"},
      {"Reverse", pre, "ES", "", "00:45:00", "08:00:00", "12:45:00-13:30:00"},
      {"Positive", pre, "EE", "00:30:00", "", "08:00:00", "12:30:00-13:15:00"},
      {"Reverse", pre, "EE", "00:30:00", "", "08:00:00", "12:30:00-13:15:00"},
      {"Positive", pre, "EE", "", "00:45:00", "08:00:00", "12:45:00-13:30:00"},
      {"Reverse", pre, "EE", "", "00:45:00", "08:00:00", "12:45:00-13:30:00"},
      {"Positive", pre, "SS", "00:30:00", "", "08:00:00", "10:30:00-11:15:00"},
      {"Reverse", pre, "SS", "00:30:00", "", "08:00:00", "12:00:00-12:45:00"},
      {"Positive", pre, "SS", "", "00:45:00", "08:00:00", "10:45:00-11:30:00"},
      {"Reverse", pre, "SS", "", "00:45:00", "08:00:00", "12:00:00-12:45:00"},
      {"Positive", pre, "SSEE", "00:30:00", "", "08:00:00", "11:45:00-12:30:00"},
      {"Reverse", pre, "SSEE", "00:30:00", "", "08:00:00", "11:45:00-12:30:00"},
      {"Positive", pre, "SSEE", "", "00:45:00", "08:00:00", "12:00:00-12:45:00"},
      {"Reverse", pre, "SSEE", "", "00:45:00", "08:00:00", "12:00:00-12:45:00"},
      // B frozen 12:00-12:45. Backwards A ends as late as the link lets it
      // ("SS" by its window as well, which ends where B begins); forwards R1
      // opens at 11:00 on the 5th, and A, which cannot wait for the next day
      // without passing B, fits only where the link allows a start at 11:00.
      {"Reverse", suc, "ES", "00:30:00", "", "08:00:00", "09:30:00-11:30:00"},
      {"Reverse", suc, "ES", "", "00:45:00", "08:00:00", "09:15:00-11:15:00"},
      {"Reverse", suc, "EE", "00:30:00", "", "08:00:00", "09:30:00-11:30:00"},
      {"Reverse", suc, "SS", "00:30:00", "", "08:00:00", "10:00:00-12:00:00"},
      {"Reverse", suc, "SSEE", "00:30:00", "", "08:00:00", "10:15:00-12:15:00"},
      {"Reverse", suc, "SSEE", "", "00:45:00", "08:00:00", "10:00:00-12:00:00"},
      {"Positive", suc, "ES", "00:30:00", "", "11:00:00", "-"},
      {"Positive", suc, "ES", "", "00:45:00", "11:00:00", "-"},
      {"Positive", suc, "EE", "00:30:00", "", "11:00:00", "-"},
      {"Positive", suc, "SS", "00:30:00", "", "11:00:00", "11:00:00-13:00:00"},
      {"Positive", suc, "SS", "", "01:15:00", "11:00:00", "-"},
      {"Positive", suc, "SSEE", "00:30:00", "", "11:00:00", "-"},
  };
  for (const LinkRow& row : rows) {
    SCOPED_TRACE(std::string(row.direction) + " " + (row.frozen == pre ? "frozen A" : "frozen B") + " " + row.conn +
                 " gap '" + row.gap + "' transport '" + row.transport + "'");
    writePlant(row);
    aps::ApsContext context;
    plan(context, row.direction);
    EXPECT_EQ(row.placed, planned(context, row.frozen == pre ? "B" : "A"));
    EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  }
}

}  // namespace
}  // namespace algorithm_test
