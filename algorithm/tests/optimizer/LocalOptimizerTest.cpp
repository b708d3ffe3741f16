// The local search: its settings, which operations it draws and how, when it
// ends, and that one plan with one configuration always gives one result.
#include <gtest/gtest.h>

#include <cmath>

#include <boost/pointer_cast.hpp>

#include "algorithm/localOptimizer/LocalOptimizer.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunction.h"
#include "algorithm/module/PlanErasure.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "libkestrel/utility/Roulette.h"
#include "libkestrel/utility/ThreadPool.h"
#include "optimizer/OptimizerPlant.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::LocalOptimizer;

// Counts how often it is initialised.
class CountingOptimizer : public WalkingOptimizer {
 public:
  // The base's init() still runs, so the optimiser behaves as the walking one apart from the
  // count.
  void init(const aps::ApsContext* context) override {
    WalkingOptimizer::init(context);
    ++inits;
  }
  int inits = 0;
};

// Where a test's configuration finds the walking optimiser.
objweave::ClassRegister& walkingRegister() {
  static objweave::ClassRegister classes;
  if (classes.getTable().empty()) {
    classes.regClass<WalkingOptimizer>("walkingOptimizer");
    classes.regClass<CountingOptimizer>("countingOptimizer");
  }
  return classes;
}

class LocalSearch : public OptimizerPlant {
 protected:
  // A search bound from `settings` (its "evaluationFunctions" added when
  // absent) scoring with an HoursLateScore of `weights`.
  static boost::shared_ptr<LocalOptimizer> search(std::string settings, const std::map<std::string, double>& weights) {
    Json::Value json = testsupport::parseJson(settings);
    // The key is required: without it the binding fails with "should be a object array", which the
    // settings test checks. Tests that don't care about it may leave it out here.
    if (!json.isMember("evaluationFunctions")) json["evaluationFunctions"] = Json::Value(Json::arrayValue);
    const auto made = boost::make_shared<LocalOptimizer>();
    testsupport::decodeInto(json, *made, false, &walkingRegister());
    // The score is added after the binding because its class is not in the register and so cannot
    // be named in the settings. An operation without a weight scores 0; one with a weight scores
    // minus the weight times its hours after 08:00.
    const auto score = boost::make_shared<HoursLateScore>();
    score->weights = weights;
    boost::dynamic_pointer_cast<algorithm::EvaluationFunction>(made->getEvaluationFunction())
        ->evaluationFunctions.push_back(score);
    return made;
  }

  // The INFO lines of one search over the context; the solver's progress
  // output is swallowed.
  static std::vector<std::string> run(const LocalOptimizer& optimizer, aps::ApsContext& context) {
    testsupport::LogCapture log;
    testing::internal::CaptureStdout();
    optimizer.optimize(&context);
    testing::internal::GetCapturedStdout();
    return infos(log);
  }

  // rfind with position 0 can match at the start of the line and nowhere else, so a prefix inside
  // a line does not count. The kept lines stay in log order.
  static std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
      if (line.rfind(prefix, 0) == 0) kept.push_back(line);
    }
    return kept;
  }

  // Scores are cut to whole numbers, and each entry, the last one too, ends with a space, as do
  // the expected texts.
  static std::string ids(const LocalOptimizer::ScoredOperations& scored) {
    std::string text;
    for (const auto& entry : scored) text += entry.first->getId() + "=" + std::to_string(int(entry.second)) + " ";
    return text;
  }
};

TEST_F(LocalSearch, SettingsStartFromDefaultsAndNameOptimisersOnlyWhileBound) {
  const auto defaults = search("{}", {});
  EXPECT_EQ(10u, defaults->getStopCount());
  EXPECT_EQ(10u, defaults->getRouletteSize());
  EXPECT_TRUE(defaults->getOptimizers().empty());
  EXPECT_TRUE(defaults->getPairs().empty());

  // The optimiser is registered as "walkingOptimizer" but written here with a capital W, and has
  // to be found all the same. Each inner list of pairs becomes a set, so the second "C" disappears
  // and the ids are sorted. A roulette size of 0 is kept as given and not replaced by the default.
  const auto bound = search(R"({"optimizers": [{"WalkingOptimizer": {"maxSearchCount": 2}}],
      "stopCountWithoutBatterSolutions": 3, "maxCountForRoulette": 0,
      "optimizeOperationsInPairs": [["C", "A", "C"], ["B"]]})",
                            {});
  ASSERT_EQ(1u, bound->getOptimizers().size());
  EXPECT_EQ(2u, bound->getOptimizers().front()->getMaxSearchCount());
  EXPECT_EQ(3u, bound->getStopCount());
  EXPECT_EQ(0u, bound->getRouletteSize());
  EXPECT_EQ((std::vector<std::set<std::string>>{{"A", "C"}, {"B"}}), bound->getPairs());

  objweave::ClassRegister& chain = walkingRegister();
  // Taken before the failing bindings. The optimiser names are in the binder's register just while
  // a binding runs, and must be gone again even when it ends by an exception, as all six below do.
  const std::size_t known = chain.getTable().size();
  const struct {
    const char* settings;
    const char* error;
  } rows[] = {
      {R"({})", "should be a object array"},
      {R"({"evaluationFunctions": [], "optimizers": [{"walkingOptimizer": {}}, {"noSuchOptimizer": {}}]})",
       "noSuchOptimizer miss register"},
      {R"({"evaluationFunctions": [], "optimizers": [{"walkingOptimizer": {"validators": [{"noSuchValidator": {}}]}}]})",
       "noSuchValidator miss register"},
  };
  for (const auto& row : rows) {
    // Each error has to appear on both ways of binding, directly into the object and as a
    // configuration, with a fresh LocalOptimizer each time.
    for (const bool asConfiguration : {false, true}) {
      LocalOptimizer optimizer;
      testing::internal::CaptureStdout();
      const testsupport::Thrown thrown = testsupport::thrownBy([&] {
        const Json::Value settings = testsupport::parseJson(row.settings);
        if (asConfiguration) {
          testsupport::decodeAsConfiguration(settings, optimizer, &chain);
        } else {
          testsupport::decodeInto(settings, optimizer, false, &chain);
        }
      });
      testing::internal::GetCapturedStdout();
      EXPECT_NE(std::string::npos, thrown.what.find(row.error)) << thrown.what;
    }
  }
  EXPECT_EQ(known, chain.getTable().size()) << "the optimiser names leave the binder's register again";
}

TEST_F(LocalSearch, CandidatesAreTheLowestScoreGroupsOfWhatCanBeMoved) {
  aps::ApsContext context;
  planAll(context);
  // A_0 begins at 08:00 and always scores 0; B_0 scores -4, C_0 and D_0 -6.
  const std::map<std::string, double> weights = {{"A_0", 1}, {"B_0", 4}, {"C_0", 3}, {"D_0", 2}};
  // At one hour each from 08:00 the scores are 0 x 1, -1 x 4, -2 x 3 and -3 x 2, so C_0 and D_0
  // tie at -6 and form one group.
  const std::vector<aps::Operation*> candidates = context.getSubOperations();
  // Groups of equal score are added whole, lowest first, until the count is greater than the
  // limit. With limit 1 the group of two already passes it; with limit 2 it does not, so B_0
  // follows. A_0 stays out even under the default limit of 10, because a score of 0 leaves nothing
  // to improve.
  const struct {
    const char* scene;
    const char* settings;
    LocalOptimizer::TriedIds tried;
    const char* expected;
  } rows[] = {
      {"maxCountForRoulette 0 keeps the lowest group", R"({"maxCountForRoulette": 0})", {}, "C_0=-6 D_0=-6 "},
      {"a group whole, then stop once past the limit", R"({"maxCountForRoulette": 1})", {}, "C_0=-6 D_0=-6 "},
      {"the next group when the limit is not passed", R"({"maxCountForRoulette": 2})", {}, "C_0=-6 D_0=-6 B_0=-4 "},
      {"tried operations are left out", R"({})", {"C_0"}, "D_0=-6 B_0=-4 "},
      {"an optimiser that may not move them", R"({"optimizers": [{"walkingOptimizer":
          {"validators": [{"adjustableDateValidator": {"adjustableDatesFile": "none.json"}}]}}]})",
       {}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scene);
    const auto optimizer = search(row.settings, weights);
    const testsupport::LogCapture quiet;  // a validator without its file says so
    // optimize() would do this itself, but the method is called directly here. A validator reads
    // its table in init(); for the row with the missing file the table stays empty, so no
    // operation is on a from-day and none is a candidate.
    for (const auto& mover : optimizer->getOptimizers()) mover->init(&context);
    EXPECT_EQ(row.expected, ids(optimizer->getKMinScoreOperations(candidates, &context, row.tried)));
  }
  const auto optimizer = search("{}", weights);
  // With the window starting at 10:00, B_0 at 09:00 drops out while C_0, which begins exactly at
  // 10:00, remains: the bound itself belongs to the window.
  context.schedulingParameter->beginTime = testsupport::onDay(1, 10);
  EXPECT_EQ("C_0=-6 D_0=-6 ", ids(optimizer->getKMinScoreOperations(candidates, &context, {})))
      << "none that begins before the window";
  algorithm::eraseFromResources({find(context, "C_0")});
  EXPECT_EQ("D_0=-6 ", ids(optimizer->getKMinScoreOperations(candidates, &context, {}))) << "none off the plan";
}

TEST_F(LocalSearch, TheDrawWeighsPenaltiesByTheirShareAndWorkWithoutGainLess) {
  aps::ApsContext context;
  planAll(context);
  const std::vector<aps::Operation*> candidates = context.getSubOperations();
  const auto optimizer = search("{}", {{"B_0", 4}, {"C_0", 3}});
  // The logged values show how earlier picks lower a score before the draw. Nine picks take C_0
  // from -6 to -7.8. Ten picks take B_0 from -4 to -18, below C_0, although its own score is the
  // better one. A count of 0 changes nothing.
  const struct {
    LocalOptimizer::PickCounts picks;
    const char* values;
  } rows[] = {
      {{}, "B_0:-4\nC_0:-6\n"},
      {{{"B_0", 0}, {"C_0", 9}}, "B_0:-4\nC_0:-7.8\n"},
      {{{"B_0", 10}}, "B_0:-18\nC_0:-6\n"},  // 3 x the lowest score of the draw
  };
  for (const auto& row : rows) {
    // A new roulette for each row keeps its draw independent of the rows before.
    libkestrel::Roulette roulette(0);
    testsupport::LogCapture log;
    EXPECT_NE(nullptr, optimizer->getMinScoreOperation(candidates, &context, row.picks, {}, roulette));
    EXPECT_EQ(std::vector<std::string>{"当前候选工序评分:" + std::string(row.values)}, infos(log));
  }
  // -4 and -6 weigh 0.6 and 0.4.
  libkestrel::Roulette roulette(0);
  int first = 0;
  for (int draw = 0; draw < 400; ++draw) {
    first += optimizer->getMinScoreOperation(candidates, &context, {}, {}, roulette)->getId() == "B_0";
  }
  // The penalties sum to 10, and 0.6 is 1 - 4/10, so the operation with the smaller penalty is
  // drawn more often. Over 400 draws the standard deviation is about 0.024, which makes the
  // tolerance of 0.06 roughly two and a half of them.
  EXPECT_NEAR(0.6, first / 400.0, 0.06);
  // +1 and -1 sum to 0: the weights are not numbers, and a draw still answers.
  EXPECT_NE(nullptr, search("{}", {{"B_0", -1}, {"C_0", 0.5}})->getMinScoreOperation(candidates, &context, {}, {}, roulette));
  // Without weights every score is 0, so there are no candidates and the answer is null; callers
  // must expect that.
  EXPECT_EQ(nullptr, search("{}", {})->getMinScoreOperation(candidates, &context, {}, {}, roulette))
      << "nothing scored: nothing drawn";
}

TEST_F(LocalSearch, GroupsBringTheSplitPartsOfEveryGroupHoldingTheParent) {
  aps::ApsContext context;
  planAll(context);
  // The map holds the parent operations, because the configured groups name parents such as "B"
  // while the search works on parts such as "B_0".
  std::map<std::string, aps::Operation*> idMap;
  for (const auto& operation : context.operations) idMap[operation->getId()] = operation.get();
  const auto names = [](const std::vector<aps::Operation*>& members) {
    std::string text;
    for (const aps::Operation* member : members) text += member->getId() + " ";
    return text;
  };
  // B_0 belongs to the first and the third set through its parent B, so it is returned once for
  // each of them and appears twice. "gone" is not in the map and is skipped without an error.
  const auto grouped = search(R"({"optimizeOperationsInPairs": [["D", "B", "gone"], ["A"], ["B", "C"]]})", {});
  EXPECT_EQ("B_0 D_0 B_0 C_0 ", names(grouped->getPairOperations(find(context, "B_0"), idMap)))
      << "each set in order, its ids ascending, unknown ids passed over";
  EXPECT_EQ("A_0 ", names(grouped->getPairOperations(find(context, "A_0"), idMap)));
  // The group is still found through C_0's parent C although C_0 itself has no placement any more;
  // its partner B_0 is what remains of it.
  algorithm::eraseFromResources({find(context, "C_0")});
  EXPECT_EQ("B_0 ", names(grouped->getPairOperations(find(context, "C_0"), idMap))) << "parts off the plan stay out";
}

TEST_F(LocalSearch, TheSearchEnds) {
  {
    SCOPED_TRACE("stopCountWithoutBatterSolutions 0: one iteration");
    aps::ApsContext context;
    planAll(context);
    // No optimiser is configured, so no turn can bring a gain. The limit is tested after a turn,
    // which is why 0 still gives one.
    const std::vector<std::string> lines =
        run(*search(R"({"stopCountWithoutBatterSolutions": 0})", {{"C_0", 1}, {"D_0", 1}}), context);
    EXPECT_EQ(1u, starting(lines, "第[").size());
  }
  {
    SCOPED_TRACE("every member without gain counts; tried ones are no candidates");
    aps::ApsContext context;
    planAll(context);
    // The first turn works on C_0 or D_0 without gain, the count becomes 1, and that operation is
    // tried from then on. The second turn takes the other, the count reaches 2 and the search
    // ends.
    const std::vector<std::string> lines =
        run(*search(R"({"stopCountWithoutBatterSolutions": 2})", {{"C_0", 1}, {"D_0", 1}}), context);
    EXPECT_EQ(2u, starting(lines, "第[").size());
    const std::vector<std::string> worked = starting(lines, "调整工序:");
    ASSERT_EQ(1u, worked.size());
    // The draw decides which of the two comes first, so both orders are right.
    EXPECT_TRUE(worked.front() == "调整工序:C_0:D_0:" || worked.front() == "调整工序:D_0:C_0:") << worked.front();
  }
  {
    SCOPED_TRACE("a mean of 0 gives a growth that is not a number: no gain");
    aps::ApsContext context;
    planAll(context);
    // B_0 scores +1 and C_0 -1, so the growth is divided by a mean of 0. Comparisons with a NaN
    // are false, so such a turn has to be counted as one without gain, or the search would not
    // reach its limit.
    const std::vector<std::string> lines =
        run(*search(R"({"stopCountWithoutBatterSolutions": 2})", {{"B_0", -1}, {"C_0", 0.5}}), context);
    EXPECT_EQ(2u, starting(lines, "第[").size());
  }
  {
    SCOPED_TRACE("nothing placed: nothing to draw");
    aps::ApsContext context;
    planAll(context);
    std::vector<aps::Operation*> parts = context.getSubOperations();
    // The parts still exist in the context but have no placement, so the first draw returns null
    // and no turn is logged. The summary of worked operations is still written, with no ids.
    algorithm::eraseFromResources(parts);
    const std::vector<std::string> lines = run(*search("{}", {{"C_0", 1}}), context);
    EXPECT_TRUE(starting(lines, "第[").empty());
    EXPECT_EQ(std::vector<std::string>{"调整工序:"}, starting(lines, "调整工序:"));
  }
  {
    SCOPED_TRACE("no sub-operations: the means are not numbers");
    aps::ApsContext context;
    const std::vector<std::string> lines = run(*search("{}", {{"C_0", 1}}), context);
    // An ASSERT, since the lines are read by index below. With no turns there are three: the
    // initial score, the worked operations and the summary. The means are 0 divided by 0.
    ASSERT_EQ(3u, lines.size());
    EXPECT_TRUE(lines[0].rfind("初始分数为:", 0) == 0 && lines[0].find("nan") != std::string::npos) << lines[0];
    EXPECT_EQ("调整工序:", lines[1]);
    EXPECT_TRUE(lines[2].find("最终评分:") != std::string::npos && lines[2].find("nan") != std::string::npos) << lines[2];
  }
}

TEST_F(LocalSearch, AcceptedMovesRaiseTheMeanUntilNothingIsLeftToImprove) {
  aps::ApsContext context;
  planAll(context);
  // D_0 begins three hours late at 11:00, so the mean over four operations is -3/4 = -0.75. The
  // first turn brings it to 10:00: -2/4 = -0.5, a growth of 0.25/0.75 = 33.3333 percent. At 08:00
  // the score is 0, which is 100 percent and leaves no candidate.
  const std::vector<std::string> lines =
      run(*search(R"({"optimizers": [{"walkingOptimizer": {"weights": {"D_0": 1}}}]})", {{"D_0", 1}}), context);
  EXPECT_EQ("D_0 08:00 A_0 09:00 B_0 10:00 C_0 11:00", onResource(context, "M1"));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  EXPECT_EQ("初始分数为:-0.75", lines.front());
  EXPECT_EQ("整体初始评分:-0.75 最终评分:0 增长率:100", lines.back());
  const std::vector<std::string> turns = starting(lines, "第[");
  ASSERT_FALSE(turns.empty());
  EXPECT_EQ("第[0]轮优化,整体初始评分:-0.75 最终评分:-0.5 增长率:33.3333", turns.front());
  // Every placement is the checkpoint of its operation, and priorities number the last sequence walked.
  for (const char* id : {"A_0", "B_0", "C_0", "D_0"}) {
    const aps::Operation& operation = *find(context, id);
    // An accepted move becomes the new checkpoint, so later moves are judged and undone from there
    // and not from the plan the search began with.
    EXPECT_EQ(operation.getSchedule()->beginTime(), operation.getOrignalSchedule()->beginTime()) << id;
  }
}

TEST_F(LocalSearch, EveryRunInitialisesItsOptimisersAndTheirValidators) {
  const auto optimizer = search(R"({"optimizers": [{"countingOptimizer": {}}], "stopCountWithoutBatterSolutions": 0})",
                                {{"D_0", 1}});
  // One search object serves both runs, each with a fresh context, so the count must equal the
  // number of runs. State an optimiser or validator took from an earlier context must not last
  // into the next run.
  for (int runs = 1; runs <= 2; ++runs) {
    aps::ApsContext context;
    planAll(context);
    run(*optimizer, context);
    EXPECT_EQ(runs, dynamic_cast<const CountingOptimizer&>(*optimizer->getOptimizers().front()).inits);
  }
}

TEST_F(LocalSearch, OnePlanAndOneConfigurationGiveOneResultOnAnyPoolAndInEveryRun) {
  const char* const settings = R"({"optimizers": [{"walkingOptimizer": {"maxSearchCount": 1,
      "weights": {"B_0": 1, "C_0": 2, "D_0": 1}}}], "stopCountWithoutBatterSolutions": 4})";
  const std::map<std::string, double> weights = {{"B_0", 2}, {"C_0", 1}, {"D_0", 3}};
  std::vector<std::string> first;
  std::string firstPlan;
  // Both pools are declared outside the loop, so they outlive the searches that hold a pointer to
  // them.
  libkestrel::ThreadPool one(1);
  libkestrel::ThreadPool eight(8);
  // One thread, eight threads, no pool, then one thread again. The cast is needed because a bare
  // nullptr has a type of its own, and the list would have no common element type.
  for (libkestrel::ThreadPool* pool : {&one, &eight, static_cast<libkestrel::ThreadPool*>(nullptr), &one}) {
    aps::ApsContext context;
    planAll(context);
    // Plan and search are made anew for each pool, because a search changes the plan it works on.
    const auto optimizer = search(settings, weights);
    optimizer->setScoringPool(pool);
    const std::vector<std::string> lines = run(*optimizer, context);
    // The first pass sets the reference for the other three. It must have more than two turns, or
    // equal logs would say little about the draws.
    if (first.empty()) {
      first = lines;
      firstPlan = onResource(context, "M1");
      ASSERT_GT(starting(lines, "第[").size(), 2u) << "a search of several turns";
      continue;
    }
    // The whole log is compared, so turns, scores and drawn operations must agree in order and
    // value, not merely the final plan.
    EXPECT_EQ(first, lines);
    EXPECT_EQ(firstPlan, onResource(context, "M1"));
  }
}

}  // namespace
}  // namespace algorithm_test
