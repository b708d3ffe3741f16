// "consolidatedScheduling": which operations need the rule, by the spec
// requirements on their work orders, and how the rule reads its settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "RankedOperation.h"
#include "algorithm/registers/SpecialRuleModulesForQuexal.h"
#include "algorithm/rule/ConsolidatedScheduling.h"
#include "kernel/obj/Spec.h"
#include "objweave/Binder.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace {

using algorithm::ConsolidatedScheduling;

// One spec to put on the work order. The value is parsed as JSON, so 5 and "\"5\"" become a number
// and a string, which the rule must tell apart.
struct ConsolidatedSpec {
  std::string name;
  std::string key;
  std::string value;  // JSON text
};

TEST(ConsolidatedScheduling, AnOperationNeedsTheRuleWhenEveryRequirementIsMet) {
  struct Case {
    const char* name;
    const char* specs;  // the rule's "specs"
    std::vector<ConsolidatedSpec> orderSpecs;
    bool needed;
  };
  // The cases fix how a requirement reads: "*" takes any name or key, while a key left out takes
  // only specs whose key is empty. Each requirement needs one spec that meets it, and one spec may
  // serve several. With "allowed": false, values 5 and 7 meet a requirement on 5 because of the 7,
  // whereas 5 alone does not.
  const Case cases[] = {
      {"no requirement takes every operation", "[]", {{"w", "", "1"}}, true},
      {"no requirement takes an order without specs", "[]", {}, true},
      {"any name and key, value 5", R"([{"name": "*", "key": "*", "value": 5}])", {{"w", "k", "5"}}, true},
      {"any name and key, no spec of value 5", R"([{"name": "*", "key": "*", "value": 5}])", {{"w", "k", "4"}},
       false},
      {"not allowed: a spec of another value meets it",
       R"([{"name": "*", "key": "*", "value": 5, "allowed": false}])", {{"w", "", "5"}, {"h", "", "7"}}, true},
      {"not allowed: the only spec has the value", R"([{"name": "*", "key": "*", "value": 5, "allowed": false}])",
       {{"w", "", "5"}}, false},
      {"without key only specs with an empty key", R"([{"name": "w", "value": 5}])", {{"w", "k", "5"}}, false},
      {"without key an empty-keyed spec meets it", R"([{"name": "w", "value": 5}])", {{"w", "", "5"}}, true},
      {"name must match", R"([{"name": "w", "value": 5}])", {{"h", "", "5"}}, false},
      {"JSON equality: 5 is not \"5\"", R"([{"name": "w", "value": 5}])", {{"w", "", "\"5\""}}, false},
      {"an order without specs meets no requirement", R"([{"name": "*", "key": "*", "value": 5}])", {}, false},
      {"two requirements met by one spec",
       R"([{"name": "w", "value": 5}, {"name": "*", "key": "*", "value": 5}])", {{"w", "", "5"}}, true},
      {"every requirement must be met", R"([{"name": "w", "value": 5}, {"name": "h", "value": 1}])",
       {{"w", "", "5"}, {"h", "", "2"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsolidatedScheduling rule;
    testsupport::decodeInto(testsupport::parseJson(std::string(R"({"specs": )") + c.specs + "}"), rule);
    const auto operation = algorithmtest::RankedOperation::make("op");
    aps::WorkOrder& order = operation->giveWorkOrder();
    // The work order's list takes plain pointers, so this vector owns the specs and has to live
    // until isNeedOperation has been asked.
    std::vector<boost::shared_ptr<aps::Spec>> kept;
    for (const ConsolidatedSpec& s : c.orderSpecs) {
      kept.push_back(boost::make_shared<aps::Spec>());
      kept.back()->name = s.name;
      kept.back()->key = s.key;
      kept.back()->value = testsupport::parseJson(s.value);
      // The pointer stays valid when the vector grows, because growth moves the shared pointers
      // and not the specs they own.
      order.spec.push_back(kept.back().get());
    }
    EXPECT_EQ(c.needed, rule.isNeedOperation(operation.get()));
  }
}

TEST(ConsolidatedScheduling, AnOperationWithoutWorkOrderNeedsOnlyARuleWithoutRequirements) {
  // No work order is given to this operation. An empty requirement list accepts it, and even a
  // requirement open to any name and key refuses it, since there is no spec that could meet it.
  const auto orphan = algorithmtest::RankedOperation::make("orphan");
  ConsolidatedScheduling any;
  testsupport::decodeInto(testsupport::parseJson(R"({"specs": []})"), any);
  EXPECT_TRUE(any.isNeedOperation(orphan.get()));
  ConsolidatedScheduling some;
  testsupport::decodeInto(testsupport::parseJson(R"({"specs": [{"name": "*", "key": "*", "value": 5}]})"), some);
  EXPECT_FALSE(some.isNeedOperation(orphan.get()));
}

TEST(ConsolidatedScheduling, SettingsTheirDefaultsAndErrors) {
  ConsolidatedScheduling rule;
  // An array is accepted as a value just as a number is. The fields left out take their defaults:
  // allowed is true, the key is empty and the duration is zero.
  testsupport::decodeInto(testsupport::parseJson(R"({"specs": [{"name": "w", "value": [1, 2]}]})"), rule);
  ASSERT_EQ(1u, rule.requirements.size());
  EXPECT_TRUE(rule.requirements[0].allowed);
  EXPECT_EQ("", rule.requirements[0].key);
  EXPECT_EQ(boost::posix_time::time_duration(0, 0, 0), rule.duration);
  // Decoding into the same object again shows that "dur" replaces the zero duration from before.
  // The text "01:30:00" becomes one hour and thirty minutes and is encoded back in the same form.
  testsupport::decodeInto(testsupport::parseJson(R"({"specs": [], "dur": "01:30:00"})"), rule);
  EXPECT_EQ(boost::posix_time::time_duration(1, 30, 0), rule.duration);
  EXPECT_EQ("01:30:00", testsupport::encodeOf(rule)["dur"].asString()) << "kept and written back";

  struct Case {
    const char* settings;
    const char* what;
  };
  // "specs" must be present and not null, unlike an empty list, which is valid. Each requirement
  // needs a name and a value, and an unknown key is an error both inside a requirement and beside
  // "specs".
  const Case cases[] = {
      {"{}", "specs"},
      {R"({"specs": null})", "specs"},
      {R"({"specs": [{"name": "w"}]})", "value"},
      {R"({"specs": [{"value": 1}]})", "name"},
      {R"({"specs": [{"name": "w", "value": 1, "colour": 2}]})", "unknown json key:[colour]"},
      {R"({"specs": [], "colour": 2})", "unknown json key:[colour]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // A new rule for each case keeps settings decoded by one case out of the next.
    ConsolidatedScheduling failing;
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(c.settings), failing); });
    EXPECT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    // Only a part of the message is compared, enough to show that it names the setting at fault.
    EXPECT_NE(std::string::npos, thrown.what.find(c.what)) << thrown.what;
  }
}

TEST(ConsolidatedScheduling, TheSpecialRuleRegisterHoldsOnlyThisRule) {
  const algorithm::SpecialRuleModulesForQuexal rules;
  ASSERT_EQ(1u, rules.getTable().size());
  // The table is keyed by the normalised name, so the expected name goes through normalizeName
  // too; comparing with the raw text would tie the test to the way names are normalised.
  EXPECT_EQ(objweave::ClassRegisterBase::normalizeName("consolidatedScheduling"), rules.getTable().begin()->first);
  objweave::JsonDecodeBinder decoder;
  // The shared pointer takes ownership of the created object. The cast then shows that the name
  // leads to the right class, which the size and key of the table alone do not prove.
  const boost::shared_ptr<objweave::Object> made(
      rules.createObj<objweave::Object>("consolidatedScheduling", testsupport::parseJson(R"({"specs": []})"), &decoder));
  EXPECT_TRUE(boost::dynamic_pointer_cast<ConsolidatedScheduling>(made));
}

}  // namespace
