// The run's scheduling parameter read from configuration: defaults, the
// direction word, which register each strategy key resolves names in, the
// shared direction, and the errors a bad configuration gives.
#include "algorithm/obj/DefaultSchedulingParameter.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "fakes/RecordingAssignStrategy.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/objweave.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using algorithm::DefaultSchedulingParameter;
using aps::DirectionEnum;
using fakes::RecordingAssignStrategy;
using testsupport::parseJson;
using testsupport::thrownBy;
using testsupport::timeOf;

// The type expected behind the base pointer sortStrategyForResource; tests cast to it to reach its
// strategies list.
typedef aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> WeightedComparator;

// Stand-ins for the strategy families, one per register.
struct OperationOrderProbe : aps::CompareStrategy<aps::OperationCompareParameter> {
  // Ranks no operation before another. The tests look only at the probe's type and at the order
  // its base class holds.
  bool natureLess(const aps::OperationCompareParameter&) const override { return false; }
};
// Gives each placement the same value; only the type matters, to prove which register a name was
// found in.
struct ResourceRankProbe : aps::ResourceCompareStrategy {
  double getCompareValue(const CompareParameter&) const override { return 0; }
};

// Holds the members without the enclosing braces, so that withRequired can append more of them.
// The two keys are the ones whose absence makes decoding fail.
const char* const kRequired = R"("sortStrategyForOperation": {"strategies": []}, "assignStrategyForOperation": {"recording": {}})";

// Adds the comma only when there is something to add: an empty argument gives just the two
// required members in braces, while "a": 1 is appended after ", ". A trailing comma would not be
// valid JSON.
std::string withRequired(const std::string& members) {
  return "{" + std::string(kRequired) + (members.empty() ? "" : ", " + members) + "}";
}

// Puts the probe classes into the shared registers for each test and offers shortcuts for decoding
// and for reaching the recording strategy. GoogleTest builds a new fixture object per test, so
// backups and registrations are made afresh each time.
class DefaultSchedulingParameterTest : public testing::Test {
 protected:
  void SetUp() override {
    // The three backups come before the first regClass, so they are taken of registers that do not
    // hold this test's probes yet. There is no TearDown: the handles in scopes are what the
    // fixture lets go of at its end.
    scopes.push_back(family(aps::RegistersKey::OPERATION_COMPARE).backup());
    scopes.push_back(family(aps::RegistersKey::RESOURCE_COMPARE).backup());
    scopes.push_back(family(aps::RegistersKey::ASSIGN_STRATEGY).backup());
    family(aps::RegistersKey::OPERATION_COMPARE).regClass<OperationOrderProbe>("orderProbe");
    family(aps::RegistersKey::RESOURCE_COMPARE).regClass<ResourceRankProbe>("rankProbe");
    family(aps::RegistersKey::ASSIGN_STRATEGY).regClass<RecordingAssignStrategy>("recording");
  }

  // Returns a reference on purpose: a copy would take the registrations without the shared
  // register, and so the decoder, ever seeing them.
  static objweave::ClassRegister& family(const std::string& key) {
    return aps::RegistersManager::getOrCreateRegister(key);
  }

  // Gives null when no assign strategy is set or when it is of another type. The pointer does not
  // own the strategy, which lives as long as something such as the parameter holds it.
  static RecordingAssignStrategy* recorder(const DefaultSchedulingParameter& parameter) {
    return dynamic_cast<RecordingAssignStrategy*>(parameter.assignStrategyForOperation.get());
  }

  // Decodes into an object that already exists, so a second call on the same parameter starts from
  // what the first one left. Several tests rely on this to tell kept members from reset ones.
  // Unless lenient is set, an unknown member is an error.
  static void bind(DefaultSchedulingParameter& parameter, const std::string& text, bool lenient = false) {
    testsupport::decodeInto(parseJson(text), parameter, lenient);
  }

  // Holding the handles as shared_ptr<void> hides their type but keeps their deleters, so each is
  // still released properly when the fixture is destroyed.
  std::vector<boost::shared_ptr<void>> scopes;
};

TEST_F(DefaultSchedulingParameterTest, ANewInstanceHasTheDefaultHorizonAndNothingElse) {
  // Nothing is decoded here, so the horizon must come from construction itself, while the
  // direction stays unset until a decode succeeds.
  const DefaultSchedulingParameter parameter;
  EXPECT_EQ(parameter.beginTime, timeOf("1990-01-01 00:00:00"));
  EXPECT_EQ(parameter.endTime, timeOf("9999-01-01 00:00:00"));
  EXPECT_FALSE(parameter.sortStrategyForOperation);
  EXPECT_FALSE(parameter.sortStrategyForResource);
  EXPECT_FALSE(parameter.assignStrategyForOperation);
  EXPECT_FALSE(parameter.scheduleDirection);
}

TEST_F(DefaultSchedulingParameterTest, TheTwoRequiredKeysAloneGiveTheDefaultHorizonForwardsWithoutResourceRanking) {
  DefaultSchedulingParameter parameter;
  bind(parameter, withRequired(""));
  EXPECT_EQ(parameter.beginTime, timeOf("1990-01-01 00:00:00"));
  EXPECT_EQ(parameter.endTime, timeOf("9999-01-01 00:00:00"));
  // Decoding creates a direction object even without the key, unlike construction, which leaves
  // the pointer null.
  ASSERT_TRUE(parameter.scheduleDirection);
  EXPECT_EQ(*parameter.scheduleDirection, DirectionEnum::Positive);
  EXPECT_FALSE(parameter.sortStrategyForResource);
  ASSERT_TRUE(parameter.sortStrategyForOperation);
  EXPECT_TRUE(parameter.sortStrategyForOperation->strategies.empty());
}

TEST_F(DefaultSchedulingParameterTest, EveryKeyIsRead) {
  DefaultSchedulingParameter parameter;
  bind(parameter, R"({"sortStrategyForResource": {"strategies": [{"rankProbe": {}}]},
                      "sortStrategyForOperation": {"strategies": [{"orderProbe": {"rule": "DESC"}}],
                                                   "inWorkOrder": true, "checkNeighbor": true},
                      "assignStrategyForOperation": {"recording": {}},
                      "beginTime": "2021-03-04 00:00:00", "endTime": "2021-03-11 00:00:00",
                      "scheduleDirection": "Reverse"})");
  // The cast checks that a ranking object with a strategies list is decoded into the weighted
  // comparator; the base pointer alone would not show the list.
  auto* ranking = dynamic_cast<WeightedComparator*>(parameter.sortStrategyForResource.get());
  ASSERT_NE(ranking, nullptr);
  ASSERT_EQ(ranking->strategies.size(), 1u);
  EXPECT_NE(dynamic_cast<ResourceRankProbe*>(ranking->strategies[0].get()), nullptr);
  const aps::DefaultOperationSelectStrategy& selection = *parameter.sortStrategyForOperation;
  ASSERT_EQ(selection.strategies.size(), 1u);
  // The strategy's "rule" member ends up in the field order. The size is asserted first so that
  // index 0 exists.
  EXPECT_EQ(selection.strategies[0]->order, aps::CompareOrderEnum::DESC);
  EXPECT_TRUE(selection.inWorkOrder);
  EXPECT_TRUE(selection.checkNeighbor);
  ASSERT_NE(recorder(parameter), nullptr);
  EXPECT_EQ(parameter.beginTime, timeOf("2021-03-04 00:00:00"));
  EXPECT_EQ(parameter.endTime, timeOf("2021-03-11 00:00:00"));
  EXPECT_EQ(*parameter.scheduleDirection, DirectionEnum::Reverse);
}

TEST_F(DefaultSchedulingParameterTest, TheDirectionWordIsReadInAnyLetterCase) {
  struct Case {
    const char* member;
    DirectionEnum::Type expected;
  };
  // The last two rows cover null and an absent key, which both give Positive. An empty string is
  // different: it is a value that cannot be read and is among the errors tested further down.
  const std::vector<Case> cases = {
      {R"("scheduleDirection": "Reverse")", DirectionEnum::Reverse},
      {R"("scheduleDirection": "REVERSE")", DirectionEnum::Reverse},
      {R"("scheduleDirection": "reverse")", DirectionEnum::Reverse},
      {R"("scheduleDirection": "POSITIVE")", DirectionEnum::Positive},
      {R"("scheduleDirection": "positive")", DirectionEnum::Positive},
      {R"("scheduleDirection": null)", DirectionEnum::Positive},
      {"", DirectionEnum::Positive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    DefaultSchedulingParameter parameter;
    bind(parameter, withRequired(c.member));
    ASSERT_TRUE(parameter.scheduleDirection);
    EXPECT_EQ(*parameter.scheduleDirection, c.expected);
  }
}

TEST_F(DefaultSchedulingParameterTest, TheParameterAndBothStrategiesShareOneNewDirection) {
  DefaultSchedulingParameter parameter;
  bind(parameter, withRequired(R"("scheduleDirection": "reverse")"));
  // This copy keeps the first direction object alive over the second decode. Its old value can
  // still be read then, and the new object cannot turn up at the same address, so comparing the
  // two pointers is meaningful.
  const auto first = parameter.scheduleDirection;
  // Compares pointers, not values: the strategy must hold the very object the parameter holds, not
  // an equal one.
  EXPECT_EQ(parameter.sortStrategyForOperation->direction, first);
  // The recorder logs one entry per handover, so its list has one entry after the first decode and
  // two after the second.
  ASSERT_EQ(recorder(parameter)->directions.size(), 1u);
  EXPECT_EQ(recorder(parameter)->directions[0], first);

  // Decoding again keeps the strategies the keys leave out, and hands them
  // a new direction object; holders of the old one keep the old value.
  bind(parameter, R"({})");
  EXPECT_NE(parameter.scheduleDirection, first);
  EXPECT_EQ(*first, DirectionEnum::Reverse);
  // The direction is not kept the way the strategies are: with the key absent it goes from Reverse
  // back to Positive.
  EXPECT_EQ(*parameter.scheduleDirection, DirectionEnum::Positive);
  EXPECT_EQ(parameter.sortStrategyForOperation->direction, parameter.scheduleDirection);
  ASSERT_EQ(recorder(parameter)->directions.size(), 2u);
  EXPECT_EQ(recorder(parameter)->directions[1], parameter.scheduleDirection);
}

TEST_F(DefaultSchedulingParameterTest, AbsentKeysKeepWhatTheParameterHoldsExceptTheResourceRanking) {
  DefaultSchedulingParameter parameter;
  // Fills all the members checked below, the resource ranking included, since its later loss could
  // not be seen if it had been empty from the start.
  bind(parameter, withRequired(R"("sortStrategyForResource": {"strategies": []}, "beginTime": "2021-03-04 00:00:00",
                                  "endTime": "2021-03-11 00:00:00")"));
  const auto selection = parameter.sortStrategyForOperation;
  const auto assign = parameter.assignStrategyForOperation;
  ASSERT_TRUE(parameter.sortStrategyForResource);

  // A null strategy counts as absent, which is accepted here because the parameter already holds
  // both. On a new parameter the same nulls end in "not found".
  bind(parameter, R"({"sortStrategyForOperation": null, "assignStrategyForOperation": null})");
  // Identity is compared, so a strategy rebuilt with equal contents would fail.
  EXPECT_EQ(parameter.sortStrategyForOperation, selection);
  EXPECT_EQ(parameter.assignStrategyForOperation, assign);
  EXPECT_EQ(parameter.beginTime, timeOf("2021-03-04 00:00:00"));
  EXPECT_EQ(parameter.endTime, timeOf("2021-03-11 00:00:00"));
  // The resource ranking is optional and is reset when its key is missing; a caller who decodes
  // twice must name it both times.
  EXPECT_FALSE(parameter.sortStrategyForResource);
}

TEST_F(DefaultSchedulingParameterTest, AnEmptyResourceRankingFindsEveryTwoPlacementsEqual) {
  DefaultSchedulingParameter parameter;
  bind(parameter, withRequired(R"("sortStrategyForResource": {"strategies": []})"));
  auto* ranking = dynamic_cast<WeightedComparator*>(parameter.sortStrategyForResource.get());
  ASSERT_NE(ranking, nullptr);
  EXPECT_TRUE(ranking->strategies.empty());
  // With no strategy in the list nothing examines the placements, so a default-made parameter is
  // enough input. The answer expected for this case is 2, not 0.
  EXPECT_EQ(ranking->compare(aps::ScheduleComparatorParameter()), 2);
}

TEST_F(DefaultSchedulingParameterTest, AnUnknownMemberOfTheResourceRankingFailsOnlyStrictly) {
  // The unknown x sits inside the ranking object, beside strategies, so the strict message starts
  // with the ranking's key and puts the member in brackets.
  const std::string text = withRequired(R"("sortStrategyForResource": {"strategies": [], "x": 1})");
  DefaultSchedulingParameter strict;
  EXPECT_EQ(thrownBy([&] { bind(strict, text); }).what, "sortStrategyForResource unknown json key:[x]");
  // A second parameter is used so that nothing left by the failed strict decode can make this
  // check pass.
  DefaultSchedulingParameter lenient;
  bind(lenient, text, true);
  EXPECT_TRUE(lenient.sortStrategyForResource);
}

TEST_F(DefaultSchedulingParameterTest, EachStrategyKeyResolvesNamesInItsOwnRegisterOnly) {
  // "recording" is also known to the decoder's own register: the keys must
  // not fall back on it, and it is the decoder's register again afterwards.
  objweave::ClassRegister outer;
  // The outer register knows each name used in the cases. A key that fell back on it would find
  // the class, and the expected "miss register" error would not appear.
  outer.regClass<RecordingAssignStrategy>("recording");
  outer.regClass<OperationOrderProbe>("orderProbe");
  outer.regClass<ResourceRankProbe>("rankProbe");
  struct Case {
    const char* json;
    const char* what;
  };
  // Each row puts a probe of one family under the key of another, for example rankProbe under
  // sortStrategyForOperation. The name exists in its own family's register and in the outer one,
  // so a miss shows that just the key's own register was asked. The first two paths end in
  // .strategies because those names are looked up inside the list.
  const std::vector<Case> cases = {
      {R"({"sortStrategyForOperation": {"strategies": [{"rankProbe": {}}]},
           "assignStrategyForOperation": {"recording": {}}})",
       "sortStrategyForOperation.strategies rankProbe miss register"},
      {R"({"sortStrategyForResource": {"strategies": [{"orderProbe": {}}]}, "sortStrategyForOperation": {"strategies": []},
           "assignStrategyForOperation": {"recording": {}}})",
       "sortStrategyForResource.strategies orderProbe miss register"},
      {R"({"sortStrategyForOperation": {"strategies": []}, "assignStrategyForOperation": {"orderProbe": {}}})",
       "assignStrategyForOperation orderProbe miss register"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    objweave::JsonDecodeBinder decoder;
    decoder.setClassRegister(&outer);
    DefaultSchedulingParameter parameter;
    const Json::Value json = parseJson(c.json);
    EXPECT_EQ(thrownBy([&] {
                // Calls the binder directly instead of using the fixture's bind, because the test
                // has to set the decoder's register beforehand and read it afterwards.
                objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(json, &parameter, &decoder);
              }).what,
              c.what);
    // The decode has just thrown, so the register must be put back on the error path too, not only
    // on a normal return.
    EXPECT_EQ(decoder.getClassRegister(), &outer);
  }

  // The same check for a decode that succeeds, with a new decoder that no failed decode has
  // touched.
  objweave::JsonDecodeBinder decoder;
  decoder.setClassRegister(&outer);
  DefaultSchedulingParameter parameter;
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(withRequired("")), &parameter, &decoder);
  EXPECT_EQ(decoder.getClassRegister(), &outer);
}

TEST_F(DefaultSchedulingParameterTest, ConfigurationErrorsNameTheKeyStrictlyAndLeniently) {
  struct Case {
    std::string json;
    const char* what;
  };
  // The messages are compared whole, letter for letter, so a change of wording in the decoder has
  // to be made here as well. The direction rows also contain the enum's type name as the compiler
  // spells it, which ties them to compilers that spell it this way.
  const std::vector<Case> cases = {
      {withRequired(R"("scheduleDirection": "")"), "scheduleDirection N3aps13DirectionEnum4TypeE value is []"},
      {withRequired(R"("scheduleDirection": "backward")"),
       "scheduleDirection N3aps13DirectionEnum4TypeE value is [backward]"},
      {R"({"assignStrategyForOperation": {"recording": {}}})", "sortStrategyForOperation not found"},
      {R"({"sortStrategyForOperation": null, "assignStrategyForOperation": {"recording": {}}})",
       "sortStrategyForOperation not found"},
      {R"({"sortStrategyForOperation": {"strategies": []}})", "assignStrategyForOperation not found"},
      {R"({"sortStrategyForOperation": {"strategies": []}, "assignStrategyForOperation": null})",
       "assignStrategyForOperation not found"},
      {R"({"sortStrategyForOperation": {"strategies": 3}, "assignStrategyForOperation": {"recording": {}}})",
       "sortStrategyForOperation.strategies.strategies should be a object array"},
      {withRequired(R"("endTime": "tomorrow")"), "endTime cant not parse [tomorrow] as time"},
      {R"({"sortStrategyForOperation": [], "assignStrategyForOperation": {"recording": {}}})",
       "sortStrategyForOperation shoulbe be a object"},
      {withRequired(R"("sortStrategyForResource": "lastScheduled")"), "sortStrategyForResource shoulbe be a object"},
  };
  // Lenient decoding forgives unknown members, but a missing strategy or an unreadable value must
  // fail in the same way, so each row runs in both modes.
  for (const bool lenient : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.json + (lenient ? " (lenient)" : " (strict)"));
      DefaultSchedulingParameter parameter;
      const testsupport::Thrown thrown = thrownBy([&] { bind(parameter, c.json, lenient); });
      ASSERT_NE(thrown.as<objweave::ParseErrorException>(), nullptr);
      EXPECT_EQ(thrown.what, c.what);
      // No failed decode leaves a direction behind, not even one whose direction is fine: with
      // endTime "tomorrow" the word is simply absent, yet the default Positive is not set either.
      EXPECT_FALSE(parameter.scheduleDirection);
    }
  }
}

TEST_F(DefaultSchedulingParameterTest, AMissingStrategyFailsBeforeTheOtherIsHandedADirection) {
  DefaultSchedulingParameter parameter;
  auto assign = boost::make_shared<RecordingAssignStrategy>();
  // Set by hand, so the decode below finds an assign strategy in place and lacks only the
  // operation one.
  parameter.assignStrategyForOperation = assign;
  EXPECT_EQ(thrownBy([&] { bind(parameter, R"({"scheduleDirection": "reverse"})"); }).what,
            "sortStrategyForOperation not found");
  // The recorder was available, yet nothing was handed to it: both strategies must be present
  // before either gets the direction.
  EXPECT_TRUE(assign->directions.empty());

  // The mirror case: now the operation strategy is decoded and the assign strategy is missing.
  DefaultSchedulingParameter other;
  EXPECT_EQ(thrownBy([&] { bind(other, R"({"sortStrategyForOperation": {"strategies": []}})"); }).what,
            "assignStrategyForOperation not found");
  // A failed decode is not rolled back. The strategy read before the error stays in the parameter,
  // but still without a direction.
  ASSERT_TRUE(other.sortStrategyForOperation);
  EXPECT_FALSE(other.sortStrategyForOperation->direction);
}

}  // namespace
