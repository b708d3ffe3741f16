// The configurable scores of utilisation, production cycle and residence
// time, created by their registered names and asked for their own
// (unweighted) score in small plans: the worked examples, the defaults'
// directions, the cases the scores cannot measure, and the settings that
// would divide by zero.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScoredPlan.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "testsupport/Thrown.h"

namespace {

using evaluationtest::ScoredOperation;
using evaluationtest::ScoredPlan;
using testsupport::onDay;
using namespace testsupport::timenames;
typedef aps::Product::TypeEnum ScoredProductType;
typedef std::function<const aps::Operation*(ScoredPlan&)> ScoredScene;

boost::shared_ptr<algorithm::EvaluationFunctionWithWeight> planScoreNamed(const std::string& name,
                                                                          const std::string& settings) {
  return aps::RegistersManager::createObj<boost::shared_ptr<algorithm::EvaluationFunctionWithWeight>>(
      aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY, "{\"" + name + "\": " + settings + "}");
}

boost::shared_ptr<aps::ProductExtra> cycleData(double mini, double standard, int coefficient,
                                               time_duration baseResidence = hours(0)) {
  auto extra = boost::make_shared<aps::ProductExtra>();
  extra->miniProductionCycle = mini;
  extra->standardProductionCycle = standard;
  extra->creditRatingCoeffi = coefficient;
  extra->baseResidenceTime = baseResidence;
  return extra;
}

// An operation processed `processHours` from 08:00 on day 1 on a main
// resource of group `mainGroup` (and a tool of `toolGroup` when given), in
// a first slot that records `slotHours` with `units`.
ScoredScene utilisationScene(const std::string& mainGroup, double processHours, double slotHours,
                             unsigned long units = 1, const std::string& toolGroup = "") {
  return [=](ScoredPlan& plan) -> const aps::Operation* {
    const auto op = plan.operation("OP");
    std::vector<boost::shared_ptr<aps::Resource>> tools;
    if (!toolGroup.empty()) tools.push_back(plan.resource("T1", toolGroup));
    const ptime begin = onDay(1, 8);
    plan.place(op, plan.resource("M1", mainGroup), begin, begin + seconds(static_cast<long>(processHours * 3600)),
               tools, false, seconds(static_cast<long>(slotHours * 3600)), units);
    return op.get();
  };
}

// A work order of one plan unit whose one operation is split into two
// pieces: from 00:00 on day 1 to `cycleDays` later.
ScoredScene cycleScene(double cycleDays, boost::shared_ptr<aps::ProductExtra> extra) {
  return [=](ScoredPlan& plan) -> const aps::Operation* {
    const auto parent = plan.operation("OP", plan.unit(plan.order("WO", ScoredProductType::FinishedProduct, extra)));
    const auto machine = plan.resource("M1");
    const ptime begin = onDay(1, 0);
    const ptime end = begin + seconds(static_cast<long>(cycleDays * 86400));
    const auto first = plan.piece(parent, "OP-1");
    plan.place(first, machine, begin, begin + hours(1));
    plan.place(plan.piece(parent, "OP-2"), machine, end - hours(1), end);
    return first.get();
  };
}

// A finished (or `type`) product's work order beginning `gapHours` after
// the end of its routing predecessor's work order, which makes a
// semi-finished (or `prevType`) product; no predecessor with `linked`
// false.
ScoredScene residenceScene(double gapHours, time_duration base,
                           ScoredProductType::Type type = ScoredProductType::FinishedProduct,
                           ScoredProductType::Type prevType = ScoredProductType::SemiFinishedProduct,
                           bool linked = true) {
  return [=](ScoredPlan& plan) -> const aps::Operation* {
    const auto machine = plan.resource("M1");
    const auto prevParent = plan.operation("PREV", plan.unit(plan.order("WO-semi", prevType)));
    const auto prev = plan.piece(prevParent, "PREV-1");
    plan.place(prev, machine, onDay(1, 6), onDay(1, 8));
    const auto parent = plan.operation("OP", plan.unit(plan.order("WO", type, cycleData(0, 0, 1, base))));
    const auto op = plan.piece(parent, "OP-1");
    const ptime begin = onDay(1, 8) + seconds(static_cast<long>(gapHours * 3600));
    plan.place(op, plan.resource("M2"), begin, begin + hours(1));
    if (linked) op->setPrev4Routing(prev.get());
    return op.get();
  };
}

TEST(PlanScores, UtilisationCycleAndResidenceFromTheirSettings) {
  struct Case {
    const char* what;
    const char* kind;
    const char* settings;
    ScoredScene scene;
    double expected;
  };
  const char* const target80 = R"({"resourceGroupId": "G", "destinationUtilizationRate": 80, "lowerThanPercent": 5,
                                   "lowerScore": 1})";
  const char* const residenceSettings = R"({"beyondMultiple": 2, "gainScore": -1})";
  const std::vector<Case> cases = {
      // utilisation: 2 h of an 8 h slot is 25 %
      {"25 % below a target of 80", "personalOrDeviceUtilizationRate", target80, utilisationScene("G", 2, 8), -1.0},
      {"main and tool of the group count twice", "personalOrDeviceUtilizationRate", target80,
       utilisationScene("G", 2, 8, 1, "G"), 4.0},
      {"a slot of two units doubles the capacity", "personalOrDeviceUtilizationRate", target80,
       utilisationScene("G", 2, 4, 2), -1.0},
      {"no resource of the group uses nothing", "personalOrDeviceUtilizationRate", target80,
       utilisationScene("H", 2, 8), -6.0},
      {"defaults: target -5, above it by 30 points", "personalOrDeviceUtilizationRate", R"({"resourceGroupId": "G"})",
       utilisationScene("G", 2, 8), 160.0},
      {"above the target", "personalOrDeviceUtilizationRate",
       R"({"resourceGroupId": "G", "destinationUtilizationRate": 20, "betterThanPercent": 2.5, "betterScore": 2})",
       utilisationScene("G", 2, 8), 6.0},
      {"on the target", "personalOrDeviceUtilizationRate",
       R"({"resourceGroupId": "G", "destinationUtilizationRate": 25, "initScore": 3})", utilisationScene("G", 2, 8),
       3.0},
      {"a slot without capacity", "personalOrDeviceUtilizationRate", target80, utilisationScene("G", 2, 0), 0.0},
      {"a slot without units", "personalOrDeviceUtilizationRate", target80, utilisationScene("G", 2, 8, 0), 0.0},
      // production cycle: minimum 2 days, standard 5
      {"3.5 days between minimum and standard", "productionCycle", "{}", cycleScene(3.5, cycleData(2, 5, 1)), 4.0},
      {"just over the minimum", "productionCycle", "{}", cycleScene(2.5, cycleData(2, 5, 1)), (1 - 2.5 / 3) * 8},
      {"the minimum", "productionCycle", "{}", cycleScene(2, cycleData(2, 5, 1)), 10.0},
      {"the standard, credit factor 3", "productionCycle", "{}", cycleScene(5, cycleData(2, 5, 3)), 24.0},
      {"7 days, 2 over the standard", "productionCycle", "{}", cycleScene(7, cycleData(2, 5, 1)), 7.0},
      {"7 days, four half-day steps over", "productionCycle",
       R"({"superStandardDays": 0.5, "superStandardGainScore": -1, "initScore": 6})", cycleScene(7, cycleData(2, 5, 1)),
       4.0 + 2 / -0.5},
      {"a product without cycle data", "productionCycle", "{}", cycleScene(3.5, nullptr), 0.0},
      // residence: 12 h on a base of 4 h
      {"12 h on 4 h, tolerance 2 bases", "residenceTime", residenceSettings, residenceScene(12, hours(4)), 11.0},
      {"12 h on 4 h, default tolerance", "residenceTime", "{}", residenceScene(12, hours(4)), 12.0},
      {"within the tolerance", "residenceTime", residenceSettings, residenceScene(8, hours(4)), 10.0},
      {"begins before the predecessor's order ends", "residenceTime", residenceSettings, residenceScene(-1, hours(4)),
       0.0},
      {"not a finished product", "residenceTime", "{}",
       residenceScene(12, hours(4), ScoredProductType::IntermediateProduct), 10.0},
      {"a predecessor that is not semi-finished", "residenceTime", "{}",
       residenceScene(12, hours(4), ScoredProductType::FinishedProduct, ScoredProductType::RawMaterial), 10.0},
      {"no predecessor", "residenceTime", "{}",
       residenceScene(12, hours(4), ScoredProductType::FinishedProduct, ScoredProductType::SemiFinishedProduct, false),
       10.0},
      {"no base residence time", "residenceTime", R"({"initScore": 4})", residenceScene(12, hours(0)), 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.what);
    ScoredPlan plan;
    const aps::Operation* op = c.scene(plan);
    const auto function = planScoreNamed(c.kind, c.settings);
    EXPECT_DOUBLE_EQ(c.expected, function->getScoreWithoutWeight(op, &plan.context));
    EXPECT_DOUBLE_EQ(c.expected, function->getScore(op, &plan.context)) << "weight 1";
  }
}

// Orders the span rule cannot read, and operations without order: no score
// instead of an error on the scoring thread. Each scene answers the
// operation to score, which is then placed.
TEST(PlanScores, WhatCannotBeMeasuredScoresZero) {
  typedef boost::shared_ptr<aps::Operation> Scored;
  struct Case {
    const char* what;
    std::function<Scored(ScoredPlan&)> scene;
  };
  const auto finishedOrder = [](ScoredPlan& plan) {
    return plan.order("WO", ScoredProductType::FinishedProduct, cycleData(2, 5, 1, hours(4)));
  };
  // Plan units whose work order is gone; operations refer to their unit weakly.
  std::vector<boost::shared_ptr<aps::PlanUnit>> orphanUnits;
  const std::vector<Case> cases = {
      {"an operation without plan unit", [](ScoredPlan& plan) -> Scored { return plan.operation("OP"); }},
      {"a plan unit of no work order",
       [&](ScoredPlan& plan) -> Scored {
         orphanUnits.push_back(boost::make_shared<aps::PlanUnit>());
         return plan.operation("OP", orphanUnits.back());
       }},
      {"a work order without product",
       [&](ScoredPlan& plan) -> Scored {
         const auto order = finishedOrder(plan);
         order->product.reset();
         return plan.operation("OP", plan.unit(order));
       }},
      {"a first operation without split pieces",
       [&](ScoredPlan& plan) -> Scored { return plan.operation("OP", plan.unit(finishedOrder(plan))); }},
      {"a second plan unit without operations",
       [&](ScoredPlan& plan) -> Scored {
         const auto order = finishedOrder(plan);
         const auto parent = plan.operation("OP", plan.unit(order));
         plan.unit(order);
         return plan.piece(parent, "OP-1");
       }},
      {"a span piece without placement",
       [&](ScoredPlan& plan) -> Scored {
         const auto parent = plan.operation("OP", plan.unit(finishedOrder(plan)));
         plan.piece(parent, "OP-1");
         return plan.piece(parent, "OP-2");
       }},
      {"a second unit's operation without placement",
       [&](ScoredPlan& plan) -> Scored {
         const auto order = finishedOrder(plan);
         const auto parent = plan.operation("OP", plan.unit(order));
         plan.operation("OP-B", plan.unit(order));
         return plan.piece(parent, "OP-1");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScoredPlan plan;
    const Scored op = c.scene(plan);
    plan.place(op, plan.resource("M1"), onDay(1, 8), onDay(1, 9));
    for (const char* kind : {"productionCycle", "residenceTime"}) {
      SCOPED_TRACE(kind);
      EXPECT_EQ(0.0, planScoreNamed(kind, "{}")->getScoreWithoutWeight(op.get(), &plan.context));
    }
  }

  ScoredPlan plan;
  const auto unplaced = plan.operation("OP");
  const auto utilisationScore = planScoreNamed("personalOrDeviceUtilizationRate", "{}");
  EXPECT_EQ(0.0, utilisationScore->getScoreWithoutWeight(unplaced.get(), nullptr)) << "an unplaced operation";
}

// The span of a work order of several units: the first unit by its split
// pieces, the others by their operations' own placements.
TEST(PlanScores, CycleSpansEveryPlanUnitOfTheOrder) {
  ScoredPlan plan;
  const auto machine = plan.resource("M1");
  const auto order = plan.order("WO", ScoredProductType::FinishedProduct, cycleData(2, 5, 1));
  const auto parent = plan.operation("OP", plan.unit(order));
  const auto piece = plan.piece(parent, "OP-1");
  plan.place(piece, machine, onDay(2, 0), onDay(2, 1));
  plan.place(parent, machine, onDay(1, 0), onDay(1, 1), {}, false);  // the first unit's own placement is not read
  const auto early = plan.operation("EARLY", plan.unit(order));
  plan.place(early, machine, onDay(1, 12), onDay(1, 13));
  const auto late = plan.operation("LATE", plan.unit(order));
  plan.place(late, machine, onDay(5, 0), onDay(6, 0));
  // from 12:00 on day 1 to day 6: 4.5 days
  EXPECT_DOUBLE_EQ((1 - 0.5 / 3) * 8,
                   planScoreNamed("productionCycle", "{}")->getScoreWithoutWeight(piece.get(), nullptr));
}

// A step a score divides by may not be zero: the score would be infinite or
// not a number for every operation.
TEST(PlanScores, ZeroStepWidthsAreRefusedByKey) {
  struct Case {
    const char* kind;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"personalOrDeviceUtilizationRate", "lowerThanPercent"},
      {"personalOrDeviceUtilizationRate", "betterThanPercent"},
      {"productionCycle", "superStandardDays"},
      {"productionCycle", "superStandardGainScore"},
      {"residenceTime", "beyondMultiple"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { planScoreNamed(c.kind, std::string("{\"") + c.key + "\": 0}"); });
    ASSERT_TRUE(thrown.thrown);
    EXPECT_NE(std::string::npos, thrown.what.find(std::string(c.key) + " must not be 0")) << thrown.what;
    EXPECT_NO_THROW(planScoreNamed(c.kind, std::string("{\"") + c.key + "\": -0.5}"));
  }
}

}  // namespace
