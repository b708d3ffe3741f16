// The plug-in's ordering and resource strategies on the cases at their
// edges: settings left out, values that tie or differ only in their JSON
// kind, operations without work order, empty plans and both ends of a plan.
// Every strategy is created by name, as configuration creates it.
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TorVenPlant.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/CompareStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "testsupport/Thrown.h"
#include "torven/strategy/ContinuousStrategies.h"

namespace torven_test {
namespace {

using aps::RegistersKey;
using testsupport::at;
typedef aps::CompareStrategy<aps::OperationCompareParameter> OperationRule;
typedef aps::Resource::Block Block;

// Both answers of an ordering rule for one pair: first before second, and
// second before first.
std::pair<bool, bool> bothWays(const OperationRule& rule, aps::Operation& first, aps::Operation& second) {
  // One call cannot tell a tie from the wrong order, since both give false; asking again with the
  // operands swapped does. {true, false} puts first ahead, {false, false} means that neither goes
  // ahead.
  aps::OperationCompareParameter forward;
  forward.first = &first;
  forward.second = &second;
  aps::OperationCompareParameter backward;
  backward.first = &second;
  backward.second = &first;
  return {rule.natureLess(forward), rule.natureLess(backward)};
}

TEST(TorVenOperationRules, AnswerBothWaysAtTheirEdges) {
  OrderedOperation tagged("tagged"), alsoTagged("alsoTagged"), plain("plain"), orderless("orderless");
  tagged.addTag("rush");
  alsoTagged.addTag("rush");
  orderless.addTag("rush");
  // The order goes after the tag is set and the tag stays, so a row below can show that the rule
  // reads the operation's own tags. spec() writes through workOrder, so it must not be called
  // after this line.
  orderless.dropOrder();
  OrderedOperation three("three"), ten("ten"), five("five"), fiveReal("fiveReal"), text("text"), other("other");
  three.spec("width", 3);
  ten.spec("width", 10);
  // jsoncpp gives these two values different kinds, an unsigned integer and a real, and its own ==
  // calls values of different kinds unequal. A tie therefore needs the rule to compare them as
  // numbers. In the same way "3 before 10" rules out text order, where "10" comes before "3".
  five.spec("width", Json::Value(Json::UInt(5)));
  fiveReal.spec("width", 5.0);
  text.spec("width", "narrow");
  other.spec("width", "wide");
  OrderedOperation typeA("typeA"), typeB("typeB"), typeC("typeC"), againA("againA");
  typeA.workOrder->type = "A";
  againA.workOrder->type = "A";
  typeB.workOrder->type = "B";
  typeC.workOrder->type = "C";

  struct Row {
    const char* name;
    const char* rule;
    aps::Operation& first;
    aps::Operation& second;
    std::pair<bool, bool> expected;
  };
  // The demand type rows share the list A, B, A. A takes place 0 and B place 1; the second A adds
  // nothing. If the later entry won, A would move to 2 and fall behind B, and the first of these
  // rows would fail. The unlisted C and a missing work order share the place after B, so they tie.
  const std::vector<Row> rows = {
      {"no tags never decide", R"({"compareByTags": {}})", tagged, plain, {false, false}},
      {"a tagged operation first", R"({"compareByTags": {"tags": ["x", "rush"]}})", tagged, plain, {true, false}},
      {"both tagged tie", R"({"compareByTags": {"tags": ["rush"]}})", tagged, alsoTagged, {false, false}},
      {"own tags, even without work order", R"({"compareByTags": {"tags": ["rush"]}})", orderless, plain,
       {true, false}},
      {"descending tags", R"({"compareByTags": {"tags": ["rush"], "rule": "DESC"}})", tagged, plain, {true, false}},
      {"no spec answers true both ways", R"({"sizeForSpec": {}})", three, ten, {true, true}},
      {"3 before 10", R"({"sizeForSpec": {"spec": {"name": "width"}}})", three, ten, {true, false}},
      {"5 ties with 5.0", R"({"sizeForSpec": {"spec": {"name": "width"}}})", five, fiveReal, {false, false}},
      {"text specs never decide", R"({"sizeForSpec": {"spec": {"name": "width"}}})", text, other, {false, false}},
      {"a missing spec never decides", R"({"sizeForSpec": {"spec": {"name": "width"}}})", three, plain,
       {false, false}},
      {"no work order never decides", R"({"sizeForSpec": {"spec": {"name": "width"}}})", three, orderless,
       {false, false}},
      {"A ranks 0, B 1", R"({"compareByDemandType": {"typesOrder": ["A", "B", "A"]}})", typeA, typeB, {true, false}},
      {"a repeated type keeps its first place", R"({"compareByDemandType": {"typesOrder": ["A", "B", "A"]}})",
       againA, typeA, {false, false}},
      {"unlisted ranks 2, after B", R"({"compareByDemandType": {"typesOrder": ["A", "B", "A"]}})", typeB, typeC,
       {true, false}},
      {"no work order ranks with the unlisted", R"({"compareByDemandType": {"typesOrder": ["A", "B", "A"]}})",
       typeC, orderless, {false, false}},
  };
  for (const Row& row : rows) {
    // A new rule for each row keeps one row's settings from reaching the next. A null rule has to
    // stop the test, as it is dereferenced below; a wrong answer only marks its row and the loop
    // goes on.
    const boost::shared_ptr<OperationRule> rule = created<OperationRule>(RegistersKey::OPERATION_COMPARE, row.rule);
    ASSERT_TRUE(rule) << row.name;
    EXPECT_EQ(row.expected, bothWays(*rule, row.first, row.second)) << row.name;
  }
}

TEST(TorVenOperationRules, RefuseSettingsTheyCannotRead) {
  struct Row {
    const char* json;
    const char* fragment;
  };
  // Letter case counts in a setting's value: DESC is accepted in the test above, desc is refused
  // here. The other rows leave out a required key or add one the reader does not know, which is
  // refused instead of passed over.
  const std::vector<Row> rows = {
      {R"({"compareByTags": {"rule": "desc"}})", "value is [desc]"},
      {R"({"sizeForSpec": {"rule": "desc"}})", "value is [desc]"},
      {R"({"sizeForSpec": {"spec": {"key": "k"}}})", "not found"},
      {R"({"sizeForSpec": {"spec": {"name": "w", "colour": 1}}})", "unknown json key:[colour]"},
      {R"({"compareByDemandType": {}})", "typesOrder not found"},
      {R"({"compareByDemandType": {"typesOrder": ["A"], "rule": "ASC"}})", "unknown json key:[rule]"},
  };
  for (const Row& row : rows) {
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { created<OperationRule>(RegistersKey::OPERATION_COMPARE, row.json); });
    EXPECT_TRUE(thrown.thrown) << row.json;
    EXPECT_NE(std::string::npos, thrown.what.find(row.fragment)) << row.json << ": " << thrown.what;
  }
}

// Resources of one plant and placements on them, each placement's process
// piece over the given hours of the test day.
class TorVenResourceRules : public ::testing::Test {
 protected:
  boost::shared_ptr<aps::OperationSchedule> placement(OrderedOperation& op, const std::string& resource, int begin,
                                                      int end) {
    // A resource the plant already has is used as it is, with the tags or spec requests a test
    // gave it; an unknown name, such as SLOW, gets a bare one over 48 hours.
    if (!plant.resources.count(resource)) plant.resource(resource, Block(at(0), at(48), 1));
    const boost::shared_ptr<aps::OperationSchedule> schedule =
        plant.schedule(op, resource, boost::none, boost::posix_time::hours(end - begin), boost::none);
    // The times are written on the process piece directly, so a placement can be rated at chosen
    // hours without standing on the resource's plan. Only placed() below puts one on the plan,
    // where later ratings meet it as a neighbour.
    schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule)->setTimeBlock(Block(at(begin), at(end), 1));
    return schedule;
  }
  void placed(OrderedOperation& op, const std::string& resource, int begin) {
    plant.place(placement(op, resource, begin, begin + 1), at(begin));
  }
  static double rating(const aps::ResourceCompareStrategy& rule, const aps::OperationSchedule& schedule) {
    return rule.getCompareValue(aps::ResourceCompareStrategy::CompareParameter{&schedule});
  }

  fakes::SwitchPlant plant;
};

TEST_F(TorVenResourceRules, ContinuityScoresTheNeighboursOnThePlan) {
  const boost::shared_ptr<aps::ResourceCompareStrategy> rule = created<aps::ResourceCompareStrategy>(
      RegistersKey::RESOURCE_COMPARE,
      R"({"compareForContinue": {"continueProperties": [{"WOProperty": {"name": "productCode"}},
                                                         {"spec": {"name": "colour"}}]}})");
  OrderedOperation op("op"), sameBefore("sameBefore"), sameAfter("sameAfter"), colourOnly("colourOnly");
  // An OrderedOperation makes "P-" plus its id unless told otherwise, so op already makes P-op.
  // The two makes() calls give the neighbours that same product, while colourOnly keeps
  // P-colourOnly and can match by its colour alone.
  op.spec("colour", "red");
  colourOnly.spec("colour", "red");
  sameBefore.makes("P-op");
  sameAfter.makes("P-op");
  placed(sameBefore, "M1", 0);
  placed(sameAfter, "M1", 4);
  placed(colourOnly, "M2", 1);
  placed(sameAfter, "M2", 4);
  plant.resource("EMPTY", Block(at(0), at(48), 1));

  // The two listed properties weigh 2 and 1, the earlier one more, and the score adds what each
  // neighbour matches. M1 holds placements at 0 to 1 and 4 to 5, M2 at 1 to 2 and 4 to 5, so the
  // hours given to placement() choose which of them stand before and after.
  EXPECT_EQ(4.0, rating(*rule, *placement(op, "M1", 2, 3))) << "the same product both sides: 2 + 2";
  EXPECT_EQ(3.0, rating(*rule, *placement(op, "M2", 2, 3))) << "the spec before, the product after: 1 + 2";
  EXPECT_EQ(2.0, rating(*rule, *placement(op, "M1", 6, 7))) << "after the last: the one before alone";
  EXPECT_EQ(1.0, rating(*rule, *placement(op, "M2", 0, 1))) << "before the first: the next one alone";
  EXPECT_EQ(0.0, rating(*rule, *placement(op, "EMPTY", 2, 3))) << "an empty plan: no neighbour";

  OrderedOperation orderless("orderless");
  orderless.dropOrder();
  EXPECT_EQ(0.0, rating(*rule, *placement(orderless, "M1", 2, 3))) << "no product: not the same";
}

TEST_F(TorVenResourceRules, MostSuitableSpecPrefersTheClosestLimitAbove) {
  const boost::shared_ptr<aps::ResourceCompareStrategy> rule = created<aps::ResourceCompareStrategy>(
      RegistersKey::RESOURCE_COMPARE, R"({"mostSuitableSpec": {"spec": {"name": "load"}}})");
  OrderedOperation op("op");
  op.spec("load", 30);
  // specReqs takes bare pointers, so this vector owns the requests and has to outlive the ratings
  // below.
  std::vector<boost::shared_ptr<aps::SpecReq>> requests;
  const std::vector<std::pair<std::string, unsigned long>> limits = {{"R40", 40}, {"R100", 100}, {"R20", 20}};
  for (const auto& limit : limits) {
    plant.resource(limit.first, Block(at(0), at(48), 1));
    requests.push_back(numericRequest("load", limit.second));
    plant.resources.at(limit.first)->specReqs.push_back(requests.back().get());
  }
  // The rating is the operation's value less the limit: 30 - 40 = -10 and 30 - 100 = -70, so the
  // tighter limit rates higher. The limits are unsigned long, and a subtraction in that type would
  // wrap to a huge positive number. R20 cannot take 30 and gets the lowest double, below both
  // differences.
  EXPECT_EQ(-10.0, rating(*rule, *placement(op, "R40", 0, 1)));
  EXPECT_EQ(-70.0, rating(*rule, *placement(op, "R100", 0, 1)));
  EXPECT_EQ(std::numeric_limits<double>::lowest(), rating(*rule, *placement(op, "R20", 0, 1)));

  auto text = boost::make_shared<aps::SpecReqT<std::string>>();
  text->name = "load";
  plant.resource("TEXT", Block(at(0), at(48), 1));
  plant.resources.at("TEXT")->specReqs.push_back(text.get());
  EXPECT_EQ(0.0, rating(*rule, *placement(op, "TEXT", 0, 1))) << "a text request has no limit";
  OrderedOperation orderless("orderless");
  orderless.dropOrder();
  EXPECT_EQ(0.0, rating(*rule, *placement(orderless, "R40", 0, 1)));
}

TEST_F(TorVenResourceRules, ResourceTagRatesTagAndDueDate) {
  const boost::shared_ptr<aps::ResourceCompareStrategy> rule = created<aps::ResourceCompareStrategy>(
      RegistersKey::RESOURCE_COMPARE, R"({"compareByResourceTag": {"tag": "fast"}})");
  plant.resource("FAST", Block(at(0), at(48), 1));
  plant.resources.at("FAST")->tags.insert("fast");
  OrderedOperation op("op");
  // The four ratings follow 1, plus 2 for being on time, plus 1 for the tag. Time counts for more
  // than the tag, so SLOW on time (3) beats FAST late (2). The due time is hour 3, hence 2 to 3 is
  // on time and 3 to 4 is late.
  op.workOrder->dueDate = at(3);
  EXPECT_EQ(4.0, rating(*rule, *placement(op, "FAST", 2, 3))) << "ending at the due time is on time";
  EXPECT_EQ(3.0, rating(*rule, *placement(op, "SLOW", 2, 3)));
  EXPECT_EQ(2.0, rating(*rule, *placement(op, "FAST", 3, 4)));
  EXPECT_EQ(1.0, rating(*rule, *placement(op, "SLOW", 3, 4)));

  aps::ScheduleComparatorParameter untagged;
  const auto onTime = placement(op, "SLOW", 2, 3);
  const auto late = placement(op, "SLOW2", 3, 4);
  untagged.first = onTime.get();
  untagged.second = late.get();
  // By themselves these two rate 3 and 1, yet the comparison gives 0: the ratings do not count
  // while neither resource has the tag.
  EXPECT_EQ(0.0, rule->doCompare(untagged)) << "neither passes the tag test";
  const auto tagged = placement(op, "FAST", 3, 4);
  // From here the parameter holds one tagged placement in spite of its name. The untagged one on
  // time rates 3 and the tagged late one 2, so the result is above zero, for the first.
  untagged.second = tagged.get();
  EXPECT_EQ(1.0, rule->doCompare(untagged)) << "one passes: the ratings decide";

  OrderedOperation orderless("orderless");
  orderless.dropOrder();
  EXPECT_EQ(4.0, rating(*rule, *placement(orderless, "FAST", 40, 41))) << "without work order, on time";
}

TEST(TorVenPropertyKinds, WOPropertyTakesOnlyItsTwoNames) {
  // Letter case counts in this name too: ProductCode is refused where productCode works in the
  // continuity test. The message says that only id and productCode are supported and quotes the
  // value it got.
  const testsupport::Thrown thrown = testsupport::thrownBy([] {
    created<aps::ResourceCompareStrategy>(
        RegistersKey::RESOURCE_COMPARE,
        R"({"compareForContinue": {"continueProperties": [{"WOProperty": {"name": "ProductCode"}}]}})");
  });
  EXPECT_NE(std::string::npos, thrown.what.find("WOProperty 配置错误，只支持 id, productCode, 当前值为:ProductCode"))
      << thrown.what;
  const testsupport::Thrown unknownKind = testsupport::thrownBy([] {
    created<aps::ResourceCompareStrategy>(RegistersKey::RESOURCE_COMPARE,
                                          R"({"compareForContinue": {"continueProperties": [{"colour": {}}]}})");
  });
  EXPECT_NE(std::string::npos, unknownKind.what.find("colour")) << unknownKind.what;
  for (const char* kind : {"woproperty", "spec"}) {
    EXPECT_EQ(0u, aps::RegistersManager::getRegister(RegistersKey::RESOURCE_COMPARE)->getTable().count(kind))
        << kind << ": the kinds stay in the strategy's own register";
  }
}

TEST_F(TorVenResourceRules, ContinuousSpecsRateTheLastScheduleOnEachCandidate) {
  const auto rule = boost::dynamic_pointer_cast<torven::ContinuousScheduleForMultiSpec>(
      created<aps::BestMatchWithPrevStrategy>(RegistersKey::CONTINUOUES_STRATEGY,
                                              R"({"continuousForSpecs": {"specs": [{"name": "a"}, {"name": "b"}]}})"));
  ASSERT_TRUE(rule);
  OrderedOperation op("op"), lastA("lastA"), lastB("lastB");
  op.spec("a", 1);
  op.spec("b", 2);
  lastA.spec("a", 7);
  lastB.spec("b", 8);
  placed(lastA, "R1", 0);
  placed(lastB, "R2", 0);
  plant.resource("R3", Block(at(0), at(48), 1));
  op.mains = {plant.candidate("R1"), plant.candidate("R2")};

  // Without a value in the settings, position a is 1 for R1 although 7 and 1 differ; lastA has no
  // b, so that position is 0. getCompareValue below folds all the specs into one number instead,
  // and the two methods also differ on an empty plan.
  EXPECT_EQ((std::vector<double>{1, 0}), rule->getCompareValues(&op, plant.candidate("R1").get()));
  // The candidates are taken in the order of op.mains. R1 gives {1, 0}, and R2 then replaces it
  // with {0, 1} because its second position is greater, even though its first is smaller. A
  // lexicographic maximum would have kept {1, 0}.
  EXPECT_EQ((std::vector<double>{0, 1}), rule->getBestCompareValues(&op)) << "any greater position replaces";
  EXPECT_EQ(1.0, rule->getCompareValue(&op, plant.candidate("R3").get())) << "an empty plan, all or nothing";
  EXPECT_EQ((std::vector<double>{0, 0}), rule->getCompareValues(&op, plant.candidate("R3").get()))
      << "an empty plan, spec by spec";
  EXPECT_EQ(0.0, rule->getCompareValue(&op, plant.candidate("R1").get())) << "7 is not 1";

  // lastA's process piece ends at 1:00 on R1; both bounds count.
  const char* const kEffective = R"({"continuousForSpecs": {"specs": [{"name": "a", "value": 1}],
      "effectiveTime": {"timeBegin": "2021-03-04 00:00:00", "timeEnd": "%s"}}})";
  auto within = [&](const char* end) {
    char json[512];
    std::snprintf(json, sizeof json, kEffective, end);
    return boost::dynamic_pointer_cast<torven::ContinuousScheduleForMultiSpec>(
        created<aps::BestMatchWithPrevStrategy>(RegistersKey::CONTINUOUES_STRATEGY, json));
  };
  OrderedOperation one("one");
  one.spec("a", 1.0);
  // spec() puts the same pointer into specs and into the work order, so changing the value here
  // changes the work order's spec as well. The integer 1 and the real 1.0 of one differ in JSON
  // kind only.
  lastA.specs.front()->value = 1;
  const fakes::SwitchPlant::Candidate r1 = plant.candidate("R1");
  EXPECT_EQ((std::vector<double>{1}), within("2021-03-04 01:00:00")->getCompareValues(&one, r1.get()))
      << "the end on the bound: still in effect; 1 equals 1.0";
  EXPECT_EQ((std::vector<double>{0}), within("2021-03-04 00:59:59")->getCompareValues(&one, r1.get()))
      << "ending after the effective time";
  lastA.specs.front()->value = 2;
  EXPECT_EQ((std::vector<double>{0}), within("2021-03-04 01:00:00")->getCompareValues(&one, r1.get()))
      << "the expected value needs both sides equal to it";
  const testsupport::Thrown strict = testsupport::thrownBy([] {
    created<aps::BestMatchWithPrevStrategy>(RegistersKey::CONTINUOUES_STRATEGY,
                                            R"({"continuousForSpecs": {"specs": [{"name": "a", "colour": 1}]}})");
  });
  EXPECT_NE(std::string::npos, strict.what.find("unknown json key:[colour]")) << strict.what;
  // The key specs must be present, but its list may be empty: TorVenLoadTest creates this strategy
  // that way.
  const testsupport::Thrown noSpecs = testsupport::thrownBy([] {
    created<aps::BestMatchWithPrevStrategy>(RegistersKey::CONTINUOUES_STRATEGY, R"({"continuousForSpecs": {}})");
  });
  EXPECT_NE(std::string::npos, noSpecs.what.find("specs not found")) << noSpecs.what;

  const auto groups = created<aps::BestMatchWithPrevStrategy>(RegistersKey::CONTINUOUES_STRATEGY,
                                                              R"({"continuousForAnySpecGroup": {"specs": []}})");
  // compare() returns a code, not a truth value: 2 for equal, and in the cases below 0 for the
  // first operation and 1 for the second.
  EXPECT_EQ(2, groups->compare(&op, &lastA)) << "no group: equal";
  const auto anyGroup = created<aps::BestMatchWithPrevStrategy>(
      RegistersKey::CONTINUOUES_STRATEGY, R"({"continuousForAnySpecGroup": {"specs": [[{"name": "c"}], []]}})");
  OrderedOperation orderless("orderless");
  orderless.dropOrder();
  // Both operations have a work order and so match the empty group, yet the answer is 0. A 0
  // therefore does not mean that the second one failed to match.
  EXPECT_EQ(0, anyGroup->compare(&lastA, &op)) << "an empty group matches every operation with a work order";
  EXPECT_EQ(1, anyGroup->compare(&orderless, &op)) << "without work order no group matches";
}

}  // namespace
}  // namespace torven_test
