// "solverForQuexal": without a Quexal rule set it is a plain rule solver run
// as a module; with one, the context's parameter takes the rule set's
// strategies (its own ranking in front of the customer's) and the rule set's
// solver plans, forwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/SolverForQuexal.h"
#include "algorithm/obj/DefaultSchedulingParameter.h"
#include "algorithm/registers/RuleModules.h"
#include "algorithm/rule/RulesForQuexal.h"
#include "algorithm/strategy/OperationSelectionStrategyForQuexal.h"
#include "kernel/manager/RuleManager.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::onDay;

// Prepares contexts for whole runs of the solver on one machine. A test calls plant() to fill a
// context, then solve(), and afterwards looks at the context and at the rule sets its rule manager
// holds.
class QuexalSolverRun : public SolverPlant {
 protected:
  void SetUp() override {
    // The base goes first, as it creates the input folder and installs the duration calculator.
    // resource() only notes the calendar; the machine itself is built anew in each load().
    SolverPlant::SetUp();
    resource("M1", {{onDay(1, 8), onDay(1, 16)}});
  }

  // Two one-hour operations A and B on machine M1, open 08:00-16:00 on the
  // first day, in a context planning with the test's parameter and the
  // rules of `rulesFile` ("" for no rule file).
  void plant(aps::ApsContext& context, const std::string& rulesFile,
             const std::vector<std::string>& backlog = {"A", "B"}) {
    const testsupport::LogCapture quiet;
    load(context, {op("A", on({"M1"})), op("B", on({"M1"}))}, backlog);
    auto parameter = boost::make_shared<algorithm::DefaultSchedulingParameter>();
    // Filling the parameter from the fixed text gives it empty ranking and selection lists, so
    // whatever the solver adds to them stands out.
    testsupport::decodeInto(testsupport::parseJson(kSolverParameter), *parameter);
    context.schedulingParameter = parameter;
    // An empty name loads nothing, while "[]" loads a file with zero rule sets. The two are
    // different starting points with the same expected result.
    if (!rulesFile.empty()) {
      writeFile("input/rules.json", rulesFile);
      algorithm::RuleModules ruleSets;
      context.ruleManager->loadRule("input/rules.json", &ruleSets);
    }
  }

  static void solve(aps::ApsContext& context) {
    algorithm::SolverForQuexal solver;
    const testsupport::LogCapture quiet;
    // Googletest allows one capture of stdout at a time, so it is closed again right after the
    // run; several tests call solve() more than once.
    testing::internal::CaptureStdout();
    solver.processSpec(&context);
    testing::internal::GetCapturedStdout();
  }

  // `index` follows the order of the rule file and is not checked, so it must be below the number
  // of loaded rule sets. A rule set of another kind makes the reference cast throw std::bad_cast.
  // The result belongs to the context's rule manager and must not be used after the context is
  // gone.
  static const algorithm::RulesForQuexal& ruleSet(const aps::ApsContext& context, std::size_t index) {
    auto it = context.ruleManager->getRules().begin();
    std::advance(it, index);
    return dynamic_cast<const algorithm::RulesForQuexal&>(**it);
  }
};

TEST_F(QuexalSolverRun, WithoutARuleSetItPlansAsTheRuleSolver) {
  for (const char* rules : {"", "[]"}) {
    SCOPED_TRACE(rules);
    aps::ApsContext context;
    plant(context, rules);
    // Kept so that the check after the run can tell that the very same object is still in place,
    // not merely an equal one.
    const auto selection = context.schedulingParameter->sortStrategyForOperation;
    solve(context);
    EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "A")));
    EXPECT_EQ("M1 2021-Mar-04 09:00:00-10:00:00", placement(*find(context, "B")));
    EXPECT_EQ(selection, context.schedulingParameter->sortStrategyForOperation) << "the context's own strategies";
    EXPECT_TRUE(checkPlan(context).empty());
  }
}

// Both missing parts are reported by an exception whose text says which one is absent.
TEST_F(QuexalSolverRun, AContextWithoutParameterOrRuleManagerIsRefused) {
  aps::ApsContext noParameter;
  noParameter.schedulingParameter.reset();
  algorithm::SolverForQuexal solver;
  EXPECT_NE(std::string::npos,
            testsupport::thrownBy([&] { solver.processSpec(&noParameter); }).what.find("scheduling parameter"));
  aps::ApsContext noRules;
  noRules.ruleManager.reset();
  EXPECT_NE(std::string::npos, testsupport::thrownBy([&] { solver.processSpec(&noRules); }).what.find("rule manager"));
}

TEST_F(QuexalSolverRun, TheContextTakesTheFirstRuleSetsStrategiesItsRankingFirst) {
  aps::ApsContext context;
  // Two rule sets, the second with one ranking more. Only the first may supply the context's
  // strategies, and the differing second one reveals any mixing.
  plant(context, R"([{"rulesForQuexal": {}}, {"rulesForQuexal": {"scheduleStrategys": [{"longRest": {"specs": []}}]}}])");
  // Both pointers have to be taken before solve(), which replaces the strategies in the context.
  const auto ownRanking = context.schedulingParameter->sortStrategyForResource;
  const auto ownSelection = context.schedulingParameter->sortStrategyForOperation;
  ASSERT_TRUE(ownRanking);
  // The context's own ordering starts out empty. Without this entry the later comparison would set
  // one empty list against another and prove nothing.
  ownSelection->strategies.push_back(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>>(
          aps::RegistersKey::OPERATION_COMPARE, R"({"priorityForOperation": {}})"));
  solve(context);

  const aps::SchedulingParameter& customer = *ruleSet(context, 0).getSchedulingParameter();
  const aps::SchedulingParameter& own = *context.schedulingParameter;
  // These compare pointers: the context shares the strategy objects of the first rule set and
  // holds no copies.
  EXPECT_EQ(customer.sortStrategyForOperation, own.sortStrategyForOperation);
  EXPECT_EQ(customer.sortStrategyForResource, own.sortStrategyForResource);
  EXPECT_EQ(customer.assignStrategyForOperation, own.assignStrategyForOperation);
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::OperationSelectionStrategyForQuexal>(own.sortStrategyForOperation));
  EXPECT_EQ(ownSelection->strategies, own.sortStrategyForOperation->strategies) << "the context's ordering joins";
  const auto& ranking = dynamic_cast<const aps::ScheduleComparator&>(*own.sortStrategyForResource);
  ASSERT_EQ(2u, ranking.strategys.size()) << "the context's ranking, then the first rule set's earliest begin";
  EXPECT_EQ(ownRanking, ranking.strategys[0]);
  // Two entries of its own. Had the context's ranking been joined here as well, there would be
  // three.
  EXPECT_EQ(2u, dynamic_cast<const aps::ScheduleComparator&>(*ruleSet(context, 1).getSchedulingParameter()
                                                                  ->sortStrategyForResource)
                    .strategys.size())
      << "the second rule set keeps its earliest begin and long rest alone";
  // Counted on the solver inside the rule set, so this shows who did the planning and not just
  // that a plan exists.
  EXPECT_NE(0u, ruleSet(context, 0).getSolver()->getPlacementCount()) << "the rule set's solver planned";
  EXPECT_NE("-", placement(*find(context, "A")));
  EXPECT_NE("-", placement(*find(context, "B")));
  EXPECT_TRUE(checkPlan(context).empty());
}

// The customer line plans forwards even when the run was configured to plan
// backwards, and the context then says so too.
TEST_F(QuexalSolverRun, ARunConfiguredBackwardsPlansForwards) {
  aps::ApsContext context;
  plant(context, R"([{"rulesForQuexal": {}}])");
  // Set on the parameter after loading, so it is what the solver finds when it starts and has to
  // overrule.
  context.schedulingParameter->setDirection(aps::DirectionEnum::Reverse);
  solve(context);
  EXPECT_EQ(aps::DirectionEnum::Positive, *context.schedulingParameter->scheduleDirection);
  EXPECT_EQ(context.schedulingParameter->scheduleDirection,
            ruleSet(context, 0).getSchedulingParameter()->scheduleDirection);
  EXPECT_NE("-", placement(*find(context, "A")));
  EXPECT_NE("-", placement(*find(context, "B")));
  EXPECT_TRUE(checkPlan(context).empty());
}

// A backlog naming an operation many times plans it once, as one entry does.
TEST_F(QuexalSolverRun, ARepeatedBacklogEntryPlansAsOneEntry) {
  std::vector<std::string> placements;
  // The second backlog names A four times and B twice. Each list gets a context of its own, and
  // both runs must count two placements and give the same times.
  for (const std::vector<std::string>& backlog : {std::vector<std::string>{"A", "B"},
                                                  std::vector<std::string>{"A", "B", "A", "A", "B", "A"}}) {
    aps::ApsContext context;
    plant(context, R"([{"rulesForQuexal": {}}])", backlog);
    solve(context);
    EXPECT_EQ(2u, ruleSet(context, 0).getSolver()->getPlacementCount());
    placements.push_back(placement(*find(context, "A")) + " " + placement(*find(context, "B")));
    EXPECT_TRUE(checkPlan(context).empty());
  }
  EXPECT_EQ(placements[0], placements[1]);
  // Guards the comparison above, which would also hold if neither run had placed anything and both
  // texts were "- -".
  EXPECT_NE(std::string::npos, placements[0].find("M1")) << placements[0];
}

}  // namespace
}  // namespace algorithm_test
