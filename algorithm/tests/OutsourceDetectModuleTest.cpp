// "outsourceDetectModule": which operations are late, which may go outside,
// how a chain of routing predecessors is re-placed from its earliest
// operation on (one console bar per pass), that a step whose predecessor
// has no piece is not placed ahead of it, that a share of a step waits for
// the predecessor work it pairs with, and that the context's own resource
// order is left alone.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrozenPiecePlant.h"
#include "SolverPlant.h"
#include "algorithm/module/OutsourceDetectModule.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::OutsourceDetectModule;
using testsupport::onDay;

std::vector<std::string> reasonTypes(const aps::Operation& operation) {
  std::vector<std::string> types;
  for (const Json::Value& reason : operation.getFailedReason()) types.push_back(reason["type"].asString());
  return types;
}

const std::string kRuler = "|----|----|----|----|----|----|----|----|----|----|";

int rulers(const std::string& printed) {
  int count = 0;
  for (std::size_t at = printed.find(kRuler); at != std::string::npos; at = printed.find(kRuler, at + 1)) ++count;
  return count;
}

// A in the house from 08:00, busy with BUSY until 12:00; O outside, open
// from 08:00. P1 -> P2 -> P3 of work order W1 run an hour each on A or O;
// the rule solver, which ranks nothing, puts them on A after BUSY.
class Outsourcing : public SolverPlant {
 protected:
  void SetUp() override {
    SolverPlant::SetUp();
    resource("A", {{onDay(1, 8), onDay(1, 17)}});
    resource("O", {{onDay(1, 8), onDay(1, 17)}});
  }

  void plan(aps::ApsContext& context) {
    load(context,
         {op("BUSY", on({"A"}, "04:00:00")), op("P1", on({"A", "O"}) + R"(, "nextOperationId": "P2")"),
          op("P2", on({"A", "O"}) + R"(, "prevOperationId": "P1", "nextOperationId": "P3")"),
          op("P3", on({"A", "O"}) + R"(, "prevOperationId": "P2")")},
         {"BUSY", "P1", "P2", "P3"});
    module("solver4Rule", std::string(R"({"schedulingParameter": )") + kSolverParameter + "}")->processImp(&context);
  }

  static std::string run(OutsourceDetectModule& step, aps::ApsContext& context) {
    testing::internal::CaptureStdout();
    step.processSpec(&context);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(Outsourcing, ALateChainGrowsThroughItsPredecessorsAndIsPlacedFromItsEarliestOperationOn) {
  aps::ApsContext context;
  plan(context);
  ASSERT_EQ("A 2021-Mar-04 14:00:00-15:00:00", placement(*find(context, "P3")));
  context.workOrders.front()->dueDate = onDay(1, 15);  // P3 ends at its due date: late
  context.resources[1]->tags.insert("outsource");
  const boost::shared_ptr<aps::IScheduleComparator> own = context.schedulingParameter->sortStrategyForResource;

  OutsourceDetectModule step;
  const std::string printed = run(step, context);

  // P3 alone, then P2 and P3, still end at 15:00; P1, P2 and P3 go outside
  // from 08:00 in that order. One bar per pass.
  EXPECT_EQ(3, rulers(printed)) << printed;
  EXPECT_EQ("O 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "P1")));
  EXPECT_EQ("O 2021-Mar-04 09:00:00-10:00:00", placement(*find(context, "P2")));
  EXPECT_EQ("O 2021-Mar-04 10:00:00-11:00:00", placement(*find(context, "P3")));
  EXPECT_EQ("A 2021-Mar-04 08:00:00-12:00:00", placement(*find(context, "BUSY"))) << "not in the chain";
  EXPECT_EQ(own, context.schedulingParameter->sortStrategyForResource) << "the context keeps its resource order";
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

TEST_F(Outsourcing, APredecessorSearchedInTheOperationsPlaceLeavesTheOperationOnTheChain) {
  aps::ApsContext context;
  load(context,
       {op("BUSY", on({"A"}, "04:00:00")), op("Q1", on({"A", "O"}) + R"(, "nextOperationId": "Q3")"),
        op("Q2", on({"A", "O"}) + R"(, "nextOperationId": "Q3")"), op("Q3", on({"A", "O"}))},
       {"BUSY", "Q1", "Q2", "Q3"});
  module("solver4Rule", std::string(R"({"schedulingParameter": )") + kSolverParameter + "}")->processImp(&context);
  ASSERT_EQ("A 2021-Mar-04 14:00:00-15:00:00", placement(*find(context, "Q3")));
  context.workOrders.front()->dueDate = onDay(1, 15);
  context.resources[1]->tags.insert("outsource");
  find(context, "Q1")->setLatestEnd(onDay(1, 16));
  find(context, "Q2")->setLatestEnd(onDay(1, 17));

  OutsourceDetectModule step;
  const std::string printed = run(step, context);

  // Q3 alone; Q3 after Q1, still late behind Q2; Q2 searched in Q3's place
  // (its latest end is later than Q1's); then Q3 after Q2, on time.
  EXPECT_EQ(4, rulers(printed)) << printed;
  EXPECT_EQ("O 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "Q1")));
  EXPECT_EQ("O 2021-Mar-04 09:00:00-10:00:00", placement(*find(context, "Q2")));
  EXPECT_EQ("O 2021-Mar-04 10:00:00-11:00:00", placement(*find(context, "Q3")));
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

// The same late chain in a backward plan: the module refuses the direction
// before anything moves.
TEST_F(Outsourcing, ABackwardPlanIsRefusedBeforeAnythingMoves) {
  aps::ApsContext context;
  plan(context);
  context.workOrders.front()->dueDate = onDay(1, 15);
  context.resources[1]->tags.insert("outsource");
  context.schedulingParameter->setDirection(aps::DirectionEnum::Reverse);
  OutsourceDetectModule step;
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { step.processSpec(&context); });
  EXPECT_EQ(
      "outsourceDetectModule: \"scheduleDirection\" \"Reverse\" is not served: this module places late last steps "
      "again forwards after their predecessors; run it with \"Positive\"",
      thrown.what);
  EXPECT_EQ("A 2021-Mar-04 14:00:00-15:00:00", placement(*find(context, "P3")));
}

TEST_F(Outsourcing, OnTimeOrUntaggedWorkIsLeftAlone) {
  struct Scene {
    const char* name;
    boost::posix_time::ptime due;
    const char* tag;
    bool late;
  };
  const std::vector<Scene> scenes = {
      {"ends a minute before its due date", onDay(1, 15, 1), "outsource", false},
      {"no due date", boost::posix_time::ptime(), "outsource", false},
      {"late, but no candidate carries the tag", onDay(1, 15), "partner", true},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    aps::ApsContext context;
    plan(context);
    context.workOrders.front()->dueDate = scene.due;
    context.resources[1]->tags.insert(scene.tag);
    OutsourceDetectModule step;
    EXPECT_EQ(scene.late, OutsourceDetectModule::isLate(find(context, "P3")));
    EXPECT_EQ("", run(step, context)) << "no pass, no bar";
    EXPECT_EQ("A 2021-Mar-04 14:00:00-15:00:00", placement(*find(context, "P3")));
  }
}

TEST_F(Outsourcing, ReadsItsTagAndResourceOrderAndWritesOnlyTheTagBack) {
  const auto plain = module<OutsourceDetectModule>("outsourceDetectModule", "{}");
  ASSERT_TRUE(plain);
  EXPECT_EQ("outsource", plain->tag);
  EXPECT_FALSE(plain->sortStrategyForResource);

  const auto configured = module<OutsourceDetectModule>(
      "outsourceDetectModule",
      R"({"tag": "partner", "sortStrategyForResource": {"strategies": [{"earliestAvailable": {}}]}})");
  ASSERT_TRUE(configured && configured->sortStrategyForResource);
  EXPECT_EQ("partner", configured->tag);
  EXPECT_EQ(1u, configured->sortStrategyForResource->strategies.size());
  const Json::Value written = testsupport::encodeOf(*configured);
  EXPECT_EQ("partner", written["tag"].asString());
  EXPECT_FALSE(written.isMember("sortStrategyForResource"));
  EXPECT_TRUE(configured->sortStrategyForResource) << "encoding leaves it in place";

  aps::SchedulingParameter parameter;
  configured->resetSchedulingParameter(parameter);
  EXPECT_EQ(configured->sortStrategyForResource, parameter.sortStrategyForResource) << "shared, not copied";
}

// A (on M1, longer than the whole calendar) precedes B (two units, an hour
// each on OUT, tagged for outsourcing); B_F, one unit of B, is frozen on
// OUT at 12:00-13:00 on 5 January, at the due date of W1. The rule solver
// leaves A unplaced and with it the rest of B; B is late by its frozen piece.
class OutsourcingBehindUnplacedWork : public FrozenPiecePlant {
 protected:
  void SetUp() override {
    FrozenPiecePlant::SetUp();
    // The plan check reads the direction here: a forward plan places no
    // step ahead of a predecessor without a piece.
    writeFile("conf.json", R"({"modules": [{"confLoader": {"scheduleDirection": "Positive"}}]})");
    writeFile("input/workorder.json", R"([{"id": "W1", "productId": "P1", "dueDate": "2026-01-05 12:00:00",
        "planUnits": [{"planUnitId": "U1"}]}])");
    const std::string unit = R"("workOrderId": "W1", "planUnitId": "U1", )";
    const std::string onOut = R"("operationOnResource": [{"resourceId": "OUT",
        "processDuration": {"taskDurationEffective": {"dur": "01:00:00", "quantity": 1}}}])";
    writeFile("input/operation.json", R"([
        {"operationId": "A", "operationCode": "A", "nextOperationId": "B", "quantity": 1, )" + unit +
                                          R"("operationOnResource": [{"resourceId": "M1",
            "processDuration": {"fixedDur": "60:00:00"}}]},
        {"operationId": "B", "operationCode": "B", "prevOperationId": "A", "quantity": 2, )" + unit + onOut + R"(},
        {"operationId": "B_F", "operationCode": "B", "parentId": "B", "quantity": 1, )" + unit + onOut + "}]");
    writeFile("input/operationsNeedSchedule.json", R"(["A", "B"])");
    const std::string open = R"("availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"},
        {"timeBegin": "2026-01-06 08:00:00", "timeEnd": "2026-01-06 16:00:00"}])";
    writeFile("input/resource.json", R"({"singleResources": [
        {"resourceId": "M1", "resourceCode": "M1", "subTaskTypes": ["processSchedule"], "fixedSchedules": [], )" +
                                         open + R"(},
        {"resourceId": "OUT", "resourceCode": "OUT", "subTaskTypes": ["processSchedule"], "tags": ["outsource"], )" +
                                         open + R"(,
         "fixedSchedules": [{"processSchedule": {"operationId": "B_F",
            "occupyTime": [{"timeBegin": "2026-01-05 12:00:00", "timeEnd": "2026-01-05 13:00:00"}]}}]}]})");
  }

};

// Placing the rest of B again, with A still off the plan, would put it at
// the start of OUT's day, ahead of work that has not begun: it stays off,
// saying that it waits for A, for B alone and for the chain B, A alike.
TEST_F(OutsourcingBehindUnplacedWork, AStepWhosePredecessorHasNoPieceStaysOffThePlan) {
  aps::ApsContext context;
  run(context, {R"({"outsourceDetectModule": {}})"});
  EXPECT_EQ(std::vector<std::string>{"B_F 2026-Jan-05 12:00:00"}, placedPieces(context));
  const aps::Operation* b = nullptr;
  for (const aps::Operation* operation : context.getAllOperations()) b = operation->getId() == "B" ? operation : b;
  ASSERT_TRUE(b);
  EXPECT_EQ(std::vector<std::string>{aps::FailedReasonType::PREVIOUS_OR_NEXT_UN_SCHEDULED}, reasonTypes(*b));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

// One work order of 24 units, due on 8 January, linked "ES": A on RA,
// then B on RB, then C on RC or on OUT, which is tagged for outsourcing
// and open round the clock. B_F (12 units of B) is frozen on RB on the 7th
// at 11:30-12:00 and C_F (12 units of C) on RC on the 8th, after the due
// date, so C is late. Whether A can be placed is the scene's: RA open one
// hour leaves it off the plan, and with it the rest of B and of C.
class OutsourcingBesideFrozenShares : public FrozenPiecePlant {
 protected:
  void write(const std::string& openOnRa) {
    writeFile("conf.json", R"({"modules": [{"confLoader": {"scheduleDirection": "Positive"}}]})");
    writeFile("input/workorder.json", R"([{"id": "W1", "productId": "P1", "dueDate": "2026-01-08 00:00:00",
        "planUnits": [{"planUnitId": "U1"}]}])");
    const std::string unit = R"("workOrderId": "W1", "planUnitId": "U1", )";
    const auto perUnit = [](const std::string& resource) {
      return R"({"resourceId": ")" + resource +
             R"(", "processDuration": {"taskDurationEffective": {"dur": "00:05:00", "quantity": 1}}})";
    };
    const std::string onB = R"("operationOnResource": [)" + perUnit("RB") + "]";
    const std::string onC = R"("operationOnResource": [)" + perUnit("RC") +
                            R"(, {"resourceId": "OUT", "processDuration": {"fixedDur": "04:00:00"}}])";
    writeFile("input/operation.json", R"([
        {"operationId": "A", "operationCode": "A", "nextOperationId": "B", "quantity": 24, )" + unit +
                                          R"("operationOnResource": [)" + perUnit("RA") + R"(]},
        {"operationId": "B", "operationCode": "B", "prevOperationId": "A", "nextOperationId": "C", "connType": "ES",
         "quantity": 24, )" + unit + onB + R"(},
        {"operationId": "B_F", "operationCode": "B", "parentId": "B", "quantity": 12, )" + unit + onB + R"(},
        {"operationId": "C", "operationCode": "C", "prevOperationId": "B", "connType": "ES", "quantity": 24, )" +
                                          unit + onC + R"(},
        {"operationId": "C_F", "operationCode": "C", "parentId": "C", "quantity": 12, )" + unit + onC + "}]");
    writeFile("input/operationsNeedSchedule.json", R"(["A", "B", "C"])");
    std::string days;
    for (int day = 5; day <= 9; ++day) {
      days += std::string(days.empty() ? "" : ", ") + R"({"timeBegin": "2026-01-0)" + std::to_string(day) +
              R"( 08:00:00", "timeEnd": "2026-01-0)" + std::to_string(day) + R"( 16:00:00"})";
    }
    const auto resource = [](const std::string& id, const std::string& open, const std::string& more) {
      return R"({"resourceId": ")" + id + R"(", "resourceCode": ")" + id +
             R"(", "subTaskTypes": ["processSchedule"], "availableTimes": [)" + open + "]" + more + "}";
    };
    const auto frozen = [](const std::string& id, const std::string& from, const std::string& to) {
      return R"(, "fixedSchedules": [{"processSchedule": {"operationId": ")" + id +
             R"(", "occupyTime": [{"timeBegin": ")" + from + R"(", "timeEnd": ")" + to + R"("}]}}])";
    };
    writeFile("input/resource.json",
              R"({"singleResources": [)" + resource("RA", openOnRa, R"(, "fixedSchedules": [])") + ", " +
                  resource("RB", days, frozen("B_F", "2026-01-07 11:30:00", "2026-01-07 12:00:00")) + ", " +
                  resource("RC", days, frozen("C_F", "2026-01-08 08:00:00", "2026-01-08 09:00:00")) + ", " +
                  resource("OUT",
                           R"({"timeBegin": "2026-01-05 00:00:00", "timeEnd": "2026-01-10 00:00:00"})",
                           R"(, "tags": ["outsource"], "fixedSchedules": [])") +
                  "]}");
  }

  static const aps::Operation& operation(const aps::ApsContext& context, const std::string& id) {
    for (const aps::Operation* one : context.getAllOperations()) {
      if (one->getId() == id) return *one;
    }
    throw std::runtime_error("no operation " + id);
  }
};

// The rest of C pairs with the rest of B: while A, and with it the rest of
// B, stays off the plan, the rest of C waits for it and says so; once A
// can be placed, the rest of C goes on after the work of B it takes.
TEST_F(OutsourcingBesideFrozenShares, EachShareWaitsForThePredecessorWorkItPairsWith) {
  struct Scene {
    const char* name;
    std::string openOnRa;
    bool restOfCPlaced;
  };
  const std::vector<Scene> scenes = {
      {"A cannot be placed", R"({"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 09:00:00"})", false},
      {"A is placed", R"({"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"})", true},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    write(scene.openOnRa);
    aps::ApsContext context;
    run(context, {R"({"outsourceDetectModule": {}})"});
    const std::vector<std::string> pieces = placedPieces(context);
    const auto placedOf = [&pieces](const std::string& prefix) {
      return std::count_if(pieces.begin(), pieces.end(),
                           [&](const std::string& piece) { return piece.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(scene.restOfCPlaced ? 1 : 0, placedOf("C_") - 1) << testing::PrintToString(pieces);
    const aps::Operation& c = operation(context, "C");
    if (scene.restOfCPlaced) {
      EXPECT_FALSE(c.getLeftQuantity() > 0.0);
    } else {
      EXPECT_EQ(12.0, c.getLeftQuantity());
      EXPECT_EQ(std::vector<std::string>{aps::FailedReasonType::PREVIOUS_OR_NEXT_UN_SCHEDULED}, reasonTypes(c));
    }
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

}  // namespace
}  // namespace algorithm_test
