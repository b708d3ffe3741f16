// The greedy population solver "greedySolver": its keys, the rank exchange
// of its crossover, and whole runs after the rule solver on a small plant.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <log4cplus/loglevel.h>

#include "FrozenPiecePlant.h"
#include "SolverPlant.h"
#include "algorithm/greedy/RankExchange.h"
#include "algorithm/greedy/ReadyGenes.h"
#include "algorithm/greedy/SolutionWithValue.h"
#include "algorithm/kpi/solution/KPICalculators4Plan.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/GreedySolver.h"
#include "algorithm/strategy/DefaultAssignStrategy.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "libkestrel/module/OutermostModule.h"
#include "libkestrel/utility/ThreadPool.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"

namespace {

using algorithm::GreedySolver;
using algorithm::OperationWithCode;
using testsupport::onDay;
using testsupport::parseJson;

// Checks the greedy solver from its parts up to whole runs. Settings are decoded from JSON text;
// scoring, rank exchange and the halving of children are tried on hand-made genes and plans. The
// plant tests first let the rule solver place small two-machine jobs, because the greedy run
// starts from that plan, then run the solver on the same context and compare the plan's text,
// makespan or lead time with values taken beforehand. Scores grow as plans get better. The last
// fixture adds a frozen successor piece to see that decoded plans respect it.
boost::shared_ptr<GreedySolver> greedyDecoded(const std::string& json) {
  const auto solver = boost::make_shared<GreedySolver>();
  testsupport::decodeInto(parseJson(json), *solver);
  return solver;
}

// Tells calculators apart by their dynamic type. An index past the end gives "none", so a row that
// expects no calculators can go through the same comparison as the others.
std::string greedyCalculatorName(const GreedySolver& solver, std::size_t i) {
  const auto& calculators = solver.kpiTarget->calculators;
  if (i >= calculators.size()) return "none";
  const algorithm::KPICalculator4Solution* kpi = calculators[i].get();
  if (dynamic_cast<const algorithm::KPICalculator4LeadTimeMin*>(kpi)) return "leadTimeMinimization";
  if (dynamic_cast<const algorithm::KPICalculator4MinimizeIdleTime*>(kpi)) return "minimizeIdleTime";
  return "other";
}

TEST(GreedySolverSettings, DefaultsWithAndWithoutTheirKeys) {
  const GreedySolver fresh;
  // A solver that is only constructed holds other values than one decoded from an empty object:
  // 200, 300 and 1 here against 2, 2 and 10 below. Code that skips the decoding gets the large
  // search.
  EXPECT_EQ(200u, fresh.solutionCount);
  EXPECT_EQ(300u, fresh.iteratorCount);
  EXPECT_EQ(1u, fresh.intersectCountForNode);

  const auto plainOwned = greedyDecoded("{}");
  const GreedySolver& plain = *plainOwned;
  EXPECT_EQ(2u, plain.solutionCount);
  EXPECT_EQ(2u, plain.iteratorCount);
  EXPECT_EQ(10u, plain.intersectCountForNode);
  EXPECT_TRUE(plain.intersectionTwo);
  EXPECT_EQ(10u, plain.stopParam.iteratorCount);
  EXPECT_EQ(0.001, plain.stopParam.kpiMinChange);
  ASSERT_EQ(1u, plain.kpiTarget->calculators.size());
  EXPECT_EQ("leadTimeMinimization", greedyCalculatorName(plain, 0));
  EXPECT_EQ(1.0, plain.kpiTarget->calculators[0]->weight);
  ASSERT_TRUE(plain.sortStrategyForResource);
  EXPECT_EQ(1u, plain.sortStrategyForResource->strategies.size()) << "\"lastScheduled\"";
  EXPECT_FALSE(plain.initOperationCompares.empty());

  struct Case {
    const char* json;
    const char* first;
    std::size_t calculators;
    std::uint64_t stopRounds;
    double minChange;
  };
  // An empty "kpiTarget" object is kept and holds no calculators, while null falls back to the
  // default target. A "stopParam" object that is present but lacks its change threshold gives
  // 0.0001, not the 0.001 of an absent one.
  const Case cases[] = {
      {R"({"target": "minimizeIdleTime"})", "minimizeIdleTime", 1, 10, 0.001},
      {R"({"kpiTarget": {}})", "none", 0, 10, 0.001},
      {R"({"kpiTarget": null, "stopParam": {}})", "leadTimeMinimization", 1, 10, 0.0001},
      {R"({"stopParam": {"iteratorCount": 3}})", "leadTimeMinimization", 1, 3, 0.0001},
      {R"({"kpiTarget": {"calculators": [{"minimizeIdleTime": {"weight": 2}}, {"leadTimeMinimization": {}}]}})",
       "minimizeIdleTime", 2, 10, 0.001},
  };
  for (const Case& c : cases) {
    const auto solverOwned = greedyDecoded(c.json);
  const GreedySolver& solver = *solverOwned;
    EXPECT_EQ(c.calculators, solver.kpiTarget->calculators.size()) << c.json;
    EXPECT_EQ(c.first, greedyCalculatorName(solver, 0)) << c.json;
    EXPECT_EQ(c.stopRounds, solver.stopParam.iteratorCount) << c.json;
    EXPECT_EQ(c.minChange, solver.stopParam.kpiMinChange) << c.json;
  }
}

TEST(GreedySolverScores, OrderNormalisationAndFormatting) {
  using algorithm::SolutionWithValue;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(SolutionWithValue::compareMoreWithValue(std::vector<double>{2}, std::vector<double>{1}));
  EXPECT_FALSE(SolutionWithValue::compareMoreWithValue(std::vector<double>{1}, std::vector<double>{1}));
  // A NaN score wins in neither direction, so it can neither replace another plan nor be replaced
  // through this comparison.
  EXPECT_FALSE(SolutionWithValue::compareMoreWithValue(std::vector<double>{nan}, std::vector<double>{1}));
  EXPECT_FALSE(SolutionWithValue::compareMoreWithValue(std::vector<double>{1}, std::vector<double>{nan}));
  // Each number has six decimals and its own trailing comma, the last one too; a log check further
  // down relies on that form.
  EXPECT_EQ("1.500000,2.000000,", algorithm::toString({1.5, 2}));
  EXPECT_EQ("", algorithm::toString({}));

  const auto scored = [](double entry) {
    auto plan = boost::make_shared<SolutionWithValue>();
    plan->values = {entry};
    return plan;
  };
  // The scores run from -4 to -1, a range of 3. With weight 2 they become 2 * 0/3 = 0, 2 * 2/3 =
  // 4/3 and 2 * 3/3 = 2, so the largest raw score gets the full weight.
  const std::vector<SolutionWithValue::Ptr> plans{scored(-4), scored(-2), scored(-1)};
  auto weighted = boost::make_shared<algorithm::KPICalculator4LeadTimeMin>();
  weighted->weight = 2.0;
  SolutionWithValue::normalization({weighted}, plans);
  EXPECT_EQ((std::vector<double>{0.0, 4.0 / 3.0, 2.0}),
            (std::vector<double>{plans[0]->value, plans[1]->value, plans[2]->value}));
  SolutionWithValue::normalization({weighted, weighted}, plans);  // several: the one weighted entry's share
  // With two calculators in the list and still one entry per plan, the middle plan gets 2/3, half
  // of the 4/3 above.
  EXPECT_DOUBLE_EQ(2.0 / 3.0, plans[1]->value);
  // Equal scores leave a range of zero. Dividing by it would give NaN, which wins no comparison;
  // the expected result is a plain 1.
  const std::vector<SolutionWithValue::Ptr> equal{scored(3), scored(3)};
  SolutionWithValue::normalization({weighted, weighted}, equal);
  EXPECT_EQ(1.0, equal[1]->value);
}

// Only the rank is set, which is all that the exchange tests read back.
OperationWithCode::List greedyGenes(const std::vector<int>& ranks) {
  OperationWithCode::List genes;
  for (int rank : ranks) {
    genes.push_back(boost::make_shared<OperationWithCode>());
    genes.back()->priority = rank;
  }
  return genes;
}

std::vector<int> greedyRanks(const OperationWithCode::List& genes) {
  std::vector<int> ranks;
  for (const auto& gene : genes) ranks.push_back(gene->priority);
  return ranks;
}

TEST(GreedyRankExchange, TheDestinationTakesTheSourceOrderWithItsOwnRanks) {
  OperationWithCode::List source = greedyGenes({5, 1, 9});
  OperationWithCode::List destination = greedyGenes({2, 7, 4});
  // The source's smallest rank is at index 1, then index 0, then index 2. The destination's own
  // ranks, sorted, are 2, 4 and 7, and they are dealt out in that order: index 1 gets 2, index 0
  // gets 4, index 2 gets 7.
  algorithm::swap(source.begin(), source.end(), destination.begin(), destination.end());
  EXPECT_EQ((std::vector<int>{4, 2, 7}), greedyRanks(destination));
  EXPECT_EQ((std::vector<int>{5, 1, 9}), greedyRanks(source));

  // random cuts on random permutations keep every individual a permutation
  boost::random::mt19937 engine(7);
  const int n = 10;
  std::vector<int> identity(n);
  std::iota(identity.begin(), identity.end(), 0);
  OperationWithCode::List a = greedyGenes(identity);
  OperationWithCode::List b = greedyGenes(identity);
  boost::random::uniform_int_distribution<int> cut(0, n - 1);
  for (int round = 0; round < 10000; ++round) {
    const int lo = cut(engine);
    // Taking the maximum keeps lo <= hi <= 9. A tail therefore holds at least one gene, while the
    // head or the middle part may be empty, so empty ranges are exercised too.
    const int hi = std::max(lo, cut(engine));
    // Odd rounds cut once and pass the tail from a to b and the head back from b to a. Even rounds
    // use the other exchange on the tail behind hi and on the part between lo and hi.
    if (round % 2) {
      algorithm::swap(a.begin() + lo, a.end(), b.begin() + lo, b.end());
      algorithm::swap(b.begin(), b.begin() + lo, a.begin(), a.begin() + lo);
    } else {
      algorithm::swap1(a.begin() + hi, a.end(), b.begin() + hi, b.end());
      algorithm::swap1(b.begin() + lo, b.begin() + hi, a.begin() + lo, a.begin() + hi);
    }
    // Exchanging two ranks inside one individual keeps it a permutation; if both draws hit the
    // same gene, nothing changes.
    std::swap(a[cut(engine)]->priority, a[cut(engine)]->priority);  // keep the two apart
    for (const OperationWithCode::List* genes : {&a, &b}) {
      std::vector<int> ranks = greedyRanks(*genes);
      std::sort(ranks.begin(), ranks.end());
      // Sorted ranks equal 0 to 9 only when no rank was lost or doubled by an exchange.
      ASSERT_EQ(identity, ranks) << "round " << round;
    }
  }
}

TEST(GreedyRankExchange, ATaskDeliversHalfOfMoreThanFiveChildren) {
  struct Case {
    std::size_t children;
    std::size_t delivered;
  };
  // Halving starts above five and rounds down: 6 gives 3 and 11 gives 5, while 5 stays 5.
  for (const Case c : {Case{6, 3}, Case{5, 5}, Case{11, 5}, Case{0, 0}}) {
    GreedySolver::Population children;
    for (std::size_t i = 0; i < c.children; ++i) {
      children.push_back(boost::make_shared<algorithm::SolutionWithValue>());
      children.back()->values = {static_cast<double>(i)};
    }
    GreedySolver::keepBestChildren(children);
    ASSERT_EQ(c.delivered, children.size()) << c.children;
    if (!children.empty()) {
      // The best child was added last, with the value count - 1, and must come out in front. This
      // holds for five children too, so the ordering happens even when none is dropped.
      EXPECT_EQ(static_cast<double>(c.children - 1), children.front()->values[0]);
    }
  }
}

// Jobs over two machines, each first on M1 then on M2, all of one work order
// (so its lead time is the plan's makespan). The rule solver places them in
// backlog order.
class GreedyPlant : public algorithm_test::SolverPlant {
 protected:
  struct Job {
    const char* id;
    const char* first;   // on M1
    const char* second;  // on M2
  };

  void SetUp() override {
    SolverPlant::SetUp();
    // Both machines open at onDay(1, 0). The makespan helper counts from that same instant, so the
    // two have to be changed together.
    resource("M1", {{onDay(1, 0), onDay(3, 0)}});
    resource("M2", {{onDay(1, 0), onDay(3, 0)}});
  }

  // Six jobs whose backlog order is far from the best.
  const std::vector<Job> kGreedySixJobs{{"J1", "04:00:00", "01:00:00"}, {"J2", "01:00:00", "03:00:00"},
                                        {"J3", "03:00:00", "03:00:00"}, {"J4", "02:00:00", "04:00:00"},
                                        {"J5", "05:00:00", "02:00:00"}, {"J6", "01:00:00", "05:00:00"}};

  // Two jobs: A first makes 7 h, B first 5 h.
  void planByRule(aps::ApsContext& context) { planByRule(context, {{"A", "03:00:00", "01:00:00"}, {"B", "01:00:00", "03:00:00"}}); }

  void planByRule(aps::ApsContext& context, const std::vector<Job>& jobs) {
    std::vector<std::string> records;
    std::vector<std::string> backlog;
    for (const Job& job : jobs) {
      // Each job turns into two operations named by a suffix, J1 into J11 on M1 and J12 on M2.
      // They are linked from both sides, and the backlog lists them job by job, which is the order
      // the rule solver follows.
      const std::string first = std::string(job.id) + "1";
      const std::string second = std::string(job.id) + "2";
      records.push_back(op(first, on({"M1"}, job.first) + R"(, "nextOperationId": ")" + second + "\""));
      records.push_back(op(second, on({"M2"}, job.second) + R"(, "prevOperationId": ")" + first + "\""));
      backlog.push_back(first);
      backlog.push_back(second);
    }
    load(context, records, backlog);
    const auto rule = module<algorithm::ApsSolver4Rule>(
        "solver4Rule", std::string(R"({"schedulingParameter": )") + algorithm_test::kSolverParameter + "}");
    testing::internal::CaptureStdout();
    rule->processSpec(&context);
    testing::internal::GetCapturedStdout();
  }

  // Returns what the run printed. gtest allows only one stdout capture at a time, so this must not
  // be called inside another one; planByRule has ended its own capture before it returns.
  static std::string runGreedy(GreedySolver& solver, aps::ApsContext& context) {
    testing::internal::CaptureStdout();
    solver.processSpec(&context);
    return testing::internal::GetCapturedStdout();
  }

  // Puts a plan into one text, a line for each operation in context order, so two plans can be
  // compared as strings and a failure shows both.
  std::string planText(const aps::ApsContext& context) const {
    std::string text;
    for (const aps::Operation* operation : context.getOperations()) {
      text += operation->getId() + ": " + placement(*operation) + "\n";
    }
    return text;
  }

  // The least makespan of the jobs (Johnson's rule, optimal on two
  // machines): first the jobs no longer on M1 than on M2 by their M1 time,
  // then the others by their M2 time, longest first; M2 takes each job as
  // soon as M1 has done it and M2 is free.
  static boost::posix_time::time_duration johnsonMakespan(std::vector<Job> jobs) {
    const auto length = [](const char* text) { return boost::posix_time::duration_from_string(text); };
    // For the six jobs the order becomes J2, J6, J4, J3, then J5, J1. J2 and J6 both take one hour
    // on M1 and keep their listed order because the sort is stable.
    std::stable_sort(jobs.begin(), jobs.end(), [&length](const Job& a, const Job& b) {
      const bool aHead = length(a.first) <= length(a.second);
      const bool bHead = length(b.first) <= length(b.second);
      if (aHead != bHead) return aHead;
      return aHead ? length(a.first) < length(b.first) : length(a.second) > length(b.second);
    });
    boost::posix_time::time_duration m1(0, 0, 0), m2(0, 0, 0);
    for (const Job& job : jobs) {
      m1 += length(job.first);
      // M2 starts a job at the later of its arrival from M1 and M2's own release. In the sorted
      // order M2 finishes at 4, 9, 13, 16, 18 and 19 hours.
      m2 = std::max(m1, m2) + length(job.second);
    }
    return m2;
  }

  // From the plant's opening to the last end of a committed placement.
  static boost::posix_time::time_duration makespan(const aps::ApsContext& context) {
    // Starting from the opening makes a plan without any committed placement come out as zero.
    boost::posix_time::ptime last = onDay(1, 0);
    for (const aps::Operation* operation : context.getAllOperations()) {
      if (committed(*operation)) last = std::max(last, operation->getSchedule()->endTime());
    }
    return last - onDay(1, 0);
  }

  // Scores the plan that the resources hold now, with a fresh calculator, so the figure does not
  // depend on the settings of the solver under test. A larger result is better.
  static double leadTime(aps::ApsContext& context) {
    std::vector<boost::shared_ptr<aps::Solution>> plans;
    for (const auto& resource : context.resources) plans.push_back(resource->getCurentSolution());
    algorithm::KPICalculator4Solution::Parameter parameter;
    parameter.solutions = &plans;
    parameter.context = &context;
    parameter.workOrders = &context.workOrders;
    return algorithm::KPICalculator4LeadTimeMin().calculate(parameter);
  }
};

TEST_F(GreedyPlant, CommitsABetterPlanThatPassesTheCheck) {
  aps::ApsContext context;
  planByRule(context, kGreedySixJobs);
  // The measures are taken before the run because the solver replaces the plan in this same
  // context.
  const double before = leadTime(context);
  const std::string planBefore = planText(context);
  const boost::posix_time::time_duration makespanBefore = makespan(context);

  const auto solverOwned = greedyDecoded(R"({"solutionCount": 4, "iteratorCount": 6})");
  GreedySolver& solver = *solverOwned;
  testsupport::LogCapture log;
  runGreedy(solver, context);
  // Four solutions and six iterations log 40 rounds here; the defaults of two and two log 20 in a
  // later test.
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, " need 40 rounds!")) << log.text();
  EXPECT_GT(leadTime(context), before) << planBefore << planText(context) << log.text();
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context)) << planText(context);

  // No plan that keeps the routing beats Johnson's rule (19 hours here).
  // The backlog order the rule solver follows lands 3 hours above it; the
  // greedy solver lands on it, 0 hours above.
  const boost::posix_time::time_duration optimal = johnsonMakespan(kGreedySixJobs);
  // Taken in backlog order, M2 finishes the jobs at 5, 8, 11, 15, 17 and 22 hours, which is 3
  // above 19.
  EXPECT_EQ(boost::posix_time::hours(3), makespanBefore - optimal) << planBefore;
  EXPECT_EQ(boost::posix_time::hours(0), makespan(context) - optimal)
      << "hours above the optimum " << optimal << "\n" << planText(context);
}

// `getKpi` scores a scored plan again by the solver's own "kpiTarget",
// weights included, whatever scored it first; `calKpi` counts the distinct
// placed operations its plans hold.
TEST_F(GreedyPlant, ScoresAPlanAgainAndCountsItsPlacedOperations) {
  aps::ApsContext context;
  planByRule(context);
  const auto scorer = greedyDecoded(R"({"solutionCount": 3})");
  const GreedySolver::Population population = scorer->genInitSolutions(&context);
  ASSERT_FALSE(population.empty());
  // The same plans are scored by three solvers: weight 1 must return the raw value, weight 2 twice
  // that value, and no calculators 0.
  const auto twice = greedyDecoded(R"({"kpiTarget": {"calculators": [{"leadTimeMinimization": {"weight": 2.0}}]}})");
  const auto none = greedyDecoded(R"({"kpiTarget": {}})");
  for (const algorithm::SolutionWithValue::Ptr& plan : population) {
    ASSERT_EQ(1u, plan->values.size());
    EXPECT_EQ(plan->values[0], scorer->getKpi(*plan, context));
    EXPECT_EQ(2.0 * plan->values[0], twice->getKpi(*plan, context));
    EXPECT_EQ(0.0, none->getKpi(*plan, context));
    // Jobs A and B have two steps each, so a plan with everything placed holds four operations.
    EXPECT_EQ(4.0, GreedySolver::calKpi(plan->solutions));
  }
  // With a raw score of 0 the doubled and the unweighted results would agree whatever the weights
  // did.
  EXPECT_NE(0.0, population[0]->values[0]) << "a lead time to weigh";

  std::vector<boost::shared_ptr<aps::Solution>> live;
  for (const auto& resource : context.resources) live.push_back(resource->getCurentSolution());
  EXPECT_EQ(4.0, GreedySolver::calKpi(live));
  // The repeated plan must not raise the count, and the null entry must be passed over.
  live.push_back(live.front());
  live.push_back(nullptr);
  EXPECT_EQ(4.0, GreedySolver::calKpi(live)) << "a plan listed twice counts its operations once";
  // One machine's plan alone holds one step of each of the two jobs.
  EXPECT_EQ(2.0, GreedySolver::calKpi({live.front()}));
  EXPECT_EQ(0.0, GreedySolver::calKpi({}));
}

TEST_F(GreedyPlant, DefaultsLogTheirRoundsAndNothingWorseIsCommitted) {
  aps::ApsContext context;
  planByRule(context);
  // Without calculators no candidate can score above the starting plan, so whether the plan is
  // replaced depends only on how a tie is treated.
  const auto solverOwned = greedyDecoded(R"({"kpiTarget": {}})");
  GreedySolver& solver = *solverOwned;  // every plan scores 0
  const std::string before = planText(context);
  testsupport::LogCapture log;
  runGreedy(solver, context);
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, " need 20 rounds!")) << log.text();
  EXPECT_TRUE(log.contains("initial solution kpi is:0.000000,"));
  EXPECT_EQ(before, planText(context)) << "an equal score is no reason to replace the plan";
}

TEST_F(GreedyPlant, NothingToWorkOnIsLoggedAndLeavesThePlan) {
  struct Case {
    const char* settings;
    bool planned;
    const char* logged;
  };
  // The first row has a plan but asks for no solutions. The second loads one operation and never
  // runs the rule solver, so the greedy solver finds nothing to work on.
  const Case cases[] = {
      {R"({"solutionCount": 0})", true, "error for no initial solutions!"},
      {"{}", false, "error for no operations!"},
  };
  for (const Case& c : cases) {
    aps::ApsContext context;
    if (c.planned) {
      planByRule(context);
    } else {
      load(context, {op("A1", on({"M1"}))}, {"A1"});
    }
    const std::string before = planText(context);
    const auto solverOwned = greedyDecoded(c.settings);
  GreedySolver& solver = *solverOwned;
    testsupport::LogCapture log;
    runGreedy(solver, context);
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, c.logged)) << c.settings << "\n" << log.text();
    EXPECT_EQ(before, planText(context)) << c.settings;
  }
}

// The module a nested greedy run works for.
class OuterRun : public libkestrel::Module {
 public:
  // Must be set before process is called, since an empty std::function throws when invoked.
  std::function<void()> work;
  void processImp(libkestrel::ModuleData*) override { work(); }
};

TEST_F(GreedyPlant, ARunInsideAnotherModuleKeepsItsBarsOffTheConsoleAndCommitsTheSamePlan) {
  std::vector<std::string> plans;
  std::vector<std::string> printed;
  // The plain run goes first, so index 0 of both lists belongs to it and index 1 to the nested
  // run.
  for (const bool nested : {false, true}) {
    aps::ApsContext context;
    planByRule(context, kGreedySixJobs);
    const auto solver = greedyDecoded(R"({"solutionCount": 4, "iteratorCount": 2})");
    const testsupport::LogCapture quiet;
    if (nested) {
      // While outer.process is running, outer is the outermost module, and the solver started from
      // its work is an inner one.
      OuterRun outer;
      outer.work = [&] { printed.push_back(runGreedy(*solver, context)); };
      outer.process(&context);
    } else {
      printed.push_back(runGreedy(*solver, context));
    }
    plans.push_back(planText(context));
  }
  const std::string ruler = "|----|----|----|----|----|----|----|----|----|----|\n";
  // The full bar has 51 stars, as wide as the ruler: ten groups of five characters and the closing
  // stroke.
  const std::string full = std::string(51, '*') + "\n";
  // On its own the run draws, first the bar of the drawn first plans.
  EXPECT_EQ(0u, printed[0].find("\n0%   10   20   30   40   50   60   70   80   90   100%\n" + ruler + full))
      << printed[0];
  EXPECT_EQ("", printed[1]) << "bars advanced from the pool's workers stay quiet too";
  EXPECT_EQ(plans[0], plans[1]);
  // Checked after both runs, so that a module left registered as outermost would not silence the
  // bars of later runs in this process.
  EXPECT_EQ(nullptr, libkestrel::OutermostModule::holder());
}

// The decode's order hands out, at every step of a decode, the gene the walk
// from the list's head finds: seeded rank orders of jobs of which one has a
// second step that fits on M2 only when it comes early, so some decodes
// leave it unplaced.
TEST_F(GreedyPlant, ReadyGenesHandOutWhatTheWalkFindsAtEveryStep) {
  // The other six jobs need 18 hours on M2 together. J7's second step adds 25 in one go, so its
  // place in the order decides whether it still finds room.
  std::vector<Job> jobs{{"J7", "01:00:00", "25:00:00"}};
  jobs.insert(jobs.end(), kGreedySixJobs.begin(), kGreedySixJobs.end());
  std::size_t unplaced = 0;
  aps::ApsContext context;
  planByRule(context, jobs);
  const auto solver = greedyDecoded(R"({"solutionCount": 1})");
  context.clearSubOperations();
  const GreedySolver::Population population = solver->genInitSolutions(&context);
  ASSERT_FALSE(population.empty());
  const auto direction = boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive);
  const boost::shared_ptr<aps::OperationAssignStrategy> strategy = boost::make_shared<algorithm::DefaultAssignStrategy>(
      aps::TBQ_SharedNew<algorithm::OperationAssignStrategy4FreeTime>(direction));
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    // Each seed decodes a fresh clone, so placements made for one order do not carry over into the
    // next.
    const algorithm::OperationWithCodeWrapper::Ptr individual =
        algorithm::OperationWithCodeWrapper::clone(population.front()->individual->codes, context, true, nullptr);
    std::vector<int> ranks(individual->codes.size());
    std::iota(ranks.begin(), ranks.end(), 0);
    boost::random::mt19937 engine(seed);
    // A Fisher-Yates shuffle: the last open position is swapped with a random one at or before it.
    // Boost's engine and distribution give the same order for a seed with every standard library,
    // which std::shuffle does not promise.
    for (std::size_t i = ranks.size(); i > 1; --i) {
      std::swap(ranks[i - 1], ranks[boost::random::uniform_int_distribution<std::size_t>(0, i - 1)(engine)]);
    }
    for (std::size_t k = 0; k < ranks.size(); ++k) individual->codes[k]->priority = ranks[k];
    OperationWithCode::List order = individual->codes;
    std::stable_sort(order.begin(), order.end(),
                     [](const OperationWithCode::Ptr& a, const OperationWithCode::Ptr& b) { return a->priority < b->priority; });
    // The walk removes what it hands out, so it gets its own list; order stays whole for the
    // counts after the loop. The lists copy pointers only, so a placement is seen through all of
    // them.
    OperationWithCode::List walked = order;
    algorithm::ReadyGenes ready(order, aps::DirectionEnum::Positive);
    aps::OperationAssignHelperWithoutSplit helper;
    std::size_t handedOut = 0;
    for (;;) {
      // Both sides are asked before the gene is placed, because a placement changes which genes
      // are ready next.
      const OperationWithCode::Ptr gene = ready.next();
      const OperationWithCode::Ptr expected = GreedySolver::selectAndPop(walked, aps::DirectionEnum::Positive);
      ASSERT_EQ(expected, gene) << "seed " << seed << " step " << handedOut;
      // The comparison above has already run, so the loop ends only when both sides are exhausted
      // together.
      if (!gene) break;
      ++handedOut;
      helper.init(gene->resourceStrategy, strategy);
      aps::IOperationAssignHelper::Parameter request(gene->operation.get(), context.beginTime(), context.endTime(),
                                                     nullptr);
      helper.assign(request);
    }
    // A step without room is handed out as well and merely stays unplaced; nothing waits behind
    // it, so the whole order still comes out.
    EXPECT_EQ(order.size(), handedOut) << "every step follows a placed one, seed " << seed;
    for (const OperationWithCode::Ptr& gene : order) unplaced += algorithm::ReadyGenes::placed(gene->operation.get()) ? 0 : 1;
  }
  // Counted over all 40 seeds. At zero the loop would never have met a failed placement.
  EXPECT_GT(unplaced, 0u) << "some order leaves the long step without room";
}

TEST_F(GreedyPlant, OnePlantAndSettingsCommitOnePlanOnAnyNumberOfWorkers) {
  std::vector<std::string> plans;
  std::string before;
  // Runs 0 and 1 differ in the number of workers, runs 1 and 2 in nothing, so the two comparisons
  // at the end separate thread effects from state left behind by an earlier run.
  for (unsigned workers : {1u, 8u, 8u}) {
    // The solver gets a raw pointer to this pool, so the pool is declared first and outlives it.
    libkestrel::ThreadPool pool(workers);
    aps::ApsContext context;
    planByRule(context, kGreedySixJobs);
    before = planText(context);
    const auto solverOwned = greedyDecoded(R"({"solutionCount": 8, "iteratorCount": 4, "intersectionTwo": false})");
    solverOwned->setThreadPool(&pool);
    runGreedy(*solverOwned, context);
    plans.push_back(planText(context));
    EXPECT_GE(makespan(context), johnsonMakespan(kGreedySixJobs)) << plans.back();
  }
  // Without this check, equal texts could also mean that no run changed the plan.
  EXPECT_NE(before, plans[0]) << "the search commits a plan";
  EXPECT_EQ(plans[0], plans[1]);
  EXPECT_EQ(plans[0], plans[2]) << "a second run in the process";
}

// A frozen successor piece: B_F, one of B's two units, frozen on M2 at
// 11:00-12:00 on 5 January, follows A (two units on M1, two hours) by "ES".
// The rule solver places A first (its order is due first), 08:00-10:00, and
// C (three hours) behind it on M1. An order that puts C first leaves A no
// room before B_F.
class GreedyFrozenSuccessor : public algorithm_test::FrozenPiecePlant {
 protected:
  void SetUp() override {
    // The base fixture writes its own input first. Four of those files are overwritten here, while
    // its product.json stays and supplies the P1 that both work orders name.
    FrozenPiecePlant::SetUp();
    writeFile("input/workorder.json", R"([
        {"id": "W1", "productId": "P1", "dueDate": "2026-01-05 10:00:00", "planUnits": [{"planUnitId": "U1"}]},
        {"id": "W2", "productId": "P1", "dueDate": "2026-01-05 11:00:00", "planUnits": [{"planUnitId": "U2"}]}])");
    // One hour for each unit, so A with quantity 2 takes two hours and the frozen single unit B_F
    // takes one, which matches its occupied time.
    const std::string perUnit = R"("processDuration": {"taskDurationEffective": {"dur": "01:00:00", "quantity": 1}})";
    writeFile("input/operation.json", R"([
        {"operationId": "A", "operationCode": "A", "workOrderId": "W1", "planUnitId": "U1", "quantity": 2,
         "nextOperationId": "B", "operationOnResource": [{"resourceId": "M1", )" + perUnit + R"(}]},
        {"operationId": "B", "operationCode": "B", "workOrderId": "W1", "planUnitId": "U1", "quantity": 2,
         "prevOperationId": "A", "connType": "ES", "operationOnResource": [{"resourceId": "M2", )" + perUnit + R"(}]},
        {"operationId": "B_F", "operationCode": "B", "parentId": "B", "workOrderId": "W1", "planUnitId": "U1",
         "quantity": 1, "connType": "ES", "operationOnResource": [{"resourceId": "M2", )" + perUnit + R"(}]},
        {"operationId": "C", "operationCode": "C", "workOrderId": "W2", "planUnitId": "U2", "quantity": 1,
         "operationOnResource": [{"resourceId": "M1", "processDuration": {"fixedDur": "03:00:00"}}]}])");
    // B_F is not listed: it enters the plan through the fixed schedule of M2, and only the rest of
    // B is left to place.
    writeFile("input/operationsNeedSchedule.json", R"(["A", "B", "C"])");
    const std::string open = R"("availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"},
        {"timeBegin": "2026-01-06 08:00:00", "timeEnd": "2026-01-06 16:00:00"}])";
    writeFile("input/resource.json", R"({"singleResources": [
        {"resourceId": "M1", "resourceCode": "M1", "subTaskTypes": ["processSchedule"], "fixedSchedules": [], )" +
                                         open + R"(},
        {"resourceId": "M2", "resourceCode": "M2", "subTaskTypes": ["processSchedule"], )" + open + R"(,
         "fixedSchedules": [{"processSchedule": {"operationId": "B_F",
            "occupyTime": [{"timeBegin": "2026-01-05 11:00:00", "timeEnd": "2026-01-05 12:00:00"}]}}]}]})");
  }
};

// Every individual the search decodes ends A before B_F begins: the frozen
// piece bounds its predecessor in the candidates' copies as in the plan. An
// order that leaves A without room leaves it unplaced, and with it the rest
// of B: such a plan places less than the plan the search started from, and
// each piece it leaves says why.
TEST_F(GreedyFrozenSuccessor, EveryDecodedIndividualEndsThePredecessorBeforeItsFrozenSuccessor) {
  aps::ApsContext context;
  run(context, {});
  ASSERT_EQ(std::vector<std::string>{}, checkPlan(context));
  // A ends at 10:00. The remaining unit of B takes 10:00-11:00 on M2, just in front of the frozen
  // piece, and C follows A on M1.
  ASSERT_EQ((std::vector<std::string>{"A_0 2026-Jan-05 08:00:00", "B_F 2026-Jan-05 11:00:00",
                                       "B_1 2026-Jan-05 10:00:00", "C_0 2026-Jan-05 10:00:00"}),
            placedPieces(context));
  const auto solver = greedyDecoded(R"({"solutionCount": 8})");
  context.clearSubOperations();
  testing::internal::CaptureStdout();
  const GreedySolver::Population population = solver->genInitSolutions(&context);
  testing::internal::GetCapturedStdout();
  // With C first, M1 is busy from 08:00 to 11:00, so A could end at 13:00 at the earliest, two
  // hours after this bound.
  const boost::posix_time::ptime frozenBegin = boost::posix_time::time_from_string("2026-01-05 11:00:00");
  std::size_t placedA = 0;
  std::size_t dropping = 0;
  for (const algorithm::SolutionWithValue::Ptr& member : population) {
    bool whole = true;
    for (const OperationWithCode::Ptr& gene : member->individual->codes) {
      const aps::Operation& copy = *gene->operation;
      // An unplaced gene has no times to check; it marks the member as incomplete and must carry a
      // reason.
      if (!algorithm::ReadyGenes::placed(&copy)) {
        whole = false;
        EXPECT_FALSE(copy.getFailedReason().empty()) << copy.getId() << " is left without a reason";
        continue;
      }
      if (copy.getId() != "A_0") continue;
      ++placedA;
      EXPECT_LE(copy.getSchedule()->endTime(), frozenBegin)
          << "A ends " << copy.getSchedule()->endTime() << " after B_F begins";
    }
    // The member's own flag has to agree with what its genes show, in both directions.
    EXPECT_EQ(whole, member->placesAsMuch);
    dropping += whole ? 0 : 1;
  }
  // These two counts keep the loop from passing on nothing: some member must have placed A, and
  // some member must have left a piece out.
  EXPECT_GT(placedA, 0u);
  EXPECT_GT(dropping, 0u) << "some order puts C first";
}

}  // namespace
