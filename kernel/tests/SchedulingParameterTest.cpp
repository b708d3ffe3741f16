// The scheduling parameter: defaults, binding with its key paths, the
// direction handed to the strategies, and what a copy shares.
#include "kernel/kernel/SchedulingParameter.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "fakes/RecordingAssignStrategy.h"
#include "objweave/objweave.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using aps::DirectionEnum;
using aps::SchedulingParameter;
using fakes::RecordingAssignStrategy;
using testsupport::parseJson;
using testsupport::thrownBy;
using testsupport::timeOf;

// Both statics are set up on the first call: the lambda runs once to initialise the flag and
// registers the strategy under the key that the JSON texts use. Later calls return the same
// registry, so the class is not registered twice.
objweave::ClassRegister& assignStrategies() {
  static objweave::ClassRegister classes;
  static const bool registered = [] {
    classes.regClass<RecordingAssignStrategy>("recording");
    return true;
  }();
  (void)registered;
  return classes;
}

// Binding is strict by default: a key that is not known is reported as an error, which the key
// path cases below depend on.
void bind(SchedulingParameter& parameter, const std::string& text, bool lenient = false) {
  testsupport::decodeInto(parseJson(text), parameter, lenient, &assignStrategies());
}

// Yields null both when no strategy is set and when it is of another class, so the result has to
// be checked before use.
RecordingAssignStrategy* recorder(const SchedulingParameter& parameter) {
  return dynamic_cast<RecordingAssignStrategy*>(parameter.assignStrategyForOperation.get());
}

TEST(SchedulingParameter, ANewParameterHasTheDefaultHorizonAndNoStrategies) {
  const SchedulingParameter parameter;
  EXPECT_EQ(parameter.beginTime, timeOf("1990-01-01 00:00:00"));
  EXPECT_EQ(parameter.endTime, timeOf("9999-01-01 00:00:00"));
  EXPECT_FALSE(parameter.sortStrategyForOperation);
  EXPECT_FALSE(parameter.sortStrategyForResource);
  EXPECT_FALSE(parameter.assignStrategyForOperation);
  // A new parameter has no direction at all, which differs from the Positive that binding sets
  // when the key is absent.
  EXPECT_FALSE(parameter.scheduleDirection);
}

TEST(SchedulingParameter, BindingReadsHorizonDirectionAndAssignStrategyAndHandsOverTheDirection) {
  SchedulingParameter parameter;
  bind(parameter, R"({"assignStrategyForOperation": {"recording": {}}, "beginTime": "2021-03-04 00:00:00",
                      "endTime": "2021-03-11 00:00:00", "scheduleDirection": "Reverse"})");
  EXPECT_EQ(parameter.beginTime, timeOf("2021-03-04 00:00:00"));
  EXPECT_EQ(parameter.endTime, timeOf("2021-03-11 00:00:00"));
  ASSERT_TRUE(parameter.scheduleDirection);
  EXPECT_EQ(*parameter.scheduleDirection, DirectionEnum::Reverse);
  ASSERT_NE(recorder(parameter), nullptr);
  // One binding hands the direction over once. For this the strategy has to be there first, and
  // the direction it received must equal the one the parameter holds.
  ASSERT_EQ(recorder(parameter)->directions.size(), 1u);
  EXPECT_EQ(recorder(parameter)->directions[0], parameter.scheduleDirection);
}

TEST(SchedulingParameter, AbsentKeysKeepTheStrategyAndTimesButResetTheDirection) {
  SchedulingParameter parameter;
  bind(parameter, R"({"assignStrategyForOperation": {"recording": {}}, "beginTime": "2021-03-04 00:00:00",
                      "scheduleDirection": "Reverse"})");
  const auto strategy = parameter.assignStrategyForOperation;
  // The strategy key may be left out here because the parameter already has one; on a new
  // parameter its absence is an error. An explicit null for the resource sort strategy is accepted
  // and leaves it unset.
  bind(parameter, R"({"sortStrategyForResource": null})");
  EXPECT_EQ(parameter.assignStrategyForOperation, strategy);
  EXPECT_EQ(parameter.beginTime, timeOf("2021-03-04 00:00:00"));
  // Unlike the begin time, the direction is not kept: Reverse from the first binding falls back to
  // Positive.
  EXPECT_EQ(*parameter.scheduleDirection, DirectionEnum::Positive);
  EXPECT_FALSE(parameter.sortStrategyForResource);
  // The kept strategy is told again by the second binding, so that it does not go on planning in
  // the old direction.
  EXPECT_EQ(recorder(parameter)->directions.size(), 2u);
}

TEST(SchedulingParameter, ErrorsNameTheKeyPath) {
  struct Case {
    const char* json;
    const char* what;
  };
  // A message starts with the path of the key at fault. For an unknown key at the top level the
  // path is empty, which explains the leading space before "unknown json key:[horizon]". The last
  // three rows carry a usable strategy, since its absence would be reported instead. The direction
  // message contains the enum's type name as GCC and Clang mangle it, so that text depends on the
  // compiler.
  const std::vector<Case> cases = {
      {R"({})", "assignStrategyForOperation not found"},
      {R"({"assignStrategyForOperation": {"latest": {}}})", "assignStrategyForOperation latest miss register"},
      {R"({"assignStrategyForOperation": {"recording": {"x": 1}}})",
       "assignStrategyForOperation unknown json key:[x]"},
      {R"({"assignStrategyForOperation": {"recording": {}}, "scheduleDirection": "Backward"})",
       "scheduleDirection N3aps13DirectionEnum4TypeE value is [Backward]"},
      {R"({"assignStrategyForOperation": {"recording": {}}, "endTime": "tomorrow"})",
       "endTime cant not parse [tomorrow] as time"},
      {R"({"assignStrategyForOperation": {"recording": {}}, "horizon": 3})", " unknown json key:[horizon]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    SchedulingParameter parameter;
    EXPECT_EQ(thrownBy([&] { bind(parameter, c.json); }).what, c.what);
  }
}

TEST(SchedulingParameter, SetDirectionHandsANewSharedDirectionToTheStrategies) {
  SchedulingParameter parameter;
  parameter.setDirection(DirectionEnum::Reverse);  // no strategies yet: only the direction changes
  EXPECT_EQ(*parameter.scheduleDirection, DirectionEnum::Reverse);

  auto strategy = boost::make_shared<RecordingAssignStrategy>();
  // Assigning the member directly tells the strategy nothing; the single direction recorded below
  // therefore stems from the setDirection call.
  parameter.assignStrategyForOperation = strategy;
  const auto before = parameter.scheduleDirection;
  parameter.setDirection(DirectionEnum::Positive);
  EXPECT_NE(parameter.scheduleDirection, before);
  // The direction held from before still reads Reverse: setDirection puts a new one in place and
  // does not write through the old, so other holders are not changed behind their backs.
  EXPECT_EQ(*before, DirectionEnum::Reverse);
  ASSERT_EQ(strategy->directions.size(), 1u);
  EXPECT_EQ(strategy->directions[0], parameter.scheduleDirection);
}

TEST(SchedulingParameter, ACopyHasItsOwnHorizonButSharesStrategiesAndDirection) {
  SchedulingParameter original;
  auto strategy = boost::make_shared<RecordingAssignStrategy>();
  original.assignStrategyForOperation = strategy;
  original.setDirection(DirectionEnum::Positive);

  SchedulingParameter copy(original);
  EXPECT_EQ(copy.scheduleDirection, original.scheduleDirection);
  copy.beginTime = timeOf("2021-03-05 00:00:00");
  EXPECT_EQ(original.beginTime, timeOf("1990-01-01 00:00:00"));

  // Changing the copy gives it a new direction and leaves the original's at Positive, but the
  // strategy both point to is told as well. It has by then recorded two directions, Positive from
  // the original and Reverse from the copy, so the last one is compared.
  copy.setDirection(DirectionEnum::Reverse);
  EXPECT_EQ(*original.scheduleDirection, DirectionEnum::Positive);
  // The shared strategy now plans the copy's way, for both parameters.
  EXPECT_EQ(original.assignStrategyForOperation, copy.assignStrategyForOperation);
  EXPECT_EQ(strategy->directions.back(), copy.scheduleDirection);
}

}  // namespace
