/*
 * Checks the JSON and text forms in which broken rules are reported. The layers build on each
 * other: a RuleReason describes one rule and its detail, a RuleValidatorReason groups such reasons
 * with reference objects, and a ValidatorReason collects those groups by validator name. The
 * fixture makes one rule through a register, and the tests wrap it in reasons with differing
 * details. Null pointers, empty lists and odd details are included to fix what each form does with
 * them.
 */
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "libkestrel/xrule/RuleParameter.h"
#include "libkestrel/xrule/RuleReason.h"
#include "libkestrel/xrule/RuleT.h"
#include "libkestrel/xrule/RuleValidatorReason.h"
#include "libkestrel/xrule/SimpleValidatorReason.h"
#include "libkestrel/xrule/ValidatorReason.h"
#include "objweave/ClassRegister.h"
#include "testsupport/Json.h"

using namespace libkestrel;

namespace {

struct NoParameter : RuleParameter {};

class SizeRule : public RuleT<NoParameter> {
 public:
  // Ties the JSON key "max" to the member, with the current value as the default.
  void setBind(objweave::Binder* binder, bool) { binder->bind("max", max, &max); }
  bool validate(const NoParameter&, Json::Value*) const override { return false; }
  int max = 1;
};

using testsupport::parseJson;

class FailReasonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two values differ on purpose: 9 is the registered base property and 2 the parameter of
    // this object, so a mix-up shows in the JSON.
    reg_.regClass<SizeRule>("sizeRule", parseJson(R"({"max":9})"));
    rule_.reset(reg_.createObj<Rule>("sizeRule", parseJson(R"({"max":2})"), nullptr));
  }

  // A reason of rule_ with the given detail (null text: no detail).
  boost::shared_ptr<RuleReason> reason(const char* detailJson) {
    // Stays null without a text. The RuleReason constructor takes the pointer by reference and
    // empties it.
    std::unique_ptr<Json::Value> detail;
    if (detailJson != nullptr) detail.reset(new Json::Value(parseJson(detailJson)));
    return boost::make_shared<RuleReason>(rule_.get(), detail);
  }

  // The text of a type name depends on the compiler, so it is read at run time and not written
  // into the expected JSON.
  std::string className() const { return typeid(*rule_).name(); }

  objweave::ClassRegister reg_;
  // Declared after reg_, so the rule is destroyed before the register that made it.
  std::unique_ptr<Rule> rule_;
};

}  // namespace

TEST_F(FailReasonTest, RuleReasonDescribesTheRuleAndOwnsTheDetail) {
  std::unique_ptr<Json::Value> detail(new Json::Value(parseJson(R"({"reasonStr":"too big"})")));
  RuleReason withDetail(rule_.get(), detail);
  EXPECT_EQ(nullptr, detail) << "the detail moved into the reason";
  Json::Value expected = parseJson(R"({"ruleProperty":{"baseProperty":{"max":9},"originParameter":{"max":2}},
                                   "ruleName":"sizeRule", "detailInfo":{"reasonStr":"too big"}})");
  expected["ruleClassName"] = className();
  EXPECT_EQ(expected, withDetail.getJsonValueInfo());

  std::unique_ptr<Json::Value> none;
  // The empty pointer is still empty afterwards, so it can serve again for the reasons below.
  RuleReason withoutDetail(rule_.get(), none);
  // Without a detail the key is missing altogether, not present as null.
  expected.removeMember("detailInfo");
  EXPECT_EQ(expected, withoutDetail.getJsonValueInfo());

  // A rule not made by a register: named by its type, no property record.
  SizeRule plain;
  RuleReason plainReason(&plain, none);
  EXPECT_EQ(typeid(SizeRule).name(), plainReason.getJsonValueInfo()["ruleName"].asString());
  EXPECT_TRUE(plainReason.getJsonValueInfo()["ruleProperty"].isNull());

  EXPECT_THROW(RuleReason(nullptr, none), std::invalid_argument);
  // An empty list gives null, not []. Below, three pointers of which one is null give two
  // elements: nulls are skipped.
  EXPECT_TRUE(RuleReason::getJsonFromObj({}).isNull());
  EXPECT_EQ(2u, RuleReason::getJsonFromObj({reason(nullptr), nullptr, reason("1")}).size());
}

TEST_F(FailReasonTest, RuleValidatorReasonJsonAndFlatForms) {
  RuleValidatorReason empty;
  // With no reference objects the key is left out of the nested form, while an empty reason list
  // shows as null.
  EXPECT_EQ(parseJson(R"({"ruleReasonList":null})"), empty.getJsonValueInfo());
  EXPECT_TRUE(empty.getJsonValueInfoV2().empty());

  RuleValidatorReason noRefs;
  noRefs.ruleReasonList = {reason(R"({"reasonStr":"x"})"), reason(nullptr)};
  Json::Value json = noRefs.getJsonValueInfo();
  EXPECT_FALSE(json.isMember("refObjList"));
  ASSERT_EQ(2u, json["ruleReasonList"].size());
  EXPECT_EQ("x", json["ruleReasonList"][0]["detailInfo"]["reasonStr"].asString());
  std::vector<Json::Value> flat = noRefs.getJsonValueInfoV2();
  ASSERT_EQ(2u, flat.size());
  for (const auto& item : flat) {
    // Unlike the nested form, the flat form keeps refObjList in each item and sets it to null when
    // there are none.
    EXPECT_TRUE(item.isMember("refObjList"));
    EXPECT_TRUE(item["refObjList"].isNull());
  }

  RuleValidatorReason withRefs;
  withRefs.refObjList = {"op1", "res2"};
  withRefs.ruleReasonList = {reason(nullptr)};
  EXPECT_EQ(parseJson(R"(["op1","res2"])"), withRefs.getJsonValueInfo()["refObjList"]);
  // Both reasons come from the same rule without a detail, so the JSON of one serves as the
  // expectation for the other.
  Json::Value expectedFlat = noRefs.ruleReasonList[1]->getJsonValueInfo();
  expectedFlat["refObjList"] = parseJson(R"(["op1","res2"])");
  EXPECT_EQ(std::vector<Json::Value>{expectedFlat}, withRefs.getJsonValueInfoV2());
}

TEST_F(FailReasonTest, ValidatorReasonJsonFlatAndSimpleForms) {
  ValidatorReason empty("op");
  EXPECT_EQ(parseJson(R"({"refObj":"op","ruleValidatorReasonList":null})"), empty.getJsonValueInfo());
  // With nothing broken there is no rulesBreak key, so readers of this form must test for it.
  EXPECT_EQ(parseJson(R"({"refObj":"op"})"), empty.getJsonValueInfoV2());
  EXPECT_EQ(0u, empty.getFailedReasonCount());
  EXPECT_TRUE(empty.toSimple()->breakRuleInfos.empty());
  EXPECT_EQ("{\n\t\"refObj\" : \"op\",\n\t\"ruleValidatorReasonList\" : null\n}\n", empty.toStr());

  auto first = boost::make_shared<RuleValidatorReason>();
  first->refObjList = {"r1"};
  // The second reasonStr is a number, to see that it is not turned into text.
  first->ruleReasonList = {reason(R"({"reasonStr":"late"})"), reason(R"({"reasonStr":7})")};
  auto second = boost::make_shared<RuleValidatorReason>();
  second->ruleReasonList = {reason(nullptr)};
  auto emptyOne = boost::make_shared<RuleValidatorReason>();
  ValidatorReason v("op");
  // A null entry and an empty one stand between the filled ones, so the order and the counts have
  // to survive both.
  v.entries = {{"usability", first}, {"none", nullptr}, {"empty", emptyOne}, {"collocation", second}};

  EXPECT_EQ(3u, v.getFailedReasonCount());
  const auto reasons = v.getFailedReasons();
  ASSERT_EQ(3u, reasons.size());
  // Compares pointers: the list shares the reason objects and does not copy them.
  EXPECT_EQ(first->ruleReasonList[0], reasons[0]);
  EXPECT_EQ(first->ruleReasonList[1], reasons[1]);
  EXPECT_EQ(second->ruleReasonList[0], reasons[2]);

  const auto simple = v.toSimple();
  ASSERT_EQ(3u, simple->breakRuleInfos.size());
  EXPECT_EQ("sizeRule", simple->breakRuleInfos[0].ruleName);
  EXPECT_EQ("late", simple->breakRuleInfos[0].reasonStr);
  EXPECT_EQ("", simple->breakRuleInfos[1].reasonStr) << "a number is no reason text";
  EXPECT_EQ("", simple->breakRuleInfos[2].reasonStr) << "no detail";

  const Json::Value json = v.getJsonValueInfo();
  // The nested form keeps all 4 entries, the null one included, while the flat form below has just
  // the 3 reasons.
  ASSERT_EQ(4u, json["ruleValidatorReasonList"].size());
  EXPECT_EQ("usability", json["ruleValidatorReasonList"][0]["ruleValidatorName"].asString());
  EXPECT_EQ(first->getJsonValueInfo(), json["ruleValidatorReasonList"][0]["ruleValidatorReason"]);
  EXPECT_TRUE(json["ruleValidatorReasonList"][1]["ruleValidatorReason"].isNull());
  EXPECT_EQ(parseJson(R"({"ruleReasonList":null})"), json["ruleValidatorReasonList"][2]["ruleValidatorReason"]);

  const Json::Value flat = v.getJsonValueInfoV2();
  EXPECT_EQ((std::vector<std::string>{"refObj", "rulesBreak"}), flat.getMemberNames());
  ASSERT_EQ(3u, flat["rulesBreak"].size());
  // Item 1 is the second reason of the first group; it repeats the references of its group, so
  // each item can be read alone.
  EXPECT_EQ(parseJson(R"(["r1"])"), flat["rulesBreak"][1]["refObjList"]);
  EXPECT_TRUE(flat["rulesBreak"][2]["refObjList"].isNull());
  EXPECT_EQ(std::string::npos, flat.toStyledString().find("usability")) << "validator names stay out";

  // Detail that is not an object, or "reasonStr" null: empty text, no crash.
  ValidatorReason odd("op");
  auto oddReasons = boost::make_shared<RuleValidatorReason>();
  // An array detail must be caught before "reasonStr" is looked up, and a null value must not pass
  // as a string.
  oddReasons->ruleReasonList = {reason("[1]"), reason(R"({"reasonStr":null})")};
  odd.entries = {{"x", oddReasons}};
  const auto oddSimple = odd.toSimple();
  ASSERT_EQ(2u, oddSimple->breakRuleInfos.size());
  for (const auto& info : oddSimple->breakRuleInfos) EXPECT_EQ("", info.reasonStr);
}
