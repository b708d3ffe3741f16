// The local search scores its candidates on many threads at once over one
// plan; scores keep no state, so every thread sees the scores of a single
// thread. Run under the thread sanitizer, this also proves that scoring
// only reads.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScoredPlan.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunction.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"

namespace {

using evaluationtest::ScoredOperation;
using evaluationtest::ScoredPlan;
using testsupport::onDay;
using namespace testsupport::timenames;

// Six work orders, semi-finished and finished in turn, each of one
// operation split into two pieces; the pieces of each finished order follow
// the previous semi-finished order's last piece. Pieces alternate between
// two machines of one group. After them come painted operations without
// order whose colour changes every second one. Answers what is scored: the
// split pieces, then the painted operations.
std::list<boost::shared_ptr<aps::Operation>> buildConcurrentScene(ScoredPlan& plan) {
  const std::vector<boost::shared_ptr<aps::Resource>> machines = {plan.resource("M1", "G"), plan.resource("M2", "G")};
  boost::shared_ptr<aps::Operation> lastSemi;
  for (int i = 0; i < 6; ++i) {
    const bool finished = i % 2 == 1;
    auto extra = boost::make_shared<aps::ProductExtra>();
    extra->miniProductionCycle = 0.1;
    extra->standardProductionCycle = 0.3;
    extra->creditRatingCoeffi = 1 + i;
    extra->baseResidenceTime = hours(1);
    const std::string id = "OP" + std::to_string(i);
    const auto parent = plan.operation(id, plan.unit(plan.order("WO" + std::to_string(i),
                                                                finished ? aps::Product::TypeEnum::FinishedProduct
                                                                         : aps::Product::TypeEnum::SemiFinishedProduct,
                                                                extra)));
    for (int p = 0; p < 2; ++p) {
      const auto piece = plan.piece(parent, id + "-" + std::to_string(p));
      const ptime begin = onDay(1, 1) + hours(2 * i + p);
      plan.place(piece, machines[(i + p) % 2], begin, begin + minutes(40 + 3 * i), {}, true, hours(8));
      piece->addTag("paint");
      if (finished && lastSemi) piece->setPrev4Routing(lastSemi.get());
      if (!finished && p == 1) lastSemi = piece;
    }
  }
  std::list<boost::shared_ptr<aps::Operation>> scored = plan.context.getOriginalSubOperations();
  for (int i = 0; i < 6; ++i) {
    const auto painted = plan.operation("PAINT" + std::to_string(i));
    painted->specs.push_back(plan.spec("colour", i % 4 < 2 ? "red" : "blue"));
    painted->addTag("paint");
    const ptime begin = onDay(2, 1) + hours(i / 2);
    plan.place(painted, machines[i % 2], begin, begin + minutes(45), {}, true, hours(8));
    scored.push_back(painted);
  }
  return scored;
}

TEST(ConcurrentScoring, EightThreadsScoringOnePlanGiveTheSingleThreadScores) {
  ScoredPlan plan;
  const std::list<boost::shared_ptr<aps::Operation>> scored = buildConcurrentScene(plan);
  algorithm::EvaluationFunction composite;
  testsupport::decodeInto(testsupport::parseJson(R"({"evaluationFunctions": [
      {"productionCycle": {"timesWeightForDayInterval": [{"days": 1, "timesWeight": 3}]}},
      {"personalOrDeviceUtilizationRate": {"resourceGroupId": "G", "destinationUtilizationRate": 50}},
      {"residenceTime": {"weight": 7}},
      {"specBoundaries": {"tags": ["paint"], "specsMustContinue": [{"name": "colour"}]}}]})"),
                          composite);
  ASSERT_EQ(18u, scored.size());

  const auto scoreAll = [&] {
    std::vector<double> scores;
    for (const auto& op : scored) scores.push_back(composite.getScore(op.get(), &plan.context));
    scores.push_back(composite.getScoreMean(scored, &plan.context));
    return scores;
  };
  const std::vector<double> single = scoreAll();
  ASSERT_FALSE(std::isnan(single.back()));

  constexpr int kThreads = 8;
  std::promise<void> start;
  const std::shared_future<void> started = start.get_future().share();
  std::vector<std::future<std::vector<double>>> results;
  for (int t = 0; t < kThreads; ++t) {
    results.push_back(std::async(std::launch::async, [&, started] {
      started.wait();
      std::vector<double> last;
      for (int round = 0; round < 20; ++round) last = scoreAll();
      return last;
    }));
  }
  start.set_value();
  for (auto& result : results) EXPECT_EQ(single, result.get());
}

}  // namespace
