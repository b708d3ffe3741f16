// The composite score the local search compares plans by, and the weighted
// base every scoring kind of the library derives from: how children add up,
// what an unplaced operation scores, how the day weights pick a factor,
// which predecessor counts, and the settings' errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScoredPlan.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunction.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForPersonalOrDeviceUtilizationRate.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForProductionCycle.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForResidenceTime.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSpecBoundaries.h"
#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace {

using evaluationtest::ScoredPlan;
using testsupport::onDay;
using namespace testsupport::timenames;

const double kLowestDouble = std::numeric_limits<double>::lowest();
const double kLowestInt32 = std::numeric_limits<std::int32_t>::min();

// A child that answers one score whatever it is asked.
struct ConstantChildScore : aps::IEvaluationFunction {
  explicit ConstantChildScore(double value) : value(value) {}
  double getScore(const aps::Operation*, const aps::ApsContext*) const override { return value; }
  double value;
};

// A weighted kind whose own score is 1, so its score is its weight.
struct UnitWeightedScore : algorithm::EvaluationFunctionWithWeight {
  double getScoreWithoutWeight(const aps::Operation*, const aps::ApsContext*) const override { return 1.0; }
};

// The order of the values is the order of the children, and it matters: the running sum is cut to
// a whole number after each one.
algorithm::EvaluationFunction compositeOf(const std::vector<double>& children) {
  algorithm::EvaluationFunction composite;
  for (double child : children) composite.evaluationFunctions.push_back(boost::make_shared<ConstantChildScore>(child));
  return composite;
}

TEST(EvaluationFunctionComposite, ChildrenAddUpAsAWholeNumberAfterEachChild) {
  struct Case {
    std::vector<double> children;
    double expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The cut goes toward zero. A sum outside the 32-bit range, NaN and infinity all end at the
  // lowest number, even when the overflow is upward: 2147483647.9 is cut to 2147483647 and still
  // fits, while 2147483648 does not and turns into the lowest.
  const std::vector<Case> cases = {
      {{}, 0.0},
      {{1.7, -2.6}, -1.0},  // 1.7 keeps 1, then 1 - 2.6 keeps -1
      {{-2.6, 1.7}, 0.0},   // -2, then -0.3 keeps 0
      {{-0.9}, 0.0},        // a fraction of a point moves nothing
      {{0.6, 0.6}, 0.0},    // nor do two of them
      {{2147483647.9}, 2147483647.0},
      {{2147483648.0}, kLowestInt32},
      {{-2147483648.9}, kLowestInt32},
      {{-2147483649.0}, kLowestInt32},
      {{nan}, kLowestInt32},
      {{3.0, nan, 5.0}, kLowestInt32 + 5.0},  // the running sum goes on from the lowest
      {{kLowestDouble}, kLowestInt32},
      {{std::numeric_limits<double>::infinity()}, kLowestInt32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.children));
    EXPECT_EQ(c.expected, compositeOf(c.children).getScore(nullptr, nullptr));
  }
}

// Every weighted kind scores an unplaced operation the lowest finite double
// without weighing it; the composite holding any of them the lowest 32-bit
// number.
TEST(EvaluationFunctionComposite, UnplacedOperationsScoreLowestInEveryKind) {
  ScoredPlan plan;
  // The operation gets a unit and an order but is not given a machine or times, so what is tested
  // is the missing placement and not a missing order.
  const auto unplaced =
      plan.operation("unplaced", plan.unit(plan.order("WO", aps::Product::TypeEnum::FinishedProduct)));
  for (const char* kind : {"productionCycle", "personalOrDeviceUtilizationRate", "residenceTime", "specBoundaries"}) {
    SCOPED_TRACE(kind);
    // A weight of 0 would turn a weighed score into zero, so getting the lowest double back shows
    // that the weight was not applied.
    const std::string settings = std::string(kind) == "specBoundaries" ? "{}" : R"({"weight": 0})";
    const auto weighted = aps::RegistersManager::createObj<boost::shared_ptr<aps::IEvaluationFunction>>(
        aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY, "{\"" + std::string(kind) + "\": " + settings + "}");
    ASSERT_TRUE(weighted);
    EXPECT_EQ(kLowestDouble, weighted->getScore(unplaced.get(), &plan.context));

    // The child worth 12 comes first and cannot soften the outcome: 12 plus the lowest double lies
    // far below the 32-bit range, so the sum falls to the lowest number.
    algorithm::EvaluationFunction composite = compositeOf({12.0});
    composite.evaluationFunctions.push_back(weighted);
    EXPECT_EQ(kLowestInt32, composite.getScore(unplaced.get(), &plan.context));
  }
  EXPECT_EQ(algorithm::EvaluationFunctionWithWeight::MIN_SCORE, kLowestDouble);
  EXPECT_EQ(-1036800.0, algorithm::EvaluationFunctionWithWeight::MIN_SCORE_NOT_ASSIGNED);
}

// The mean the search compares plans by: over the split pieces of the
// context's operations, through the interface.
TEST(EvaluationFunctionComposite, MeanOverTheContextsSplitPieces) {
  ScoredPlan plan;
  const auto machine = plan.resource("M1");
  const auto parent = plan.operation("OP", plan.unit(plan.order("WO", aps::Product::TypeEnum::FinishedProduct)));
  plan.place(plan.piece(parent, "OP-1"), machine, onDay(1, 8), onDay(1, 9));
  plan.place(plan.piece(parent, "OP-2"), machine, onDay(1, 9), onDay(1, 10));
  // Each piece scores -1, as 1.7 is cut to 1 and 1 - 2.6 to -1, so the mean over the two pieces is
  // -1 as well.
  const algorithm::EvaluationFunction composite = compositeOf({1.7, -2.6});
  const aps::IEvaluationFunction& asInterface = composite;
  EXPECT_EQ(-1.0, asInterface.getScoreMean(plan.context.getOriginalSubOperations(), &plan.context));
  // With no operations there is no mean and the answer is NaN. It compares unequal even to itself,
  // so it has to be looked for with isnan.
  EXPECT_TRUE(std::isnan(asInterface.getScoreMean({}, &plan.context)));
}

TEST(EvaluationFunctionComposite, SettingsNameRegisteredKinds) {
  algorithm::EvaluationFunction composite;
  // The binder is made here and called directly, without decodeInto, so that its class register
  // can be looked at once the list is read.
  objweave::JsonDecodeBinder decoder;
  // The second key is in capitals to show that a kind is found whatever the case of its name.
  Json::Value settings = testsupport::parseJson(
      R"({"evaluationFunctions": [{"residenceTime": {"initScore": 3}}, {"SPECBOUNDARIES": {"tags": ["t"]}}]})");
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(settings, &composite, &decoder);
  ASSERT_EQ(2u, composite.evaluationFunctions.size());
  EXPECT_NE(nullptr,
            dynamic_cast<algorithm::EvaluationFunctionForResidenceTime*>(composite.evaluationFunctions[0].get()));
  EXPECT_NE(nullptr,
            dynamic_cast<algorithm::EvaluationFunctionForSpecBoundaries*>(composite.evaluationFunctions[1].get()));
  EXPECT_EQ(nullptr, decoder.getClassRegister()) << "the decoder's register comes back after the list";

  struct Case {
    const char* json;
    const char* error;
  };
  // A missing, a null and a non-list value end in the same message. A kind that is not registered
  // is named in the error, and a bad value inside a child is reported with its place in the list,
  // here 0.
  const std::vector<Case> refused = {
      {R"({})", "evaluationFunctions.evaluationFunctions should be a object array"},
      {R"({"evaluationFunctions": null})", "evaluationFunctions.evaluationFunctions should be a object array"},
      {R"({"evaluationFunctions": {"specBoundaries": {}}})",
       "evaluationFunctions.evaluationFunctions should be a object array"},
      {R"({"evaluationFunctions": [{"evaluationFunctionForInventoryLimit": {}}]})",
       "evaluationFunctions evaluationFunctionForInventoryLimit miss register"},
      {R"({"evaluationFunctions": [{"residenceTime": {"weight": "heavy"}}]})",
       "evaluationFunctions.0.weight cant not parse [heavy] as double"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.json);
    algorithm::EvaluationFunction fresh;
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(c.json), fresh); });
    EXPECT_EQ(c.error, thrown.what);
  }
}

// Weight 2 with factors 1.5 up to day 3 and 1.2 up to day 10 of a window
// that begins on 1 March; the entries are given out of order.
TEST(EvaluationFunctionWithWeight, DayWeightsPickTheFirstEntryThatReachesTheDay) {
  struct Case {
    const char* dayWeights;
    ptime begin;
    double expected;
  };
  // An entry reaches a day if its days value is not smaller. Day 0 is reached by both, and the
  // expected 3.0 is 2 times 1.5, so the entry with fewer days must win although it is listed
  // second.
  const char* const marchWeights = R"([{"days": 10, "timesWeight": 1.2}, {"days": 3, "timesWeight": 1.5}])";
  // Days are counted by date from 1 March, not in spans of 24 hours. 4 March is day 3 and still
  // gets 1.5 at 23:00; 5 March is day 4 and gets 1.2, as do the days up to day 10 on 11 March. Day
  // 11, and 28 February as day -1, are left with the plain weight 2.
  const std::vector<Case> cases = {
      {marchWeights, ptime(date(2021, 3, 1), hours(0)), 3.0},
      {marchWeights, ptime(date(2021, 3, 4), hours(23)), 3.0},
      {marchWeights, ptime(date(2021, 3, 5), hours(0)), 2.4},
      {marchWeights, ptime(date(2021, 3, 11), hours(23)), 2.4},
      {marchWeights, ptime(date(2021, 3, 12), hours(0)), 2.0},
      {marchWeights, ptime(date(2021, 4, 30), hours(8)), 2.0},
      {marchWeights, ptime(date(2021, 2, 28), hours(23)), 2.0},
      {"null", ptime(date(2021, 3, 1), hours(8)), 2.0},
      {"[]", ptime(date(2021, 3, 1), hours(8)), 2.0},
      // equal days: the entry given first
      {R"([{"days": 0, "timesWeight": 5}, {"days": 0, "timesWeight": 7}])", ptime(date(2021, 3, 1), hours(8)), 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dayWeights) + " at " + boost::posix_time::to_simple_string(c.begin));
    ScoredPlan plan;
    // The window begins at 06:00, later than the case that begins at midnight on the same date.
    // That case still counts as day 0, so the clock time of the window must not matter.
    plan.context.schedulingParameter->beginTime = ptime(date(2021, 3, 1), hours(6));
    const auto op = plan.operation("OP");
    // The operation's begin decides its day: the one placed at 23:00 on 4 March ends on 5 March
    // and still gets the factor of day 3.
    plan.place(op, plan.resource("M1"), c.begin, c.begin + hours(1), {}, false);
    UnitWeightedScore function;
    testsupport::decodeInto(
        testsupport::parseJson(std::string(R"({"weight": 2, "timesWeightForDayInterval": )") + c.dayWeights + "}"),
        function);
    EXPECT_EQ(c.expected, function.getScore(op.get(), &plan.context));
  }

  ScoredPlan noWindow;
  // A default ptime is not a date, so no day number can be counted from it and the entry of 1.5
  // must not apply.
  noWindow.context.schedulingParameter->beginTime = ptime();
  const auto op = noWindow.operation("OP");
  noWindow.place(op, noWindow.resource("M1"), onDay(1, 8), onDay(1, 9), {}, false);
  UnitWeightedScore function;
  testsupport::decodeInto(
      testsupport::parseJson(R"({"weight": 2, "timesWeightForDayInterval": [{"days": 3, "timesWeight": 1.5}]})"),
      function);
  EXPECT_EQ(2.0, function.getScore(op.get(), &noWindow.context)) << "a window without a begin date weighs plainly";
}

TEST(EvaluationFunctionWithWeight, DayEntriesNeedBothKeys) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The number in brackets is the position of the faulty entry. In the second case entry 0 is
  // complete, so the error must point to entry 1. Keys beyond the two are refused as well.
  const std::vector<Case> cases = {
      {R"({"timesWeightForDayInterval": [{"timesWeight": 1.5}]})", "timesWeightForDayInterval.[0].days not found"},
      {R"({"timesWeightForDayInterval": [{"days": 3, "timesWeight": 1}, {"days": 4}]})",
       "timesWeightForDayInterval.[1].timesWeight not found"},
      {R"({"timesWeightForDayInterval": [{"days": 3, "timesWeight": 1, "hours": 4}]})",
       "timesWeightForDayInterval.[0] unknown json key:[hours]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    UnitWeightedScore function;
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(c.json), function); });
    ASSERT_TRUE(thrown.thrown);
    EXPECT_EQ(c.error, thrown.what);
  }
}

// An optimiser with nothing of its own: its base's predecessor lookup.
class PlainOptimizer : public algorithm::OptimizerBase {
 public:
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override {
    return boost::make_shared<UnitWeightedScore>();
  }
};

// The predecessor that ends last; on equal ends the one listed first. The
// scoring base and the optimiser base answer alike.
TEST(EvaluationFunctionWithWeight, PreviousOperationIsThePredecessorEndingLast) {
  ScoredPlan plan;
  const auto machine = plan.resource("M1");
  const auto early = plan.operation("early");
  const auto late = plan.operation("late");
  const auto alsoLate = plan.operation("alsoLate");
  const auto unplaced = plan.operation("unplaced");
  // The ends are 10:00, 12:00 and 12:00. alsoLate begins an hour after late but ends with it, so a
  // lookup that broke the tie by the later begin would give the wrong answer where late is listed
  // first.
  plan.place(early, machine, onDay(1, 8), onDay(1, 10), {}, false);
  plan.place(late, machine, onDay(1, 8), onDay(1, 12), {}, false);
  plan.place(alsoLate, machine, onDay(1, 9), onDay(1, 12), {}, false);
  const auto op = plan.operation("op");
  const UnitWeightedScore function;
  const PlainOptimizer optimizer;

  typedef std::vector<aps::Operation*> Prevs;
  struct Case {
    const char* scene;
    boost::shared_ptr<Prevs> prevs;
    const aps::Operation* answer;
  };
  // The two tie scenes list late and alsoLate in opposite order and the answer changes with it, so
  // a later equal end must not replace the one already found. The second of them also begins with
  // a null entry, which is skipped.
  const Case cases[] = {
      {"no predecessors", nullptr, nullptr},
      {"an empty list", boost::make_shared<Prevs>(), nullptr},
      {"the later end", boost::make_shared<Prevs>(Prevs{early.get(), late.get(), alsoLate.get()}), late.get()},
      {"the first of equal ends", boost::make_shared<Prevs>(Prevs{nullptr, early.get(), alsoLate.get(), late.get()}),
       alsoLate.get()},
      // A predecessor left unplaced (say, before frozen work) ends nowhere:
      // it is passed over instead of ending the scoring thread.
      {"unplaced ones passed over", boost::make_shared<Prevs>(Prevs{unplaced.get(), early.get(), unplaced.get()}),
       early.get()},
      {"only an unplaced one", boost::make_shared<Prevs>(Prevs{unplaced.get()}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // One operation serves all scenes, each setting its own list over the last. It has no
    // placement itself, and the lookup needs none.
    op->setPrev4Routings(c.prevs);
    EXPECT_EQ(c.answer, function.getPrevOperation(op.get()));
    EXPECT_EQ(c.answer, optimizer.getPrevOperation(op.get()));
  }
}

}  // namespace
