// The kernel's capacity counters: the shift counter's windows read from its
// resource's calendar, which placements it counts and where, and the spec
// quantity counter's running total; also which of an operation's counters a
// placement over a period is tested against.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <map>
#include <string>
#include <vector>

#include "fakes/PlannedOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/CounterSelection.h"
#include "kernel/strategy/ShiftCounter.h"
#include "kernel/strategy/SpecCounterForQuantity.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using kernel::ICounter;
using kernel::ShiftCounter;
using kernel::SpecCounterForQuantity;
using testsupport::at;
using testsupport::parseJson;
typedef ICounter::Block Block;
typedef boost::shared_ptr<aps::CandidateResource> Candidate;
typedef std::map<std::string, boost::shared_ptr<aps::Resource>> ResourceTable;

// A null shift becomes an empty pointer rather than an empty string, which is how the cases below
// make a slot that belongs to no shift.
utility::TimeSlotWithEfficiency counterSlot(ptime begin, ptime end, const char* shift = nullptr) {
  return utility::TimeSlotWithEfficiency(begin, end, 1, true, 1.0,
                                         shift ? boost::make_shared<std::string>(shift) : boost::shared_ptr<std::string>(),
                                         time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
}

// The id and the calendar are filled in before init(true), so init runs on a resource that already
// has both.
boost::shared_ptr<aps::Resource> resource(const std::string& id, std::vector<utility::TimeSlotWithEfficiency> calendar) {
  auto r = boost::make_shared<aps::Resource>(false);
  r->resourceId = id;
  r->availableTimes = aps::Resource::Block(std::move(calendar));
  r->init(true);
  return r;
}

// The outer key of the JSON picks the counter class, and the table is where the resource id named
// in the settings is looked up. It is handed over by address, so it has to stay alive during the
// call.
boost::shared_ptr<ICounter> create(const std::string& json, const ResourceTable& resources) {
  return aps::RegistersManager::createObj<boost::shared_ptr<ICounter>>(aps::RegistersKey::COUNTERS, parseJson(json),
                                                                       &resources);
}

// Writes each window as shift, begin, end, cap and count: "A[08:00:00,12:00:00)x1=0 " is shift A
// from 8 to 12 with a cap of 1 and nothing counted. Every window ends in a blank, so the expected
// texts do too, and a counter without windows gives "". Dates are dropped, so windows on different
// days would look alike.
std::string windowsOf(const ShiftCounter& counter) {
  std::string text;
  for (const auto& w : counter.windows) {
    text += w.shift + "[" + boost::posix_time::to_simple_string(w.begin.time_of_day()) + "," +
            boost::posix_time::to_simple_string(w.end.time_of_day()) + ")x" + std::to_string(w.maxCount) + "=" +
            std::to_string(w.count) + " ";
  }
  return text;
}

// ---- the shift counter ---------------------------------------------------

TEST(ShiftCounterBinding, BuildsOneWindowPerRunOfAShiftInTheResourcesCalendar) {
  struct Case {
    const char* name;
    std::vector<utility::TimeSlotWithEfficiency> calendar;
    const char* windows;
  };
  // In the first case A covers 6-10 and 11-14 with an unnamed hour between. Only a different shift
  // name closes a window, so the result is one window from 6 to 14 with the unnamed hour inside
  // it. In the second case B stands between the two runs of A, so A gets two windows, each with
  // its own count.
  const std::vector<Case> cases = {
      {"unnamed slots do not end a shift",
       {counterSlot(at(6), at(10), "A"), counterSlot(at(10), at(11)), counterSlot(at(11), at(14), "A"), counterSlot(at(14), at(22), "B")},
       "A[06:00:00,14:00:00)x2=0 B[14:00:00,22:00:00)x2=0 "},
      {"a shift coming back opens a new window",
       {counterSlot(at(6), at(14), "A"), counterSlot(at(14), at(22), "B"), counterSlot(at(22), at(23), "A")},
       "A[06:00:00,14:00:00)x2=0 B[14:00:00,22:00:00)x2=0 A[22:00:00,23:00:00)x2=0 "},
      {"no shift names, no windows", {counterSlot(at(6), at(14)), counterSlot(at(14), at(22))}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResourceTable resources = {{"R1", resource("R1", c.calendar)}};
    auto counter = boost::dynamic_pointer_cast<ShiftCounter>(
        create(R"({"shiftCounter": {"resource": "R1", "maxCount": 2}})", resources));
    ASSERT_TRUE(counter);
    EXPECT_EQ(c.windows, windowsOf(*counter));
    ASSERT_TRUE(counter->resource);
    EXPECT_EQ("R1", *counter->resource);
    // The effective time is one slot from the first window's begin to the last one's end, 6 to 23
    // in the second case. Without windows it must be empty, and front() and back() must not be
    // called.
    if (counter->windows.empty()) {
      EXPECT_TRUE(counter->effectiveTime.empty());
    } else {
      ASSERT_EQ(1u, counter->effectiveTime.time_slots_.size());
      EXPECT_EQ(counter->windows.front().begin, counter->effectiveTime.beginTime());
      EXPECT_EQ(counter->windows.back().end, counter->effectiveTime.endTime());
      // The slot may span several shifts, so it carries no shift name although the calendar slots
      // it comes from do.
      EXPECT_FALSE(counter->effectiveTime.time_slots_[0].shift);
    }
  }
}

TEST(ShiftCounterBinding, ReportsBadSettingsWithTheirKey) {
  struct Case {
    const char* json;
    const char* what;
  };
  // Each fragment must appear letter for letter in the message. The first two leave out a required
  // setting, the third names a resource the table below lacks, and the last two give a good
  // resource and cap, so only the extra setting can be the cause.
  const std::vector<Case> cases = {
      {R"({"shiftCounter": {"maxCount": 2}})", "resource not found"},
      {R"({"shiftCounter": {"resource": "R1"}})", "maxCount not found"},
      {R"({"shiftCounter": {"resource": "R9", "maxCount": 2}})", "resource R9 foregin key missing"},
      {R"({"shiftCounter": {"resource": "R1", "maxCount": 2, "maxProcessDur": "1h"}})", "maxProcessDur"},
      {R"({"shiftCounter": {"resource": "R1", "maxCount": 2, "effectiveTime": []}})", "effectiveTime"},
  };
  const ResourceTable resources = {{"R1", resource("R1", {counterSlot(at(6), at(14), "A")})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { create(c.json, resources); });
    // Checked with ASSERT so that a wrong type, or nothing thrown, reports what was caught and
    // ends the test before the message is compared.
    ASSERT_TRUE(thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find(c.what)) << thrown.what;
  }
}

// The counter is filled in by hand, so these tests don't depend on how windows are read from a
// calendar. Its two windows meet at 12:00 and have a cap of 1, so a single counted placement fills
// a window. The framework builds a new fixture for each test, so counts don't carry over from one
// test to the next.
class ShiftCounterTest : public testing::Test {
 protected:
  ShiftCounterTest() {
    counted = resource("R1", {counterSlot(at(8), at(12), "A"), counterSlot(at(12), at(16), "B")});
    other = resource("R2", {counterSlot(at(8), at(16))});
    counter.resource = boost::make_shared<std::string>("R1");
    // The values stand in the order begin, end, shift, cap, count.
    counter.windows = {{at(8), at(12), "A", 1, 0}, {at(12), at(16), "B", 1, 0}};
    counter.effectiveTime = utility::TimeBlockV2<utility::TimeSlot>(at(8), at(16), 1);
  }

  // A placement of the operation with `main` as its main resource and a
  // process piece of `dur`.
  boost::shared_ptr<aps::OperationSchedule> placement(const boost::shared_ptr<aps::Resource>& main,
                                                      time_duration dur = hours(1)) {
    auto combination = boost::make_shared<aps::CandidateResources>(boost::make_shared<aps::CandidateResource>(main),
                                                                   std::vector<Candidate>());
    // The schedule is given the address of the fixture's operation, which lives as long as the
    // test does.
    auto schedule = boost::make_shared<aps::OperationSchedule>(&operation, combination);
    // The length of this piece is what the counter compares with maxProcessDur; the block passed
    // to the counter's methods is separate and may be longer or shorter.
    schedule->processSchedule(dur);
    return schedule;
  }

  fakes::PlannedOperation operation;
  boost::shared_ptr<aps::Resource> counted;
  boost::shared_ptr<aps::Resource> other;
  ShiftCounter counter;
};

TEST_F(ShiftCounterTest, CountsAPlacementInEveryWindowItTouches) {
  struct Case {
    const char* name;
    ptime begin, end;
    const char* after;
  };
  // The two edges differ. A placement from 12 to 13 still counts in A, which ends at 12, while one
  // from 7 to 8 does not count in A, which begins at 8. So a window is touched when it begins
  // before the placement ends and ends no earlier than the placement begins.
  const std::vector<Case> cases = {
      {"inside one window", at(9), at(10), "A[08:00:00,12:00:00)x1=1 B[12:00:00,16:00:00)x1=0 "},
      {"across the shift change", at(11), at(13), "A[08:00:00,12:00:00)x1=1 B[12:00:00,16:00:00)x1=1 "},
      {"beginning where a window ends", at(12), at(13), "A[08:00:00,12:00:00)x1=1 B[12:00:00,16:00:00)x1=1 "},
      {"ending where a window begins", at(7), at(8), "A[08:00:00,12:00:00)x1=0 B[12:00:00,16:00:00)x1=0 "},
      {"before every window", at(6), at(7), "A[08:00:00,12:00:00)x1=0 B[12:00:00,16:00:00)x1=0 "},
      {"after every window", at(17), at(18), "A[08:00:00,12:00:00)x1=0 B[12:00:00,16:00:00)x1=0 "},
  };
  const auto schedule = placement(counted);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one counter. Without the reset the first case would leave A at 1 of 1, and
    // the second, from 11 to 13, would be refused.
    for (auto& w : counter.windows) w.count = 0;
    const Block block(c.begin, c.end, 1);
    // Asking must not count: if testIncrease changed the window, the count after increase would be
    // 2 instead of 1. A placement that touches no window is accepted by both calls and changes
    // nothing.
    EXPECT_TRUE(counter.testIncrease(schedule.get(), block));
    EXPECT_TRUE(counter.increase(schedule.get(), block));
    EXPECT_EQ(c.after, windowsOf(counter));
  }
}

TEST_F(ShiftCounterTest, AFullWindowRefusesAndNamesItself) {
  const auto schedule = placement(counted);
  counter.windows[0].count = 1;
  EXPECT_FALSE(counter.testIncrease(schedule.get(), Block(at(9), at(10), 1)));
  // B is still free, but a placement beginning at 12:00 also touches A, and one full window among
  // those touched is enough to refuse. Beginning at 13:00 it touches B alone and passes.
  EXPECT_FALSE(counter.testIncrease(schedule.get(), Block(at(12), at(13), 1)));
  EXPECT_TRUE(counter.testIncrease(schedule.get(), Block(at(13), at(14), 1)));

  // The answer is the whole full window, 8 to 12, not just the hour from 11 to 12 that the
  // placement shares with it.
  const utility::TimeSlot illegal = counter.getIllegalTimeSlot(schedule.get(), Block(at(11), at(13), 1));
  EXPECT_EQ(at(8), illegal.begin_time_);
  EXPECT_EQ(at(12), illegal.end_time_);
  // When no touched window is full, both ends are not_a_date_time, so a caller has to check for
  // that before using the slot.
  const utility::TimeSlot none = counter.getIllegalTimeSlot(schedule.get(), Block(at(13), at(14), 1));
  EXPECT_TRUE(none.begin_time_.is_not_a_date_time());
  EXPECT_TRUE(none.end_time_.is_not_a_date_time());

  // A cap of 0 means nothing fits, not that there is no limit: B is refused with a count of 0.
  counter.windows[1].maxCount = 0;
  EXPECT_FALSE(counter.testIncrease(schedule.get(), Block(at(13), at(14), 1)));
}

TEST_F(ShiftCounterTest, IgnoresPlacementsItDoesNotCount) {
  // A starts out full, so a placement that counts is refused and one that is ignored is accepted.
  // That makes the result of testIncrease tell the two apart.
  counter.windows[0].count = 1;
  // maxProcessDur acts as a lower bound: a process piece shorter than it is ignored, and one of
  // exactly that length counts. With one hour, 59:59 is ignored and 1:00:00 is not.
  counter.maxProcessDur = boost::make_shared<time_duration>(hours(1));
  const Block block(at(9), at(10), 1);
  struct Case {
    const char* name;
    boost::shared_ptr<aps::OperationSchedule> schedule;
    bool counted;
  };
  const std::vector<Case> cases = {
      {"on another main resource", placement(other), false},
      {"one second shorter than the shortest counted", placement(counted, hours(1) - seconds(1)), false},
      {"exactly the shortest counted", placement(counted, hours(1)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!c.counted, counter.testIncrease(c.schedule.get(), block));
    if (c.counted) continue;
    // Ignored placements report success and leave the counts alone. Decrease is called twice
    // because A holds 1: if the placement counted, the first call would bring A to 0 and the
    // second would return false.
    EXPECT_TRUE(counter.increase(c.schedule.get(), block));
    EXPECT_TRUE(counter.decrease(c.schedule.get(), block));
    EXPECT_TRUE(counter.decrease(c.schedule.get(), block));
    EXPECT_EQ("A[08:00:00,12:00:00)x1=1 B[12:00:00,16:00:00)x1=0 ", windowsOf(counter));
  }
}

TEST_F(ShiftCounterTest, ACountNeverGoesBelowZero) {
  const auto schedule = placement(counted);
  const Block across(at(11), at(13), 1);
  // The placement from 11 to 13 touches both windows, but only A has something to take back. The
  // decrease must be refused as a whole, so A keeps its 1 rather than being lowered before B is
  // found at 0.
  counter.windows[0].count = 1;
  EXPECT_FALSE(counter.testDecrease(schedule.get(), across));
  EXPECT_FALSE(counter.decrease(schedule.get(), across));
  EXPECT_EQ("A[08:00:00,12:00:00)x1=1 B[12:00:00,16:00:00)x1=0 ", windowsOf(counter));

  EXPECT_TRUE(counter.decrease(schedule.get(), Block(at(9), at(10), 1)));
  EXPECT_FALSE(counter.decrease(schedule.get(), Block(at(9), at(10), 1)));
  EXPECT_EQ("A[08:00:00,12:00:00)x1=0 B[12:00:00,16:00:00)x1=0 ", windowsOf(counter));
}

TEST_F(ShiftCounterTest, ConcernsOperationsThatMayUseItsResource) {
  EXPECT_FALSE(counter.isWorkWithThis(&operation));
  // One candidate on the counted resource is enough; the candidate on R2 that was added first
  // neither helps nor hinders.
  operation.getCandidateResource().push_back(boost::make_shared<aps::CandidateResource>(other));
  EXPECT_FALSE(counter.isWorkWithThis(&operation));
  operation.getCandidateResource().push_back(boost::make_shared<aps::CandidateResource>(counted));
  EXPECT_TRUE(counter.isWorkWithThis(&operation));

  // A counter with no resource set concerns every operation, even one that has been given no
  // candidates.
  ShiftCounter everywhere;
  fakes::PlannedOperation anyOperation;
  EXPECT_TRUE(everywhere.isWorkWithThis(&anyOperation));
}

// ---- the spec quantity counter -------------------------------------------

// A placement of a given quantity.
class Quantity : public aps::OperationSchedule {
 public:
  // In the initializer the outer quantity is the member and the inner one the parameter.
  Quantity(aps::Operation* op, double quantity) : aps::OperationSchedule(op), quantity(quantity) {}
  double getQuantity() const override { return quantity; }
  double quantity;
};

// An operation of a work order carrying the test's specs.
class OrderedOperation : public fakes::PlannedOperation {
 public:
  // Stays null until a test sets it.
  boost::shared_ptr<aps::WorkOrder> order;
  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return order; }
};

TEST(SpecCounterForQuantity, KeepsOneTotalWithinTheCap) {
  fakes::PlannedOperation op;
  SpecCounterForQuantity counter(100);
  const Block any(at(9), at(10), 1);
  // The cap is inclusive: 60 + 40 = 100 fits, 60 + 40.5 = 100.5 does not. The refused increase
  // must leave the total at 60.
  Quantity sixty(&op, 60), forty(&op, 40), more(&op, 40.5);
  ASSERT_TRUE(counter.increase(&sixty, any));
  EXPECT_TRUE(counter.testIncrease(&forty, any));
  EXPECT_FALSE(counter.testIncrease(&more, any));
  EXPECT_FALSE(counter.increase(&more, any));
  EXPECT_EQ(60, counter.quantity);

  Quantity seventy(&op, 70);
  // Taking 70 from 60 would leave -10, so it is refused and nothing is taken, not even part of it.
  // Taking exactly 60 is allowed and ends at 0.
  EXPECT_FALSE(counter.testDecrease(&seventy, any));
  EXPECT_FALSE(counter.decrease(&seventy, any));
  EXPECT_EQ(60, counter.quantity);
  EXPECT_TRUE(counter.decrease(&sixty, any));
  EXPECT_EQ(0, counter.quantity);
}

TEST(SpecCounterForQuantity, BindsItsSettingsAndForbidsItsWholePeriod) {
  const ResourceTable none;
  auto counter = boost::dynamic_pointer_cast<SpecCounterForQuantity>(create(R"({"specCounterForQuantity": {
      "specs": [{"name": "color", "value": "red"}],
      "effectiveTime": [{"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 12:00:00"}]}})",
                                                                            none));
  ASSERT_TRUE(counter);
  // With maxQuantity left out of the settings the cap is the largest double, so even the 1e300
  // below fits.
  EXPECT_EQ(std::numeric_limits<double>::max(), counter->maxQuantity);
  ASSERT_EQ(1u, counter->specs.size());
  EXPECT_EQ("color", counter->specs[0].name);
  EXPECT_EQ(Json::Value("red"), counter->specs[0].value);

  fakes::PlannedOperation op;
  Quantity huge(&op, 1e300);
  EXPECT_TRUE(counter->testIncrease(&huge, Block(at(9), at(10), 1)));
  // The answer is the counter's whole period, 8 to 12, not the hour asked about, and it comes back
  // even though testIncrease has just accepted this placement. Callers must test first.
  const utility::TimeSlot period = counter->getIllegalTimeSlot(&huge, Block(at(9), at(10), 1));
  EXPECT_EQ(at(8), period.begin_time_);
  EXPECT_EQ(at(12), period.end_time_);

  const testsupport::Thrown thrown =
      testsupport::thrownBy([&] { create(R"({"specCounterForQuantity": {"maxQuantity": "many"}})", none); });
  EXPECT_NE(std::string::npos, thrown.what.find("maxQuantity")) << thrown.what;
}

TEST(SpecCounterForQuantity, ConcernsWorkOrdersCarryingEverySpec) {
  auto spec = [](const char* name, const char* key, Json::Value value) {
    aps::Spec s;
    s.name = name;
    s.key = key;
    s.value = value;
    return s;
  };
  // The work order stores pointers to these elements, so the vector must outlive it and must not
  // grow once they are taken. The loop below goes by reference for the same reason: a copy's
  // address would dangle after each pass.
  std::vector<aps::Spec> held = {spec("color", "", "red"), spec("width", "", 5), spec("note", "", Json::Value())};
  OrderedOperation op;
  op.order = boost::make_shared<aps::WorkOrder>();
  for (aps::Spec& s : held) op.order->spec.push_back(&s);

  struct Case {
    const char* name;
    std::vector<aps::Spec> wanted;
    bool concerned;
  };
  // Values are compared as JSON, type included, so the number 5 does not match the text "5". An
  // absent value is no wildcard: it matches only a spec that is held with an absent value.
  const std::vector<Case> cases = {
      {"no specs", {}, true},
      {"every spec held", {spec("color", "", "red"), spec("width", "", 5)}, true},
      {"another value", {spec("color", "", "blue")}, false},
      {"a number against its text", {spec("width", "", "5")}, false},
      {"a spec not held", {spec("height", "", 5)}, false},
      {"an absent value against an absent value", {spec("note", "", Json::Value())}, true},
      {"an absent value against a value", {spec("color", "", Json::Value())}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpecCounterForQuantity counter;
    counter.specs = c.wanted;
    EXPECT_EQ(c.concerned, counter.isWorkWithThis(&op));
  }

  SpecCounterForQuantity counter;
  counter.specs = {spec("color", "", "red")};
  // With a spec to look for and no work order to hold it, the answer is false rather than a
  // failure.
  fakes::PlannedOperation withoutOrder;
  EXPECT_FALSE(counter.isWorkWithThis(&withoutOrder));
}

// ---- which counters a placement is tested against ------------------------

// A counter over one period that refuses everything and remembers which
// placement it was shown.
class Refusing : public SpecCounterForQuantity {
 public:
  Refusing(ptime begin, ptime end) : SpecCounterForQuantity(0) {
    effectiveTime = utility::TimeBlockV2<utility::TimeSlot>(begin, end, 1);
  }
  // Notes the schedule before refusing; the method is const, which is why the field is mutable.
  bool testIncrease(const aps::OperationSchedule* schedule, const Block&) const override {
    shown = schedule;
    return false;
  }
  mutable const aps::OperationSchedule* shown = nullptr;
};

TEST(CounterSelection, TestsTheCountersWhosePeriodOverlapsThePlacement) {
  // Ordered by effective end, as the manager keeps them.
  auto early = boost::make_shared<Refusing>(at(6), at(8));
  auto wide = boost::make_shared<Refusing>(at(6), at(12));
  auto late = boost::make_shared<Refusing>(at(10), at(14));
  const std::vector<boost::shared_ptr<ICounter>> counters = {early, wide, late};
  // Tells the counters apart by address and keeps the order they were found in; whatever is
  // neither early nor wide is written as late.
  auto names = [&](const std::vector<ICounter*>& found) {
    std::string text;
    for (ICounter* c : found) text += c == early.get() ? "early " : c == wide.get() ? "wide " : "late ";
    return text;
  };
  // Periods that only meet the placement don't overlap it: early ends at 8 and late begins at 10,
  // so just wide is left. A placement that ends before it begins overlaps nothing, even inside
  // wide.
  EXPECT_EQ("wide ", names(kernel::countersOver(counters, at(8), at(10))));
  EXPECT_EQ("early wide ", names(kernel::countersOver(counters, at(7), at(9))));
  EXPECT_EQ("wide late ", names(kernel::countersOver(counters, at(11), at(13))));
  EXPECT_EQ("", names(kernel::countersOver(counters, at(14), at(15))));
  EXPECT_EQ("", names(kernel::countersOver(counters, at(9), at(8))));

  fakes::PlannedOperation op;
  aps::OperationSchedule candidate(&op);
  // Early and wide both overlap 7 to 9 and both would refuse, so the order of the list decides.
  // From 12 to 13 wide has just ended, which leaves late.
  EXPECT_EQ(early, kernel::firstIllegalCounter(counters, &candidate, at(7), at(9)));
  EXPECT_EQ(late, kernel::firstIllegalCounter(counters, &candidate, at(12), at(13)));
  EXPECT_EQ(&candidate, late->shown);
  // No overlapping counter, like an empty list, gives a null pointer, meaning nothing stands
  // against the placement.
  EXPECT_FALSE(kernel::firstIllegalCounter(counters, &candidate, at(14), at(15)));
  EXPECT_FALSE(kernel::firstIllegalCounter({}, &candidate, at(8), at(9)));
}

}  // namespace
