// "rulesForQuexal": the planning set-up one rule-file entry builds (assign
// strategy, the composed schedule comparator, the Quexal selection on a copy
// of it, the fixed splitting helper, the forward direction, the rules), the
// registers it lends its lists and gives back, and the errors a planner sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/registers/RuleModules.h"
#include "algorithm/rule/ConsolidatedScheduling.h"
#include "algorithm/rule/RulesForQuexal.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "algorithm/strategy/OperationSelectionStrategyForQuexal.h"
#include "algorithm/strategy/continueCondition/OperationContinueRule.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForRest.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForSwitch.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/strategy/PostProcessorsForSchedule.h"
#include "kernel/strategy/PreProcessForSchedule.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "objweave/Binder.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace {

using algorithm::RulesForQuexal;

// Decodes the settings as the rule manager does: strictly, through a fresh
// rule-set register.
struct QuexalRuleLoad {
  explicit QuexalRuleLoad(const std::string& settings) {
    // Runs in the body, once both members exist. A settings error leaves the constructor as an
    // exception, so a test that expects one builds with good settings first and then decodes
    // again.
    testsupport::decodeInto(testsupport::parseJson(settings), rules, false, &ruleSets);
  }
  const aps::ScheduleComparator& ranking() const {
    // The cast is to a reference, so a sort strategy of another kind throws std::bad_cast here and
    // fails the test instead of handing back a null.
    return dynamic_cast<const aps::ScheduleComparator&>(*rules.getSchedulingParameter()->sortStrategyForResource);
  }
  const algorithm::OperationSelectionStrategyForQuexal& selection() const {
    return dynamic_cast<const algorithm::OperationSelectionStrategyForQuexal&>(
        *rules.getSchedulingParameter()->sortStrategyForOperation);
  }
  // The kinds of the comparators of the ranking, in order.
  std::vector<std::string> rankingKinds() const {
    std::vector<std::string> kinds;
    for (const auto& strategy : ranking().strategys) {
      const aps::IScheduleComparator* s = strategy.get();
      if (dynamic_cast<const algorithm::OperationContinueRule*>(s)) {
        kinds.push_back("continue");
      } else if (dynamic_cast<const algorithm::ScheduleComparatorForLongRest*>(s)) {
        kinds.push_back("longRest");
      } else if (dynamic_cast<const algorithm::ScheduleComparatorForSwitchDurMinimize*>(s)) {
        kinds.push_back("minimalConversion");
      } else if (dynamic_cast<const algorithm::ScheduleComparatorForEarlistBeginTime*>(s)) {
        kinds.push_back("earlistBeginTime");
      } else {
        // An unknown kind still takes its place, so the result has one entry per comparator and a
        // stray one shows up in the comparison.
        kinds.push_back("other");
      }
    }
    return kinds;
  }

  // Declared before the rules, so it is constructed first and destroyed last: the rules never
  // outlive the register they were decoded through.
  algorithm::RuleModules ruleSets;
  RulesForQuexal rules;
};

TEST(RulesForQuexal, EmptySettingsBuildTheDefaultSetUp) {
  for (const char* settings : {"{}", R"({"bestScheduleComparatorForHeader": []})"}) {
    SCOPED_TRACE(settings);
    const QuexalRuleLoad load(settings);
    const aps::SchedulingParameter& parameter = *load.rules.getSchedulingParameter();
    EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::OperationAssignStrategy4LastAssignable>(
        parameter.assignStrategyForOperation));
    EXPECT_EQ(std::vector<std::string>{"earlistBeginTime"}, load.rankingKinds());
    // A pointer cast this time: a missing comparator or one of another kind gives null, which the
    // assertion below catches before anything is read through it.
    const auto* selectionRanking =
        dynamic_cast<const aps::ScheduleComparator*>(load.selection().getComparator().get());
    ASSERT_NE(nullptr, selectionRanking);
    EXPECT_NE(&load.ranking(), selectionRanking) << "the selection ranks with a copy";
    // The two lists hold pointers, so equality means the same comparator objects in the same
    // order: the copy has its own list but shares the entries.
    EXPECT_EQ(load.ranking().strategys, selectionRanking->strategys);
    EXPECT_TRUE(load.selection().getConsolidatedSchedulings().empty());
    EXPECT_TRUE(load.selection().strategies.empty());
    ASSERT_TRUE(parameter.scheduleDirection);
    EXPECT_EQ(aps::DirectionEnum::Positive, *parameter.scheduleDirection);
    EXPECT_EQ(parameter.scheduleDirection, load.selection().direction) << "the selection plans the parameter's way";
    EXPECT_TRUE(load.rules.getRules().empty());
    ASSERT_TRUE(load.rules.getSolver());
    EXPECT_FALSE(load.rules.getSolver()->getSchedulingParameter()) << "the solver plans with the context's parameter";
  }
}

TEST(RulesForQuexal, TheSolversHelperIsFixed) {
  // Names an assign strategy other than the default one, so the last check can tell that the
  // settings reached the parameter while the helper kept its fixed steps.
  const QuexalRuleLoad load(R"({"assignStrategyForOperation": {"EarliestAvailable": {}}})");
  const auto helper =
      boost::dynamic_pointer_cast<aps::OperationAssignHelperWithSplit>(load.rules.getSolver()->getAssignHelper());
  ASSERT_TRUE(helper);
  ASSERT_TRUE(helper->preProcess);
  EXPECT_EQ("QuexalPreSplit", helper->preProcess->getObjGenName());
  const auto chain = boost::dynamic_pointer_cast<kernel::PostProcessorsForSchedule>(helper->postProcess);
  ASSERT_TRUE(chain);
  std::vector<std::string> steps;
  for (const auto& step : chain->strategies) steps.push_back(step->getObjGenName());
  // Whole vectors are compared, so an extra, missing or reordered step fails as well as a wrong
  // one.
  EXPECT_EQ((std::vector<std::string>{"minGapProcessor", "splitByShift", "splitByCIP", "makeEffective"}), steps);
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::OperationAssignStrategy4FreeTime>(
      load.rules.getSchedulingParameter()->assignStrategyForOperation))
      << "the assign strategy is the settings' own";
}

// The customer line plans forwards: its own "scheduleDirection" is read and
// then overruled, and the strategies hold the forward direction.
TEST(RulesForQuexal, PlansForwardsWhateverTheDirectionSays) {
  // Two spellings of the reverse direction, with the forward one as a control. The load decodes in
  // its constructor, so each must also be accepted without an error.
  for (const char* direction : {"Reverse", "reverse", "Positive"}) {
    SCOPED_TRACE(direction);
    // For Reverse the parts join to {"scheduleDirection": "Reverse"}: the raw string ends just
    // after the opening quote of the value, and the escaped quote closes it.
    const QuexalRuleLoad load(std::string(R"({"scheduleDirection": ")") + direction + "\"}");
    const aps::SchedulingParameter& parameter = *load.rules.getSchedulingParameter();
    EXPECT_EQ(aps::DirectionEnum::Positive, *parameter.scheduleDirection);
    EXPECT_EQ(parameter.scheduleDirection, load.selection().direction);
  }
}

TEST(RulesForQuexal, TheRankingIsContinueRulesThenHeaderThenStrategies) {
  // The second continue entry has no rules on purpose: it must still yield a comparator, so two
  // continue entries, one header entry and two strategies make five.
  const QuexalRuleLoad load(R"({
      "operationContinueRulesV2": [{"rules": [{"sameProduct": {}}]}, {"rules": []}],
      "bestScheduleComparatorForHeader": [{"longRest": {"specs": []}}],
      "scheduleStrategys": [{"minimalConversion": {}}, {"earlistBeginTime": {}}]})");
  EXPECT_EQ((std::vector<std::string>{"continue", "continue", "longRest", "minimalConversion", "earlistBeginTime"}),
            load.rankingKinds());
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& rule = dynamic_cast<const algorithm::OperationContinueRule&>(*load.ranking().strategys[i]);
    EXPECT_TRUE(rule.isContinueMode()) << i;
  }
  EXPECT_EQ(1u, dynamic_cast<const algorithm::OperationContinueRule&>(*load.ranking().strategys[0]).rules.size());
}

TEST(RulesForQuexal, OnlyConsolidatedSchedulingRulesReachTheSelection) {
  // The comparator sits between the two consolidated rules, so a selection that took the first
  // entries instead of filtering by kind would be caught.
  const QuexalRuleLoad load(R"({"rules": [{"consolidatedScheduling": {"specs": []}}, {"earlistBeginTime": {}},
                                          {"consolidatedScheduling": {"specs": [], "dur": "00:10:00"}}]})");
  ASSERT_EQ(3u, load.rules.getRules().size());
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ScheduleComparatorForEarlistBeginTime>(load.rules.getRules()[1]));
  const auto& gathered = load.selection().getConsolidatedSchedulings();
  ASSERT_EQ(2u, gathered.size());
  // Positions 0 and 2 of the rules become 0 and 1 of the gathered list. The comparison is by
  // pointer, so the selection must hold the very same objects.
  EXPECT_EQ(load.rules.getRules()[0], gathered[0]);
  EXPECT_EQ(load.rules.getRules()[2], gathered[1]);
}

TEST(RulesForQuexal, TheRegisterLentToTheListsIsGivenBack) {
  algorithm::RuleModules ruleSets;
  // Counted before the decode, since entries lent for reading the list must be gone again when it
  // returns.
  const std::size_t before = ruleSets.getTable().size();
  RulesForQuexal rules;
  testsupport::decodeInto(testsupport::parseJson(R"({"scheduleStrategys": [{"longRest": {"specs": []}}]})"), rules, false,
                          &ruleSets);
  EXPECT_EQ(before, ruleSets.getTable().size());
  objweave::JsonDecodeBinder decoder;
  const testsupport::Thrown thrown =
      testsupport::thrownBy([&] { ruleSets.createObj<objweave::Object>("longRest", Json::Value(), &decoder); });
  EXPECT_NE(nullptr, thrown.as<objweave::ClassMissRegException>()) << thrown.type << ": " << thrown.what;
}

TEST(RulesForQuexal, BadSettingsFailWithTheirKeyAndGiveTheRegisterBack) {
  struct Case {
    const char* settings;
    const char* what;
  };
  // Covers unknown keys at the top and inside an entry, wrong container shapes, unknown class
  // names, a missing value and a negative duration. In rules.0.dur the 0 is the zero-based
  // position of the offending rule.
  const Case cases[] = {
      {R"({"colour": 1})", "unknown json key:[colour]"},
      {R"({"operationContinueRulesV2": [{"rules": [], "colour": 1}]})", "unknown json key:[colour]"},
      {R"({"operationContinueRulesV2": {"rules": []}})", "should be a list"},
      {R"({"scheduleStrategys": [{"noSuchComparator": {}}]})", "noSuchComparator"},
      {R"({"rules": {"consolidatedScheduling": {}}})", "should be a object array"},
      {R"({"rules": [{"consolidatedScheduling": {}}]})", "not found"},
      {R"({"rules": [{"consolidatedScheduling": {"specs": [], "dur": "-02:00:00"}}]})",
       "rules.0.dur [-02:00:00] must not be negative"},
      {R"({"assignStrategyForOperation": {"noSuchStrategy": {}}})", "noSuchStrategy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // Starts from a good load and decodes the bad settings into the same object, so the failure
    // meets rules already set up. A fresh load per case keeps the failures apart.
    QuexalRuleLoad load("{}");
    const std::size_t registered = load.ruleSets.getTable().size();
    const testsupport::Thrown thrown = testsupport::thrownBy(
        [&] { testsupport::decodeInto(testsupport::parseJson(c.settings), load.rules, false, &load.ruleSets); });
    ASSERT_TRUE(thrown.thrown);
    EXPECT_NE(std::string::npos, thrown.what.find(c.what)) << thrown.type << ": " << thrown.what;
    // The count after the good load is the yardstick: a list that fails midway, such as the one
    // naming noSuchComparator, must return its entries as a finished one does.
    EXPECT_EQ(registered, load.ruleSets.getTable().size()) << "the register is given back on error too";
  }
}

}  // namespace
