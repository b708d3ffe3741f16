// The key figures of the result file and the on-time share of work orders,
// on plans built by hand.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/value.h>

#include "HandPlan.h"
#include "algorithm/kpi/KPIForOverDelivery.h"
#include "algorithm/module/ApsResultDumper.h"
#include "kernel/obj/CustomerOrder.h"
#include "testsupport/Json.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using namespace testsupport::timenames;
using testsupport::at;
using testsupport::onDay;

// Asks the key figure directly and gets a percentage from 0 to 100, so the number can be compared
// with the text that kpiOf returns for the same plan.
double onTimeShare(HandPlan& plan) {
  const algorithm::KPIForOverDelivery kpi;
  return kpi.get(algorithm::KPIForContext::Parameter{&plan.context});
}

// Calls the calculation alone: no result file is written, so the dumper needs neither settings nor
// a data dumper.
Json::Value kpiOf(HandPlan& plan) { return algorithm::ApsResultDumper().getKpi(&plan.context); }

// `total` work orders, the first `late` of them with an operation left
// unplanned and the others with one planned in full before their due date.
void ordersWithLate(HandPlan& plan, int total, int late) {
  // With total 3 and late 1, OP0 keeps its 5 units unplanned, while OP1 and OP2 each get a piece
  // of all 5 units that ends at 09:00, well before 18:00.
  for (int i = 0; i < total; ++i) {
    const auto order = plan.order("W" + std::to_string(i), at(18));
    const auto op = plan.operation(plan.unit(order, "U"), "OP" + std::to_string(i), 5);
    if (i >= late) plan.placedPiece(op, "OP" + std::to_string(i) + "_0", 5, at(8), at(9));
  }
}

// One work order due at 10:00 whose only operation is made by one piece
// processed from 08:00 to `end`.
void onePieceEndingAt(HandPlan& plan, ptime end) {
  const auto op = plan.operation(plan.unit(plan.order("W", at(10)), "U"), "OP", 5);
  // The piece takes all 5 units, so nothing is left over and `end` alone decides whether the order
  // is on time.
  plan.placedPiece(op, "OP_0", 5, at(8), end);
}

// One work order due at 10:00 whose only operation M (10 units, never
// split itself, in the backlog) is made by a combination run of 10 units
// with one placed piece from 08:00 to `end` and `left` units not split off.
void memberOfRun(HandPlan& plan, ptime end, double left) {
  plan.operation(plan.unit(plan.order("W", at(10)), "U"), "M", 10);
  const auto run = HandRun::make("RUN", 10, {"M"});
  // With `left` at 4 the piece gets 6 of the 10 units. M never gets pieces of its own, so its
  // delivery can only be read from the run.
  const auto piece = run->addPiece("RUN_0", 10 - left);
  piece->setSchedule(plan.placement(piece.get(), at(8), end));
  plan.combination(run);
}

// Each case fills an empty plan and gives one expected share twice: as the number the key figure
// returns and as the text with two decimals in the result.
struct OnTimeCase {
  const char* name;
  std::function<void(HandPlan&)> build;
  double share;
  const char* text;
};

TEST(OnTimeDelivery, ShareOfWorkOrdersWhosePiecesAllEndByTheirDueTime) {
  // The number is already rounded: 2 of 3 orders on time is 66.666..., and 66.67 is expected.
  // Shares count whole orders, so one failing operation costs its entire order.
  const std::vector<OnTimeCase> cases = {
      {"no work order", [](HandPlan&) {}, 100.0, "100.00"},
      {"3 orders, 1 late", [](HandPlan& p) { ordersWithLate(p, 3, 1); }, 66.67, "66.67"},
      {"8 orders, 1 late", [](HandPlan& p) { ordersWithLate(p, 8, 1); }, 87.5, "87.50"},
      {"3 orders, 3 late", [](HandPlan& p) { ordersWithLate(p, 3, 3); }, 0.0, "0.00"},
      {"ends at the due time", [](HandPlan& p) { onePieceEndingAt(p, at(10)); }, 100.0, "100.00"},
      {"ends 1 us after it", [](HandPlan& p) { onePieceEndingAt(p, at(10) + microseconds(1)); }, 0.0, "0.00"},
      {"an earlier customer order decides",
       [](HandPlan& p) {
         // The piece ends at 09:30, in time for the work order's 10:00 but after the customer
         // order's 09:00.
         onePieceEndingAt(p, at(9, 30));
         auto customer = boost::make_shared<aps::CustomerOrder>();
         customer->dueDate = at(9);
         p.context.originalOrders.push_back(customer);
         p.context.operations.front()->addCustomerOrder(customer);
       },
       0.0, "0.00"},
      {"a later customer order does not",
       [](HandPlan& p) {
         // The customer order is due a day later, so the work order's 10:00 remains the limit, and
         // 09:30 meets it.
         onePieceEndingAt(p, at(9, 30));
         auto customer = boost::make_shared<aps::CustomerOrder>();
         customer->dueDate = onDay(2, 9);
         p.context.originalOrders.push_back(customer);
         p.context.operations.front()->addCustomerOrder(customer);
       },
       100.0, "100.00"},
      {"only the last operation's customer order counts",
       [](HandPlan& p) {
         // FIRST carries a customer order due at 07:00, which both pieces miss. LAST has none, so
         // the work order's 10:00 decides and the order is on time.
         const auto unit = p.unit(p.order("W", at(10)), "U");
         const auto first = p.operation(unit, "FIRST", 1);
         p.placedPiece(first, "FIRST_0", 1, at(8), at(9));
         p.placedPiece(p.operation(unit, "LAST", 1), "LAST_0", 1, at(9), at(9, 30));
         auto customer = boost::make_shared<aps::CustomerOrder>();
         customer->dueDate = at(7);
         p.context.originalOrders.push_back(customer);
         first->addCustomerOrder(customer);
       },
       100.0, "100.00"},
      {"a piece without a placement",
       [](HandPlan& p) { p.operation(p.unit(p.order("W", at(10)), "U"), "OP", 5)->addChild("OP_0", 5); }, 0.0,
       "0.00"},
      {"a placement on no resource",
       [](HandPlan& p) {
         // The times would meet the due date. The last argument leaves the placement without a
         // resource, and that alone makes the order late.
         const auto op = p.operation(p.unit(p.order("W", at(10)), "U"), "OP", 5);
         const auto piece = op->addChild("OP_0", 5);
         piece->setSchedule(p.placement(piece.get(), at(8), at(9), false));
       },
       0.0, "0.00"},
      {"quantity left over",
       [](HandPlan& p) {
         // The first operation is finished in time, but the same order also holds one unit of REST
         // that no piece makes.
         onePieceEndingAt(p, at(9));
         p.operation(p.context.workOrders[0]->planUnits[0], "REST", 1);
       },
       0.0, "0.00"},
      {"an unsplit operation with nothing to make",
       [](HandPlan& p) { p.operation(p.unit(p.order("W", at(10)), "U"), "OP", 0); }, 100.0, "100.00"},
      {"a left quantity that is not a number",
       [](HandPlan& p) {
         // Comparisons with NaN are false, so a plain test for "more than zero left" would take
         // this for finished. The order has to count as late.
         p.operation(p.unit(p.order("W", at(10)), "U"), "OP", std::numeric_limits<double>::quiet_NaN());
       },
       0.0, "0.00"},
      {"no plan unit, or a unit without operations",
       [](HandPlan& p) {
         // Neither order has anything to make, so nothing can be late and both count as on time.
         p.order("BARE", at(10));
         p.unit(p.order("EMPTY", at(10)), "U");
       },
       100.0, "100.00"},
      {"a combination member made in time by its run",
       [](HandPlan& p) { memberOfRun(p, at(9), 0); }, 100.0, "100.00"},
      {"a combination member whose run ends after the due time",
       [](HandPlan& p) { memberOfRun(p, at(11), 0); }, 0.0, "0.00"},
      {"a combination member whose run has quantity left",
       [](HandPlan& p) { memberOfRun(p, at(9), 4); }, 0.0, "0.00"},
  };
  for (const OnTimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new plan for each case keeps orders and runs of earlier cases out of the share.
    HandPlan plan;
    c.build(plan);
    EXPECT_DOUBLE_EQ(c.share, onTimeShare(plan));
    EXPECT_EQ(c.text, kpiOf(plan)["workOrderDueDatePercent"].asString());
  }
}

// Covered and uncovered operations make up the demand. The backlog pieces only lengthen the list
// of uncovered operations.
struct CoverCase {
  const char* name;
  int covered;
  int uncovered;
  int uncoveredPieces;  // split pieces in the backlog whose parent has quantity left
  const char* cover;
};

// Pieces in the backlog are listed as uncovered but are not demand of their
// own, so the share stays between 0% and 100%.
TEST(ResultKpi, CoverShareCountsTopLevelDemandAndListsEveryUncoveredOperation) {
  // The share is rounded to a whole percent, so 2 of 3 gives 67%. In the case with pieces only,
  // the demand is 1 and covered while three pieces are listed, which gives 100% with a count of 3.
  const std::vector<CoverCase> cases = {
      {"nothing asked", 0, 0, 0, "100%"},       {"2 of 4 uncovered", 2, 2, 0, "50%"},
      {"1 of 3 uncovered", 2, 1, 0, "67%"},     {"all uncovered", 0, 3, 0, "0%"},
      {"pieces listed only", 1, 0, 3, "100%"},  {"pieces and their parent", 0, 1, 2, "0%"},
  };
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    HandPlan plan;
    const auto unit = plan.unit(plan.order("W"), "U");
    // Made as an array from the start, so it can be compared with the result's array directly.
    // Entries are added in the order expected there: operations first, then pieces.
    Json::Value listed(Json::arrayValue);
    // A quantity of 0 leaves nothing to plan, so the operation counts as covered without any
    // piece.
    for (int i = 0; i < c.covered; ++i) plan.operation(unit, "C" + std::to_string(i), 0);
    for (int i = 0; i < c.uncovered; ++i) {
      plan.operation(unit, "U" + std::to_string(i), 4);
      listed.append("U" + std::to_string(i));
    }
    if (c.uncoveredPieces > 0) {
      // The last argument keeps P out of the demand, so neither the expected sum nor the list
      // includes it. At most 3 of its 10 units are split off, so it has quantity left.
      const auto parent = plan.operation(unit, "P", 10, false);
      for (int i = 0; i < c.uncoveredPieces; ++i) {
        const std::string id = "P_" + std::to_string(i);
        plan.context.backlogOperations.push_back(parent->addChild(id, 1));
        listed.append(id);
      }
    }

    const Json::Value kpi = kpiOf(plan);
    EXPECT_EQ(c.cover, kpi["coverPercent"].asString());
    EXPECT_EQ(c.covered + c.uncovered, kpi["demandSum"].asInt());
    EXPECT_EQ(static_cast<int>(listed.size()), kpi["uncoverInfo"]["count"].asInt());
    // With nothing uncovered, the member is left out altogether instead of being an empty array.
    if (listed.empty()) {
      EXPECT_FALSE(kpi["uncoverInfo"].isMember("operations"));
    } else {
      EXPECT_EQ(listed, kpi["uncoverInfo"]["operations"]);
    }
  }
}

// The demand is a single operation in each case, so the cover can only be 0% or 100%.
struct PlacedCoverCase {
  const char* name;
  std::function<void(HandPlan&)> build;
  std::vector<std::string> uncovered;
  const char* cover;
};

// Quantity moved into a piece counts only once the piece is placed on a
// resource; a combination member is covered by what its run placed. OP is
// the one operation asked for (10 units, split into 6 and 4).
TEST(ResultKpi, OnlyQuantityPlacedOnAResourceCovers) {
  // The pieces always take 6 + 4 = 10 units, so OP has no quantity left and only the state of OP_1
  // differs. The last flag has no effect without a schedule. The piece is returned so that a case
  // can put it in the backlog.
  const auto split = [](HandPlan& p, bool secondHasSchedule, bool secondOnMachine) {
    const auto op = p.operation(p.unit(p.order("W"), "U"), "OP", 10);
    p.placedPiece(op, "OP_0", 6, at(8), at(9));
    const auto second = op->addChild("OP_1", 4);
    if (secondHasSchedule) second->setSchedule(p.placement(second.get(), at(9), at(10), secondOnMachine));
    return second;
  };
  // Cover is all or nothing for an operation: with 6 of 10 units placed the share is 0%, not 60%.
  // A piece in the backlog is listed after OP but does not raise the demand.
  const std::vector<PlacedCoverCase> cases = {
      {"every piece placed", [&](HandPlan& p) { split(p, true, true); }, {}, "100%"},
      {"a piece without a schedule", [&](HandPlan& p) { split(p, false, false); }, {"OP"}, "0%"},
      {"a piece placed on no resource", [&](HandPlan& p) { split(p, true, false); }, {"OP"}, "0%"},
      {"a piece in the backlog without a schedule",
       [&](HandPlan& p) { p.context.backlogOperations.push_back(split(p, false, false)); },
       {"OP", "OP_1"},
       "0%"},
      {"a member placed by its run", [](HandPlan& p) { memberOfRun(p, at(9), 0); }, {}, "100%"},
      {"a member whose run has quantity left", [](HandPlan& p) { memberOfRun(p, at(9), 4); }, {"M"}, "0%"},
  };
  for (const PlacedCoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    HandPlan plan;
    c.build(plan);
    const Json::Value kpi = kpiOf(plan);
    EXPECT_EQ(c.cover, kpi["coverPercent"].asString());
    EXPECT_EQ(1, kpi["demandSum"].asInt());
    EXPECT_EQ(static_cast<int>(c.uncovered.size()), kpi["uncoverInfo"]["count"].asInt());
    std::vector<std::string> listed;
    // When the member is missing, the constant lookup gives a null value and the loop runs zero
    // times, which matches an empty expectation.
    for (const Json::Value& id : kpi["uncoverInfo"]["operations"]) listed.push_back(id.asString());
    EXPECT_EQ(c.uncovered, listed);
  }
}

// Setup and cleanup pieces that take time are changeovers; empty ones,
// process pieces and pieces of operations outside the demand are not.
TEST(ResultKpi, ChangeoversAreTheTimedSetupAndCleanupPiecesOfTheDemandsPieces) {
  HandPlan plan;
  const auto unit = plan.unit(plan.order("W"), "U");
  const auto first = plan.operation(unit, "A", 3);
  // Setup and cleanup count one each, so this piece adds two changeovers and 2:30 hours.
  plan.placedPiece(first, "A_0", 1, at(8), at(9), hours(2), minutes(30));
  // A setup of 24:35 hours pushes the total past a day. The zero cleanup adds no changeover.
  plan.placedPiece(first, "A_1", 1, onDay(2, 9), onDay(2, 10), hours(24) + minutes(35), time_duration(0, 0, 0));
  // This piece has no placement. It still counts as a suboperation but brings no changeover.
  first->addChild("A_2", 1);
  const auto second = plan.operation(unit, "B", 1);
  plan.placedPiece(second, "B_0", 1, at(12), at(13));
  const auto outside = plan.operation(unit, "X", 1, false);
  // If X counted, its 10 hours would raise the total to 37:05:00, the changeovers to 5 and the
  // suboperations to 5.
  plan.placedPiece(outside, "X_0", 1, at(14), at(15), hours(5), hours(5));
  // A_0 now stands in the backlog beside A and B. Counting it as demand would give 3.
  plan.context.backlogOperations.push_back(first->getSplittedOperations().front());

  const Json::Value kpi = kpiOf(plan);
  EXPECT_EQ(2, kpi["demandSum"].asInt()) << "the piece in the backlog is no demand";
  // These are A_0, A_1, A_2 and B_0, placed or not.
  EXPECT_EQ(4, kpi["subOperationsCount"].asInt());
  EXPECT_EQ(3, kpi["switchCount"].asInt());
  // 2:00 + 0:30 + 24:35 = 27:05.
  EXPECT_EQ("27:05:00", kpi["totalSwitchDur"].asString()) << "hours are not wrapped at a day";
}

}  // namespace
}  // namespace algorithm_test
