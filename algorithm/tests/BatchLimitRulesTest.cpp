// The library's batch limit rules: which loads each lets through, how they
// are named and what they bind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "algorithm/rule/BatchLimitRules.h"
#include "fakes/PlacedPiece.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Spec.h"
#include "testsupport/Times.h"

namespace {

using aps::BatchLimitRule;
using aps::RegistersKey;
using aps::RegistersManager;

// The three makers give their specs the same name and differ in the C++ type they build. That type
// matters: `numSpec` passes over a string value and `strSpec` over a number.
std::unique_ptr<aps::Spec> numSpec(double v) {
  std::unique_ptr<aps::Spec> s(new aps::SpecT<double>());
  s->name = "width";
  s->value = v;
  return s;
}
std::unique_ptr<aps::Spec> strSpec(const char* v) {
  std::unique_ptr<aps::Spec> s(new aps::SpecT<std::string>());
  s->name = "width";
  s->value = v;
  return s;
}
// The untyped base spec takes any JSON value, so one maker supplies both the number 5 and the text
// "5".
std::unique_ptr<aps::Spec> plainSpec(const Json::Value& v) {
  std::unique_ptr<aps::Spec> s(new aps::Spec());
  s->name = "width";
  s->value = v;
  return s;
}

struct Case {
  const char* settings;  // {"<kind>": {...}}
  // Functions that make the specs, not the specs themselves: a `unique_ptr` cannot be moved out of
  // an initializer list, so a table of them would not compile.
  std::vector<std::function<std::unique_ptr<aps::Spec>()>> values;
  bool passes;
};

TEST(BatchLimitRules, SpecRulesJudgeTheValuesOfTheirSpec) {
  using V = std::function<std::unique_ptr<aps::Spec>()>;
  // Each helper captures a plain value and returns a maker, which keeps the table below short.
  auto n = [](double v) -> V { return [v] { return numSpec(v); }; };
  auto s = [](const char* v) -> V { return [v] { return strSpec(v); }; };
  auto p = [](Json::Value v) -> V { return [v] { return plainSpec(v); }; };
  // Makes a null pointer, standing for a load member without the spec. The rules must step over
  // it.
  const V none = [] { return std::unique_ptr<aps::Spec>(); };
  // The kinds pull in opposite directions. `numSpec` wants values within `maxDifference`, 0 if not
  // given: with 1, the pair 1.0 and 2.0 just passes and 1.0 and 2.5 does not. `strSpec` wants
  // equal texts, and a trailing blank already counts as different. `spec` demands a mix: it passes
  // only once some value differs from the first, so an empty load or a single value fails.
  const std::vector<Case> cases = {
      {R"({"numSpec": {"name": "width"}})", {n(1.0), n(1.5)}, false},
      {R"({"numSpec": {"name": "width"}})", {n(1.0), n(1.0)}, true},
      {R"({"numSpec": {"name": "width", "maxDifference": 1}})", {n(1.0), n(2.0)}, true},
      {R"({"numSpec": {"name": "width", "maxDifference": 1}})", {n(1.0), n(2.5)}, false},
      {R"({"numSpec": {"name": "width", "maxDifference": 1}})", {n(2.0), n(1.5), n(3.1)}, false},
      {R"({"numSpec": {"name": "width"}})", {n(3.0)}, true},
      {R"({"numSpec": {"name": "width"}})", {}, true},
      {R"({"numSpec": {"name": "width"}})", {n(1.0), s("9"), none, n(1.0)}, true},
      {R"({"strSpec": {"name": "width"}})", {s("A"), s("A"), s("A")}, true},
      {R"({"strSpec": {"name": "width"}})", {s("A"), s("A"), s("B")}, false},
      {R"({"strSpec": {"name": "width"}})", {s("A"), n(2.0), none, s("A")}, true},
      {R"({"strSpec": {"name": "width"}})", {s("A"), s("A ")}, false},
      {R"({"spec": {"name": "width"}})", {}, false},
      {R"({"spec": {"name": "width"}})", {p("A")}, false},
      {R"({"spec": {"name": "width"}})", {p("A"), p("A")}, false},
      {R"({"spec": {"name": "width"}})", {p("A"), p("A"), p("B")}, true},
      {R"({"spec": {"name": "width"}})", {p("A"), p("B")}, true},
      // compared as text: numbers equal to the first never make a mix
      {R"({"spec": {"name": "width"}})", {p(5), p(5)}, false},
      {R"({"spec": {"name": "width"}})", {p(5), p("5")}, false},
      {R"({"spec": {"name": "width"}})", {p(5), p(6)}, true},
      {R"({"spec": {"name": "width"}})", {none, p("A"), none, p("A")}, false},
      {R"({"spec": {"name": "width"}})", {none, p("A"), none, p("B")}, true},
  };
  for (const Case& c : cases) {
    const boost::shared_ptr<BatchLimitRule> rule =
        RegistersManager::createObj<boost::shared_ptr<BatchLimitRule>>(RegistersKey::BATCH_LIMIT_RULE, c.settings);
    ASSERT_TRUE(rule) << c.settings;
    // Owns the specs while the parameter holds bare pointers to them. Growing this vector moves
    // the owners but not the specs, so pointers already stored stay valid.
    std::vector<std::unique_ptr<aps::Spec>> owned;
    BatchLimitRule::Parameter parameter;
    // Indexing creates the entry, so the cases without values test an empty list under the name
    // and not a missing one.
    std::vector<aps::Spec*>& entry = parameter.specs["width"];
    for (const auto& make : c.values) {
      owned.push_back(make());
      entry.push_back(owned.back().get());
    }
    std::string shown;
    for (const aps::Spec* spec : entry) shown += (spec ? spec->value.toStyledString() : "(none)\n");
    EXPECT_EQ(c.passes, rule->validate(parameter)) << c.settings << "\n" << shown;
  }
}

// The rule looks its list up under the key followed by the name, here "k1colour". The specs
// themselves are named "width", so it is the map's key that decides and not the name inside a
// spec.
TEST(BatchLimitRules, SpecRulesFindTheirSpecByKeyAndName) {
  const auto rule = RegistersManager::createObj<boost::shared_ptr<BatchLimitRule>>(
      RegistersKey::BATCH_LIMIT_RULE, R"({"strSpec": {"name": "colour", "key": "k1"}})");
  const auto a = strSpec("A");
  const auto b = strSpec("B");
  BatchLimitRule::Parameter parameter;
  parameter.specs["colour"] = {a.get(), b.get()};  // same name, no key part: not the rule's spec
  EXPECT_TRUE(rule->validate(parameter));
  // The same two differing values, now under the rule's own entry, are refused. The pass above
  // thus came from the list not being found.
  parameter.specs["k1colour"] = {a.get(), b.get()};
  EXPECT_FALSE(rule->validate(parameter));

  EXPECT_ANY_THROW(RegistersManager::createObj<boost::shared_ptr<BatchLimitRule>>(RegistersKey::BATCH_LIMIT_RULE,
                                                                                 R"({"numSpec": {"key": "k1"}})"))
      << "a spec rule without the name of its spec";
}

TEST(BatchLimitRules, DifferentProductsRefusesTheSecondOperationOfAProduct) {
  auto product = [](const char* id) {
    auto p = boost::make_shared<aps::Product>();
    p->productId = id;
    return p;
  };
  const auto p1 = product("P1");
  const auto p2 = product("P2");
  const auto p3 = product("P3");
  auto orderOf = [](const boost::shared_ptr<aps::Product>& p) {
    auto o = boost::make_shared<aps::WorkOrder>();
    o->product = p;
    return o;
  };
  // Takes the product straight from the work order, and gives none when there is no order, which
  // is what `loose` relies on.
  struct Op : fakes::OrderedOperation {
    using fakes::OrderedOperation::OrderedOperation;
    boost::shared_ptr<aps::Product> getWorkOrderProduct() const override {
      return workOrder ? workOrder->product : nullptr;
    }
  };
  // `again` shares product P1 with `a` but has its own id and its own work order, so only the
  // product can make them clash.
  Op a{"A", orderOf(p1)}, b{"B", orderOf(p2)}, c{"C", orderOf(p3)}, again{"D", orderOf(p1)}, loose{"E"};
  // Declared outside the lambda because the returned parameter keeps bare pointers to the pieces.
  // Held only inside `load`, they would be gone before the rule looks at them.
  std::vector<boost::shared_ptr<aps::Schedule>> pieces;
  auto load = [&](std::vector<aps::Operation*> ops) {
    BatchLimitRule::Parameter parameter;
    for (aps::Operation* op : ops) {
      pieces.push_back(boost::make_shared<aps::ProcessSchedule>(boost::posix_time::hours(1)));
      pieces.back()->setOperation(op);
      BatchLimitRule::Parameter::ScheduleSpecs member;
      member.schedule = pieces.back().get();
      parameter.scheduleSpecs.push_back(member);
    }
    return parameter;
  };
  const auto rule = RegistersManager::createObj<boost::shared_ptr<BatchLimitRule>>(RegistersKey::BATCH_LIMIT_RULE,
                                                                                   R"({"differentProducts": {}})");
  EXPECT_TRUE(rule->validate(load({})));
  EXPECT_TRUE(rule->validate(load({&a, &b, &c})));
  // The two operations of P1 are not neighbours, since `b` stands between them: the rule must look
  // at the whole load and not just at adjacent members.
  EXPECT_FALSE(rule->validate(load({&a, &b, &again})));
  EXPECT_TRUE(rule->validate(load({&loose, &a, &loose, &b}))) << "an operation without product clashes with none";
  // An empty object is accepted above, while even `name`, which the spec rules require, is refused
  // here.
  EXPECT_ANY_THROW(RegistersManager::createObj<boost::shared_ptr<BatchLimitRule>>(
      RegistersKey::BATCH_LIMIT_RULE, R"({"differentProducts": {"name": "width"}})"))
      << "binds no key at all";
}

}  // namespace
