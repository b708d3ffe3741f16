// The weighted score base: how the weight is configured and applied, and what
// an unplaced operation scores.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include "fakes/LinkedOperation.h"
#include "kernel/strategy/IEvaluationFunctionWithWeight.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace {

using fakes::LinkedOperation;

// Scores operations through small concrete kinds of the weighted base and compares the results
// exactly. The stubs supply only a raw score or a weight, so the multiplication, the answer for an
// unplaced operation and the mean all come from the base. Each test first decodes a weight from
// JSON or keeps the default, then sets the raw score and gives the operation a placement, and only
// then asks for a score. The call counter is mutable because the scoring method is const.
struct FixedScore : aps::IEvaluationFunctionWithWeight {
  double score = 0;
  mutable int asked = 0;
  double getScoreWithoutWeight(const aps::Operation*, const aps::ApsContext*) const override {
    ++asked;
    return score;
  }
};

// A kind whose weight depends on the operation.
struct OwnWeight : FixedScore {
  double getWeight(const aps::Operation* op, const aps::ApsContext*) const override {
    return op->getId() == "heavy" ? 10.0 : 0.5;
  }
};

// The base only asks whether a placement exists; it never looks inside it.
boost::shared_ptr<aps::OperationSchedule> somePlacement() {
  // The pointer aliases an empty owner, so it is non-null but owns nothing and never runs a
  // deleter. The marker is static so that the address stays valid after the return. Dereferencing
  // the result would be undefined, because no OperationSchedule lives there.
  static char marker;
  return boost::shared_ptr<aps::OperationSchedule>(boost::shared_ptr<void>(),
                                                   reinterpret_cast<aps::OperationSchedule*>(&marker));
}

TEST(EvaluationFunctionWithWeight, WeightTimesScoreAndLowestWhenUnplaced) {
  struct Case {
    double weight;
    double score;
    bool placed;
    double expected;
  };
  const double lowest = std::numeric_limits<double>::lowest();
  // The unplaced rows use weights 1, 0 and -2 and all expect lowest itself. Had the weight been
  // applied to it, 0 would give zero and -2 would overflow to plus infinity.
  const std::vector<Case> cases = {
      {1.0, 3.0, true, 3.0},     {2.5, 4.0, true, 10.0},   {0.0, 7.0, true, 0.0},
      {-1.0, 2.0, true, -2.0},   {1.0, 3.0, false, lowest}, {0.0, 3.0, false, lowest},
      {-2.0, 3.0, false, lowest},
  };
  auto op = LinkedOperation::make("op");
  for (const Case& c : cases) {
    FixedScore function;
    // std::to_string writes six decimals, so 2.5 becomes "2.500000" and reads back exactly; a
    // weight with more decimals would be rounded and break the exact comparison below.
    testsupport::decodeInto(testsupport::parseJson("{\"weight\": " + std::to_string(c.weight) + "}"), function);
    function.score = c.score;
    op->schedule = c.placed ? somePlacement() : boost::shared_ptr<aps::OperationSchedule>();
    EXPECT_EQ(c.expected, function.getScore(op.get(), nullptr)) << c.weight << " x " << c.score;
    EXPECT_EQ(c.placed ? 1 : 0, function.asked) << "the kind is asked only for a placed operation";
  }
}

TEST(EvaluationFunctionWithWeight, KindsMayWeighByOperation) {
  OwnWeight function;
  // The configured 3 must not show in the results: it would give 6 for both operations, while the
  // override gives 10 x 2 = 20 and 0.5 x 2 = 1.
  testsupport::decodeInto(testsupport::parseJson(R"({"weight": 3})"), function);
  function.score = 2.0;
  auto heavy = LinkedOperation::make("heavy");
  auto light = LinkedOperation::make("light");
  heavy->schedule = somePlacement();
  light->schedule = somePlacement();
  EXPECT_EQ(20.0, function.getScore(heavy.get(), nullptr));
  EXPECT_EQ(1.0, function.getScore(light.get(), nullptr));
}

TEST(EvaluationFunctionWithWeight, WeightBinding) {
  FixedScore defaults;
  testsupport::decodeInto(testsupport::parseJson("{}"), defaults);
  defaults.score = 5.0;
  auto op = LinkedOperation::make("op");
  op->schedule = somePlacement();
  // With no weight in the JSON the score passes through unchanged, which means a default of 1; the
  // encoded form must show that default too.
  EXPECT_EQ(5.0, defaults.getScore(op.get(), nullptr));
  EXPECT_EQ(1.0, testsupport::encodeOf(defaults)["weight"].asDouble());

  FixedScore wrong;
  const testsupport::Thrown thrown =
      testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(R"({"weight": [1]})"), wrong); });
  EXPECT_TRUE(thrown.thrown);
  EXPECT_EQ(0u, thrown.what.rfind("weight", 0)) << thrown.what;
}

// The mean is every operation's own score (its weight included) over the
// length of the list; nothing to average is not a number, not zero.
TEST(EvaluationFunctionWithWeight, ScoreMeanOverAList) {
  OwnWeight function;
  function.score = 2.0;
  auto heavy = LinkedOperation::make("heavy");
  auto light = LinkedOperation::make("light");
  heavy->schedule = somePlacement();
  light->schedule = somePlacement();
  const aps::IEvaluationFunction& asInterface = function;
  // The scores are 20 and 1, so the mean is 21 / 2 = 10.5.
  EXPECT_EQ(10.5, asInterface.getScoreMean({heavy, light}, nullptr));
  EXPECT_EQ(20.0, asInterface.getScoreMean({heavy}, nullptr));
  EXPECT_TRUE(std::isnan(asInterface.getScoreMean({}, nullptr)));
  light->schedule.reset();
  // The 20 from the heavy operation is lost in rounding beside lowest, so exact equality with half
  // of lowest holds.
  EXPECT_EQ(std::numeric_limits<double>::lowest() / 2, asInterface.getScoreMean({heavy, light}, nullptr))
      << "an unplaced operation drags the mean to the lowest values";
}

}  // namespace
