// The operation continue rule in both modes and the earliest-begin
// comparator: what each answers for two placements on plans built by hand,
// how a rule is written in JSON, and the errors a planner sees.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "algorithm/strategy/continueCondition/OperationCompareValues.h"
#include "algorithm/strategy/continueCondition/OperationContinueRule.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"
#include "fakes/SwitchPlant.h"
#include "kernel/obj/WorkSchedule.h"
#include "objweave/Binder.h"
#include "objweave/ClassRegister.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using testsupport::at;
// Checks what the operation continue rule and the earliest-begin comparator answer for a pair of
// placements: 0 prefers the first, 1 the second, 2 neither. ContinueRulePlant supplies machines
// with or without a finished job and candidates that stay off the plan, while continueRuleOf
// builds a rule from table values keyed by operation id, so history and values can be set
// independently. A rule built this way knows only the two operations it was made for. The JSON
// test instead decodes rules through a class register and expects that register to be empty
// afterwards.
typedef boost::shared_ptr<aps::OperationSchedule> ContinueRulePlacement;

// A continue value read from a table by the candidate's id; the operation
// it would follow is not looked at.
class ContinueRuleTableValue : public algorithm::OperationCompareValueBase {
 public:
  // at() throws for an id that was never entered, so a rule asked about an operation it has no
  // value for fails loudly instead of reading 0.
  double getValue(const Parameter& parameter) const override { return values.at(parameter.first->getId()); }
  std::map<std::string, double> values;
};

// Machines M1 and M2 have run one job each; M3 has run nothing.
class ContinueRulePlant {
 public:
  ContinueRulePlant() {
    for (const char* id : {"M1", "M2", "M3"}) plant.resource(id, aps::Resource::Block(at(0), at(23, 59), 1));
    ran("M1");
    ran("M2");
  }

  ContinueRulePlacement candidate(const std::string& machine, ptime begin) {
    ops_.emplace_back("c" + std::to_string(ops_.size()));
    ContinueRulePlacement s = plant.schedule(ops_.back(), machine, boost::none, hours(1), boost::none);
    // The times are written straight onto the pieces and the placement is not put on the plan, so
    // the machine's last operation stays the job from ran().
    for (aps::WorkSchedule* piece : s->getWorkSchedules()) piece->setTimeBlock(aps::Schedule::Block(begin, begin + hours(1), 1));
    kept_.push_back(s);
    return s;
  }

  fakes::SwitchPlant plant;

 private:
  void ran(const std::string& machine) {
    ops_.emplace_back("ran" + machine);
    ContinueRulePlacement s = plant.schedule(ops_.back(), machine, boost::none, hours(1), boost::none);
    plant.place(s, at(8));
    kept_.push_back(s);
  }

  // A deque keeps its elements in place when it grows at the end; placements made earlier still
  // refer to their operations here.
  std::deque<fakes::SwitchingOperation> ops_;
  // Declared after the operations and the plant, so the placements are destroyed before what they
  // refer to.
  std::vector<ContinueRulePlacement> kept_;
};

// A rule whose extractors give the first placement the values `a` and the
// second the values `b`, in order.
algorithm::OperationContinueRule continueRuleOf(const std::vector<std::pair<double, double>>& values,
                                                const ContinueRulePlacement& first,
                                                const ContinueRulePlacement& second, bool continueMode) {
  algorithm::OperationContinueRule rule;
  for (const auto& pair : values) {
    auto value = boost::make_shared<ContinueRuleTableValue>();
    value->values[first->getOperation()->getId()] = pair.first;
    // When both arguments are the same placement, this overwrites the value just stored: the pair
    // (0, 1) then leaves 1 for that id.
    value->values[second->getOperation()->getId()] = pair.second;
    rule.rules.push_back(value);
  }
  rule.setContinueMode(continueMode);
  return rule;
}

TEST(OperationContinueRule, PlainModeTheFirstDifferingValueDecidesContinueModeLetsLaterValuesOverrule) {
  // NaN is neither less than nor equal to 0, so the pair does not count as a tie and the first
  // does not win.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> values;  // (first, second) per extractor
    int plain;
    int continued;
  };
  // The lower value wins, except that -1 means ruled out and loses to 0. With (1, 0) then (0, 1),
  // plain mode stops at the first pair and answers 1, while continue mode reads on and lets the
  // second pair turn it to 0. A later tie such as (-1, -1) leaves the earlier verdict of 1
  // standing.
  const std::vector<Case> cases = {
      {"0 against 1", {{0, 1}}, 0, 0},
      {"1 against 0", {{1, 0}}, 1, 1},
      {"-1 against 0", {{-1, 0}}, 1, 1},
      {"0 against -1", {{0, -1}}, 0, 0},
      {"-1 against -1", {{-1, -1}}, 2, 2},
      {"equal values", {{3, 3}}, 2, 2},
      {"not comparable favours the second", {{nan, 0}}, 1, 1},
      {"no extractors", {}, 2, 2},
      {"second preferred, then first", {{1, 0}, {0, 1}}, 1, 0},
      {"second preferred, then both ruled out", {{1, 0}, {-1, -1}}, 1, 1},
      {"equal, then first preferred", {{2, 2}, {0, 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContinueRulePlant world;
    const ContinueRulePlacement first = world.candidate("M1", at(10));
    const ContinueRulePlacement second = world.candidate("M2", at(10));
    EXPECT_EQ(c.plain, continueRuleOf(c.values, first, second, false).compare({first.get(), second.get()}));
    EXPECT_EQ(c.continued, continueRuleOf(c.values, first, second, true).compare({first.get(), second.get()}));
  }
}

TEST(OperationContinueRule, APlacementOnAResourceThatRanNothingNeverWins) {
  struct Case {
    const char* name;
    const char* firstMachine;
    const char* secondMachine;
    int expected;
  };
  // The values prefer the first placement; only the plans decide here.
  const std::vector<Case> cases = {
      {"first on an unused resource", "M3", "M2", 2},
      {"second on an unused resource", "M1", "M3", 1},
      {"both on unused resources", "M3", "M3", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContinueRulePlant world;
    const ContinueRulePlacement first = world.candidate(c.firstMachine, at(10));
    const ContinueRulePlacement second = world.candidate(c.secondMachine, at(10));
    for (const bool continueMode : {false, true}) {
      EXPECT_EQ(c.expected,
                continueRuleOf({{0, 1}}, first, second, continueMode).compare({first.get(), second.get()}));
    }
  }
  ContinueRulePlant world;
  const ContinueRulePlacement first = world.candidate("M1", at(10));
  EXPECT_EQ(2, continueRuleOf({{0, 1}}, first, first, false).compare({first.get(), nullptr}));
  // The answer is the job placed at 08:00, not the candidate's own operation, because the
  // candidate is not on the plan.
  EXPECT_EQ("ranM1", algorithm::OperationContinueRule().getMainResourceLastOperation(first.get())->getId());
  // A placement without candidates has no plan to read: equal, not a crash.
  fakes::SwitchingOperation bare("bare");
  const aps::OperationSchedule orphan(&bare);
  // The table has no entry for "bare" and would throw if asked, so the answer of 2 also shows that
  // no value is read for the orphan, on either side.
  EXPECT_EQ(2, continueRuleOf({{0, 1}}, first, first, false).compare({&orphan, first.get()}));
  EXPECT_EQ(2, continueRuleOf({{0, 1}}, first, first, true).compare({first.get(), &orphan}));
}

TEST(OperationContinueRule, IsWrittenAsRulesOverTheContinueValuesWhichLeaveTheRegisterAfterwards) {
  objweave::ClassRegister owners;
  algorithm::OperationContinueRule rule;
  testsupport::decodeInto(testsupport::parseJson(R"({"rules": [{"sameProduct": {}}, {"numSpec": {"spec": {"name": "w"}}}]})"),
                          rule, false, &owners);
  ASSERT_EQ(2u, rule.rules.size());
  EXPECT_TRUE(dynamic_cast<algorithm::OperationCompareValueForSameProduct*>(rule.rules[0].get()));
  EXPECT_TRUE(dynamic_cast<algorithm::OperationCompareValueForNumSpec*>(rule.rules[1].get()));
  EXPECT_FALSE(rule.isContinueMode());
  // The same register serves the refused inputs below, so anything left behind by one decode would
  // show up in the next check.
  EXPECT_TRUE(owners.getTable().empty());
  const Json::Value written = testsupport::encodeOf(rule);
  ASSERT_TRUE(written["rules"].isArray());
  EXPECT_TRUE(written["rules"][0].isMember("sameProduct"));

  struct Case {
    const char* json;
    const char* error;
  };
  // A missing "rules" key is refused with the same message as one that is not an array; it is not
  // taken as an empty list. The first row has a valid empty array, so only the extra key can cause
  // its error.
  const std::vector<Case> cases = {
      {R"({"rules": [], "x": 1})", "unknown json key:[x]"},
      {R"({})", "should be a object array"},
      {R"({"rules": {"sameProduct": {}}})", "should be a object array"},
      {R"({"rules": [{"noSuchValue": {}}]})", "noSuchValue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    algorithm::OperationContinueRule refused;
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(c.json), refused, false, &owners); });
    ASSERT_TRUE(thrown.thrown);
    EXPECT_NE(std::string::npos, thrown.what.find(c.error)) << thrown.what;
    EXPECT_TRUE(owners.getTable().empty());
  }
}

TEST(EarlistBeginTimeComparator, BeginsLessThanOneSecondApartAreEqual) {
  struct Case {
    const char* name;
    ptime first;
    ptime second;
    int expected;
  };
  // The two sub-second rows put the later begin once on each side, so the tolerance holds in both
  // directions, and exactly one second already decides.
  const std::vector<Case> cases = {
      {"0.9 s later", at(10), at(10) + milliseconds(900), 2},
      {"0.999999 s earlier", at(10) + microseconds(999999), at(10), 2},
      {"one second earlier", at(10), at(10, 0, 1), 0},
      {"one second later", at(10, 0, 1), at(10), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContinueRulePlant world;
    const ContinueRulePlacement first = world.candidate("M1", c.first);
    const ContinueRulePlacement second = world.candidate("M2", c.second);
    EXPECT_EQ(c.expected, algorithm::ScheduleComparatorForEarlistBeginTime().compare({first.get(), second.get()}));
  }
  ContinueRulePlant world;
  const ContinueRulePlacement first = world.candidate("M1", at(12));
  const ContinueRulePlacement second = world.candidate("M2", at(10));
  const algorithm::ScheduleComparatorForEarlistBeginTime earliest;
  // A missing second placement loses here, whereas the continue rule answers 2 for it.
  EXPECT_EQ(0, earliest.compare({first.get(), nullptr}));
  first->setPlaceholder(true);
  // By time alone the second would win, 10:00 against 12:00. The placeholder flag is checked ahead
  // of that, and ahead of the missing second placement too, which gave 0 before the flag was set.
  EXPECT_EQ(2, earliest.compare({first.get(), second.get()}));
  EXPECT_EQ(2, earliest.compare({first.get(), nullptr}));
}

}  // namespace
