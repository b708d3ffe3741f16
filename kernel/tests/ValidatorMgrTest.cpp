// The validator manager: rules grouped by class in the order classes first
// appear, asked in that order with the first rejection ending the walk, the
// two rule kinds kept apart, erasing one class, counters and trace lines.
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "kernel/manager/ValidatorMgr.h"
#include "kernel/obj/CollocationRuleParameter.h"
#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"
#include "libkestrel/xrule/RuleValidator.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace {

using aps::CollocationRuleParameter;
using aps::UsabilityRuleParameter;

// Some ABIs put a '*' before the names of types local to one translation unit, as these in an
// unnamed namespace are. Dropping it gives the form that the manager's className and trace lines
// are compared with.
std::string typeName(const std::type_info& info) {
  const char* name = info.name();
  return *name == '*' ? name + 1 : name;
}

// A rule that answers as told and writes its label into the test's journal
// each time it is asked.
template <class P>
class Recording : public libkestrel::RuleT<P> {
 public:
  // The journal is borrowed and may be null, in which case nothing is recorded. The threaded test
  // relies on that, since appending to a shared vector from several threads would be a data race.
  Recording(std::string label, std::vector<std::string>* journal) : label_(std::move(label)), journal_(journal) {}
  bool validate(const P&, Json::Value* reason) const override {
    // This expectation runs on each call, so every test using these rules also checks that the
    // manager passes a null reason.
    EXPECT_EQ(reason, nullptr) << "rules get no reason record on this road";
    // The label is written before the rule throws or answers, so the journal lists each rule that
    // was asked, whatever the outcome.
    if (journal_ != nullptr) journal_->push_back(label_);
    if (throws) throw std::runtime_error("rule broke");
    return accepts;
  }
  // Both switches are public so that a test can set them after construction. When throws is set,
  // accepts has no effect.
  bool accepts = true;
  bool throws = false;

 private:
  std::string label_;
  std::vector<std::string>* journal_;
};

// Distinct classes, so that the manager groups them apart.
template <class P>
struct RuleA : Recording<P> {
  using Recording<P>::Recording;
};
template <class P>
struct RuleB : Recording<P> {
  using Recording<P>::Recording;
};
template <class P>
struct RuleC : Recording<P> {
  using Recording<P>::Recording;
};
// Derived from B: erasing B's name must leave it.
template <class P>
struct RuleBDerived : RuleB<P> {
  using RuleB<P>::RuleB;
};

// Neither a usability nor a collocation rule.
struct OtherParameter : libkestrel::RuleParameter {};
// It rejects whatever it is given, so being asked by mistake would end a walk early and show up as
// a failed expectation.
struct OtherRule : libkestrel::RuleT<OtherParameter> {
  bool validate(const OtherParameter&, Json::Value*) const override { return false; }
};

typedef Recording<UsabilityRuleParameter> UsabilityRule;
typedef Recording<CollocationRuleParameter> CollocationRule;

class ValidatorMgrTest : public testing::Test {
 protected:
  // A fresh manager per test: the process-wide one is shared with the
  // enumeration tests.
  aps::ValidatorMgr manager;
  // Rules keep a pointer to this vector, and it lives in the fixture so that it outlasts rules
  // declared inside a test body. Tests with several walks clear it in between to check each walk
  // by itself.
  std::vector<std::string> journal;
  UsabilityRuleParameter usability;
  CollocationRuleParameter collocation;
};

TEST_F(ValidatorMgrTest, WithoutRulesEveryParameterPassesAndOnlyTheTraceLineIsLogged) {
  // The capture has to exist before the first validate call, or that call's line would be missed.
  // Exactly two records means one trace line per call and nothing else at any captured level.
  testsupport::LogCapture log;
  EXPECT_TRUE(manager.validate(usability));
  EXPECT_TRUE(manager.validate(collocation));
  const std::vector<testsupport::LogCapture::Record> records = log.records();
  ASSERT_EQ(records.size(), 2u) << log.text();
  EXPECT_EQ(records[0].level, log4cplus::TRACE_LOG_LEVEL);
  EXPECT_EQ(records[0].message, "validate \n" + typeName(typeid(UsabilityRuleParameter)) + "\n");
  EXPECT_EQ(records[1].message, "validate \n" + typeName(typeid(CollocationRuleParameter)) + "\n");
}

TEST_F(ValidatorMgrTest, RulesAreAskedByClassInOrderOfFirstAppearanceLevelledOnesFirst) {
  RuleA<UsabilityRuleParameter> a1("a1", &journal), a2("a2", &journal), a3("a3", &journal);
  RuleB<UsabilityRuleParameter> b1("b1", &journal);
  RuleC<UsabilityRuleParameter> c1("c1", &journal);
  // The level is set before the rule is handed over, so it is already known when the manager
  // places a3 within its class.
  a3.level = 2;
  manager.addRule({&a1, nullptr, &b1});
  // The null in the first call is skipped. Here a2 joins the class A group although b1 was added
  // in between, c1 opens a third group, and a3 with level 2 goes ahead of a1 and a2. The walk is
  // thus a3, a1, a2, then b1, then c1.
  manager.addRule({&a2, &c1, &a3});

  EXPECT_TRUE(manager.validate(usability));
  EXPECT_EQ(journal, (std::vector<std::string>{"a3", "a1", "a2", "b1", "c1"}));
  const auto& groups = manager.getUsabilityValidator().sameClassRules;
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].className, typeName(typeid(a1)));
  EXPECT_EQ(groups[2].className, typeName(typeid(c1)));
  EXPECT_EQ(a1.passCount, 1u);
  EXPECT_EQ(a3.passCount, 1u);
}

TEST_F(ValidatorMgrTest, TheFirstRejectionEndsTheWalkAndNamesTheRule) {
  RuleA<UsabilityRuleParameter> a("a", &journal);
  RuleB<UsabilityRuleParameter> b("b", &journal);
  RuleC<UsabilityRuleParameter> c("c", &journal);
  // The rejecting rule sits in the middle: a before it must be counted as passed, and c after it
  // must stay at zero in both counters because the walk has ended.
  b.accepts = false;
  manager.addRule({&a, &b, &c});

  testsupport::LogCapture log;
  EXPECT_FALSE(manager.validate(usability));
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a.passCount, 1u);
  EXPECT_EQ(a.failCount, 0u);
  EXPECT_EQ(b.passCount, 0u);
  EXPECT_EQ(b.failCount, 1u);
  EXPECT_EQ(c.passCount + c.failCount, 0u);
  EXPECT_TRUE(log.contains(log4cplus::TRACE_LOG_LEVEL, "failed by reason " + typeName(typeid(b)))) << log.text();
}

TEST_F(ValidatorMgrTest, ADisabledRuleIsNeitherAskedNorCounted) {
  RuleA<UsabilityRuleParameter> off("off", &journal);
  RuleB<UsabilityRuleParameter> on("on", &journal);
  off.enabled = false;
  // The disabled rule would also reject, so a true result below proves it was skipped and not
  // merely left out of the counters.
  off.accepts = false;
  manager.addRule({&off, &on});
  EXPECT_TRUE(manager.validate(usability));
  EXPECT_EQ(journal, std::vector<std::string>{"on"});
  EXPECT_EQ(off.passCount + off.failCount, 0u);
}

TEST_F(ValidatorMgrTest, EachKindOfRuleIsAskedOnlyForItsOwnParameter) {
  RuleA<UsabilityRuleParameter> usable("usability", &journal);
  RuleA<CollocationRuleParameter> together("collocation", &journal);
  OtherRule other;
  usable.accepts = false;
  together.accepts = false;
  // The unrelated rule is added first on purpose: if it were asked, its rejection would end the
  // walk before any label reached the journal. The other two both reject, so each false result
  // must come from the rule of the matching kind, as the journal confirms.
  manager.addRule({&other, &together, &usable});

  EXPECT_FALSE(manager.validate(usability));
  EXPECT_EQ(journal, std::vector<std::string>{"usability"});
  journal.clear();
  EXPECT_FALSE(manager.validate(collocation));
  EXPECT_EQ(journal, std::vector<std::string>{"collocation"});
}

TEST_F(ValidatorMgrTest, ErasingOneClassKeepsEveryOtherRuleInOrderWithItsCounts) {
  RuleA<UsabilityRuleParameter> a("a", &journal);
  RuleB<UsabilityRuleParameter> b1("b1", &journal), b2("b2", &journal);
  RuleBDerived<UsabilityRuleParameter> derived("derived", &journal);
  RuleC<UsabilityRuleParameter> c("c", &journal);
  RuleB<CollocationRuleParameter> together("collocation", &journal);
  // Classes first appear in the order C, B, the class derived from B, A. The rule b2 comes late
  // but joins b1's group, which gives the walk c, b1, b2, derived, a.
  manager.addRule({&c, &b1, &derived, &a, &b2, &together});
  ASSERT_TRUE(manager.validate(usability));
  journal.clear();

  // The same template with the other parameter is a different class with a different name, so it
  // must not match rule a. An unknown name and a null name likewise erase nothing.
  manager.eraseUsabilityRule(typeid(RuleA<CollocationRuleParameter>).name());
  manager.eraseUsabilityRule("no such class");
  manager.eraseUsabilityRule(nullptr);
  EXPECT_TRUE(manager.validate(usability));
  EXPECT_EQ(journal, (std::vector<std::string>{"c", "b1", "b2", "derived", "a"})) << "nothing matched";
  journal.clear();

  // A leading '*' in the given name is ignored when matching. Both rules of class B go, while the
  // derived one stays because its own class name is compared, not its base.
  manager.eraseUsabilityRule(("*" + typeName(typeid(b1))).c_str());
  EXPECT_TRUE(manager.validate(usability));
  EXPECT_EQ(journal, (std::vector<std::string>{"c", "derived", "a"}));
  // Rule c took part in all three usability walks. The erased b1 was asked in the first two and
  // keeps its count of 2.
  EXPECT_EQ(c.passCount, 3u);
  EXPECT_EQ(b1.passCount, 2u) << "erased rules are left alone";
  journal.clear();
  // This rule is also made from the RuleB template, but for collocation, so erasing on the
  // usability side must leave it in place.
  EXPECT_TRUE(manager.validate(collocation));
  EXPECT_EQ(journal, std::vector<std::string>{"collocation"});
}

TEST_F(ValidatorMgrTest, ARuleThatThrowsPassesItOnAndEarlierCountsStay) {
  RuleA<UsabilityRuleParameter> a("a", &journal);
  RuleB<UsabilityRuleParameter> b("b", &journal);
  b.throws = true;
  manager.addRule({&a, &b});
  // The exception leaves validate unchanged. By then a has already been counted, while b gave no
  // answer and so counts neither as passed nor as failed.
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { manager.validate(usability); });
  EXPECT_EQ(thrown.what, "rule broke");
  EXPECT_EQ(a.passCount, 1u);
  EXPECT_EQ(b.passCount + b.failCount, 0u);
}

TEST_F(ValidatorMgrTest, CountsStayExactWhenManyThreadsValidateAtOnce) {
  RuleA<UsabilityRuleParameter> pass("pass", nullptr);
  RuleB<UsabilityRuleParameter> fail("fail", nullptr);
  fail.accepts = false;
  // The passing rule comes first, so every walk asks both rules and updates one counter on each.
  // Rules are added before any thread starts, so the threads share the rule set for validation
  // alone.
  manager.addRule({&pass, &fail});
  const int threads = 4;
  const int calls = 2000;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      // Each thread validates its own parameter, which leaves the manager and the rules' counters
      // as the state under contention.
      UsabilityRuleParameter own;
      for (int i = 0; i < calls; ++i) manager.validate(own);
    });
  }
  // The counters may be read only after all workers have joined. With 4 threads of 2000 calls,
  // each must be exactly 8000, and a lost increment would make it smaller.
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(pass.passCount, static_cast<uint32_t>(threads * calls));
  EXPECT_EQ(fail.failCount, static_cast<uint32_t>(threads * calls));
}

}  // namespace
