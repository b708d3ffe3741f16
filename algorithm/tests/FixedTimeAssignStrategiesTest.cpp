// Placing work reported from the shop floor: "fixedProcessBeginTime" writes
// the pieces' blocks at the reported begin, "fixedProcessTime" (and its
// unregistered variant) over the reported window, instead of searching; and
// the schedule generators.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "algorithm/strategy/OperationAssignStrategy4FixedBeginTime.h"
#include "algorithm/strategy/OperationAssignStrategy4FixedTime.h"
#include "algorithm/strategy/ScheduleGenerators.h"
#include "fakes/SwitchPlant.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/WorkingTime.h"
#include "kernel/strategy/OperationAssignParameter.h"
#include "libkestrel/time/MinDurInfo.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using fakes::SwitchingOperation;
using testsupport::at;
typedef aps::Resource::Block Block;

// "begin-end" of a piece's slots (all of them), "-" for an empty block,
// "none" for an absent piece.
std::string blockText(const OperationSchedule& s, ScheduleTypeEnum::Type type) {
  const aps::Schedule* piece = s.getSchedule(type);
  if (!piece) return "none";
  const Block& b = piece->getTimeBlock()->getTimeBlock();
  if (b.empty()) return "-";
  std::string out;
  for (const auto& slot : b.time_slots_) {
    if (!out.empty()) out += ",";
    out += boost::posix_time::to_simple_string(slot.begin_time_.time_of_day()) + "-" +
           boost::posix_time::to_simple_string(slot.end_time_.time_of_day());
  }
  return out;
}

Block calendar(std::vector<std::pair<ptime, ptime>> spans) {
  Block::TimeSlotsType slots;
  for (const auto& s : spans) slots.push_back(Block(s.first, s.second, 1).time_slots_.front());
  return Block(std::move(slots));
}

// Working time as a bound calendar has it, the holes kept as invalid slots:
// a plan takes a piece only over time without holes.
Block boundCalendar(std::vector<std::pair<ptime, ptime>> spans, unsigned long units = 1) {
  Block::TimeSlotsType slots;
  for (const auto& s : spans) slots.push_back(Block(s.first, s.second, units).time_slots_.front());
  return Block(aps::WorkingTime::normalize(slots, units));
}

void takesOnlyProcess(aps::Resource& resource) {
  resource.subTaskTypes = {objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::processSchedule)};
}

// The strategies' request, by the name the strategy class gives it.
static_assert(std::is_same<aps::OperationAssignStrategy::Parameter, aps::OperationAssignParameter>::value,
              "a strategy's Parameter is the assign parameter");

// A report's window unless `reported` is false.
bool run(const aps::OperationAssignStrategy& strategy, const boost::shared_ptr<OperationSchedule>& s, ptime begin,
         ptime end, ptime limit = ptime(), bool reported = true) {
  aps::OperationAssignStrategy::Parameter p(begin, end, s.get(), s->getCandidateResources(), limit);
  p.reported = reported;
  return strategy.assign(p);
}

TEST(FixedBeginTimeAssign, ProcessAtBeginSetupEndingThereCleanupAfterTheProcess) {
  fakes::SwitchPlant plant;
  plant.resource("M1", calendar({{at(8), at(12)}, {at(13), at(17)}}));
  const algorithm::OperationAssignStrategy4FixedBeginTime strategy;
  struct Case {
    const char* name;
    ptime begin;
    bool placed;
    const char* setup;
    const char* process;
    const char* cleanup;
  };
  for (const Case& c : {
           Case{"in working time", at(9), true, "08:50:00-09:00:00", "09:00:00-10:00:00", "10:00:00-10:10:00"},
           Case{"begin in non-working time", at(12, 30), false, "", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    SwitchingOperation op;
    const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
    ASSERT_EQ(c.placed, run(strategy, s, c.begin, at(23)));
    if (!c.placed) continue;
    EXPECT_EQ(c.setup, blockText(*s, ScheduleTypeEnum::setupSchedule));
    EXPECT_EQ(c.process, blockText(*s, ScheduleTypeEnum::processSchedule));
    EXPECT_EQ(c.cleanup, blockText(*s, ScheduleTypeEnum::cleanupSchedule));
  }
}

TEST(FixedBeginTimeAssign, WithoutSetupAndCleanupOnlyTheProcessIsSet) {
  fakes::SwitchPlant plant;
  plant.resource("M1", calendar({{at(8), at(17)}}));
  SwitchingOperation op;
  const auto s = plant.schedule(op, "M1", boost::none, hours(1), boost::none);
  ASSERT_TRUE(run(algorithm::OperationAssignStrategy4FixedBeginTime(), s, at(9), at(23)));
  EXPECT_EQ("none | 09:00:00-10:00:00 | none", blockText(*s, ScheduleTypeEnum::setupSchedule) + " | " +
                                                   blockText(*s, ScheduleTypeEnum::processSchedule) + " | " +
                                                   blockText(*s, ScheduleTypeEnum::cleanupSchedule));
}

// The process piece's slots and its fixed duration for "fixedProcessTime"
// on one resource open 08:00-12:00 and 13:00-17:00 holding another
// operation 09:00-10:00. The resource takes process pieces only, so the
// setup and cleanup markers (their own test below) stay off its plan.
struct FixedTimeCase {
  const char* name;
  double quantity;
  ptime begin;
  ptime end;
  const char* process;  // "refused" when assign answers false
  const char* dur;
};

std::string fixedTimeResult(const aps::OperationAssignStrategy& strategy, const FixedTimeCase& c,
                            ptime limit = ptime()) {
  fakes::SwitchPlant plant;
  takesOnlyProcess(*plant.resource("M1", boundCalendar({{at(8), at(12)}, {at(13), at(17)}})));
  SwitchingOperation other("other");
  const auto placed = plant.schedule(other, "M1", boost::none, hours(1), boost::none);
  plant.place(placed, at(9));
  SwitchingOperation op;
  op.quantity = c.quantity;
  const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
  if (!run(strategy, s, c.begin, c.end, limit)) return "refused";
  const aps::Schedule* process = s->getSchedule(ScheduleTypeEnum::processSchedule);
  return blockText(*s, ScheduleTypeEnum::processSchedule) + " dur " +
         boost::posix_time::to_simple_string(process->getTimeBlock()->getDur());
}

TEST(FixedTimeAssign, ProcessOverTheReportedWindowAndTheWorkLeftAfterIt) {
  const algorithm::OperationAssignStrategy4FixedTime strategy;
  for (const FixedTimeCase& c : {
           // Nothing left: the window's working time, over the other
           // operation; the lunch break stays free.
           FixedTimeCase{"done, over another schedule", 0.0, at(9, 30), at(12, 30), "09:30:00-12:00:00", "02:30:00"},
           FixedTimeCase{"done, across the break", 0.0, at(11), at(14), "11:00:00-12:00:00,13:00:00-14:00:00",
                         "02:00:00"},
           // The remaining hour fits right at the reported end: the window
           // is counted once.
           FixedTimeCase{"work starts at the end", 5.0, at(10), at(11), "10:00:00-11:00:00,11:00:00-12:00:00",
                         "02:00:00"},
           // The first free time is after lunch: the window's working time,
           // then the work.
           FixedTimeCase{"work after a break", 5.0, at(10), at(12, 30), "10:00:00-12:00:00,13:00:00-14:00:00",
                         "03:00:00"},
           FixedTimeCase{"no free time after the end", 5.0, at(15), at(17), "refused", ""},
           // Work still to do is placed like any other: the resource cannot
           // hold the window and the other operation at once.
           FixedTimeCase{"work left, window over another schedule", 5.0, at(9, 30), at(11), "refused", ""},
           FixedTimeCase{"begin after end, work left", 5.0, at(11), at(10), "refused", ""},
           FixedTimeCase{"begin after end, nothing left", 0.0, at(11), at(10), "refused", ""},
           FixedTimeCase{"no begin", 0.0, ptime(), at(10), "refused", ""},
       }) {
    SCOPED_TRACE(c.name);
    const std::string expected = std::string(c.process) + (*c.dur ? std::string(" dur ") + c.dur : "");
    EXPECT_EQ(expected, fixedTimeResult(strategy, c));
  }
}

// M1 counts effective work and runs at half speed 08:00-12:00: the hour of
// work left after a window 08:00-09:00 takes 09:00-11:00. A piece of an
// operation with a minimum piece length carries the share of its units its
// time holds; its work there is whole, and so are its units.
TEST(FixedTimeAssign, WorkLeftOnASlowDayCarriesTheWholeQuantity) {
  fakes::SwitchPlant plant;
  Block slow = boundCalendar({{at(8), at(12)}, {at(13), at(17)}});
  slow.time_slots_.front().efficiency = 0.5;
  const auto m1 = plant.resource("M1", slow);
  takesOnlyProcess(*m1);
  m1->variableWorkingHours = true;
  SwitchingOperation op;
  op.quantity = 5.0;
  op.minDur = boost::make_shared<utility::MinDurInfo>();
  op.minDur->minDur = minutes(15);
  const auto s = plant.schedule(op, "M1", boost::none, hours(1), boost::none);
  ASSERT_TRUE(run(algorithm::OperationAssignStrategy4FixedTime(), s, at(8), at(9)));
  EXPECT_EQ("08:00:00-09:00:00,09:00:00-11:00:00", blockText(*s, ScheduleTypeEnum::processSchedule));
  EXPECT_DOUBLE_EQ(5.0, s->getSchedule(ScheduleTypeEnum::processSchedule)->getQuantity());
}

TEST(FixedTimeAssign, SetupAndCleanupAreOneMicrosecondTouchingTheWindow) {
  for (double quantity : {0.0, 5.0}) {
    SCOPED_TRACE(quantity);
    fakes::SwitchPlant plant;
    plant.resource("M1", calendar({{at(8), at(17)}}));
    SwitchingOperation op;
    op.quantity = quantity;
    const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
    // With work left the process runs on past the end, over the cleanup
    // marker, and a resource that takes both cannot hold them at once: the
    // placement is refused, its blocks written all the same.
    EXPECT_EQ(quantity == 0.0, run(algorithm::OperationAssignStrategy4FixedTime(), s, at(9), at(10)));
    const aps::Schedule* setup = s->getSchedule(ScheduleTypeEnum::setupSchedule);
    const aps::Schedule* cleanup = s->getSchedule(ScheduleTypeEnum::cleanupSchedule);
    EXPECT_EQ(at(9) - microseconds(1), setup->beginTime());
    EXPECT_EQ(at(9), setup->endTime());
    EXPECT_EQ(at(10), cleanup->beginTime());
    EXPECT_EQ(at(10) + microseconds(1), cleanup->endTime());
  }
}

// A report that begins as the calendar opens or ends as it closes: the
// marker beside it would lie outside working time, where no plan holds
// it, so it is the instant it touches and the plan takes the placement.
TEST(FixedTimeAssign, AWindowAtTheCalendarsEdgesStandsOnThePlan) {
  struct Case {
    const char* name;
    ptime begin;
    ptime end;
    ptime setupBegin;
    ptime cleanupEnd;
    bool neighbours = false;  // work placed 08:00-09:00 and 10:00-11:00
  };
  for (const Case& c : {
           Case{"beginning as the calendar opens", at(8), at(9), at(8), at(9) + microseconds(1)},
           Case{"ending as the calendar closes", at(16), at(17), at(16) - microseconds(1), at(17)},
           Case{"the whole calendar", at(8), at(17), at(8), at(17)},
           Case{"between work placed on either side", at(9), at(10), at(9), at(10), true},
       }) {
    SCOPED_TRACE(c.name);
    fakes::SwitchPlant plant;
    const auto resource = plant.resource("M1", boundCalendar({{at(8), at(17)}}));
    SwitchingOperation before;
    SwitchingOperation after;
    if (c.neighbours) {
      plant.place(plant.schedule(before, "M1", boost::none, hours(1), boost::none), at(8));
      plant.place(plant.schedule(after, "M1", boost::none, hours(1), boost::none), at(10));
    }
    SwitchingOperation op;
    op.quantity = 0.0;
    const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
    ASSERT_TRUE(run(algorithm::OperationAssignStrategy4FixedTime(), s, c.begin, c.end));
    EXPECT_EQ(c.setupBegin, s->getSchedule(ScheduleTypeEnum::setupSchedule)->beginTime());
    EXPECT_EQ(c.begin, s->getSchedule(ScheduleTypeEnum::setupSchedule)->endTime());
    EXPECT_EQ(c.end, s->getSchedule(ScheduleTypeEnum::cleanupSchedule)->beginTime());
    EXPECT_EQ(c.cleanupEnd, s->getSchedule(ScheduleTypeEnum::cleanupSchedule)->endTime());
    EXPECT_TRUE(resource->getCurentSolution()->addSchedule(s.get(), true));
  }
}

// A furnace open 08:00-17:00 for two lots holds a heat 09:00-10:00. Work
// left in a window is one heat from the window's begin to the end of the
// work: it may only lie apart from that heat, whatever room is left.
TEST(FixedTimeAssign, WorkLeftOnAFurnaceIsAHeatApartFromTheOthers) {
  struct Case {
    const char* name;
    ptime begin;
    ptime end;
    const char* process;  // "refused" when assign answers false
  };
  for (const Case& c : {
           Case{"after the heat", at(10), at(10, 30), "10:00:00-10:30:00,10:30:00-11:30:00"},
           Case{"across the heat", at(8), at(9, 30), "refused"},
           Case{"ending in the heat", at(8, 30), at(8, 45), "refused"},
       }) {
    SCOPED_TRACE(c.name);
    fakes::SwitchPlant plant;
    const auto furnace = boost::make_shared<aps::FurnaceResource>(false);
    furnace->resourceId = "F";
    furnace->maxBatchSize = 2;
    takesOnlyProcess(*furnace);
    furnace->availableTimes = boundCalendar({{at(8), at(17)}}, 2);
    furnace->init(true);
    plant.resources["F"] = furnace;
    SwitchingOperation heated("heated");
    plant.place(plant.schedule(heated, "F", boost::none, hours(1), boost::none), at(9));
    SwitchingOperation op;
    op.quantity = 5.0;
    const auto s = plant.schedule(op, "F", boost::none, hours(1), boost::none);
    EXPECT_EQ(c.process, run(algorithm::OperationAssignStrategy4FixedTime(), s, c.begin, c.end)
                             ? blockText(*s, ScheduleTypeEnum::processSchedule)
                             : std::string("refused"));
  }
}

TEST(FixedTimeAssign, TheVariantJoinsTheWindowAsReportedAndHonoursTheLimit) {
  const algorithm::OperationAssignStrategy4FixedTime4LunMar variant;
  // Without a limit the window's working time is joined as far as the
  // reported end and the duration is the extended block's length.
  EXPECT_EQ("10:00:00-12:00:00,13:00:00-14:00:00 dur 03:00:00",
            fixedTimeResult(variant, FixedTimeCase{"", 5.0, at(10), at(12, 30), "", ""}));
  // A limit before the end of the work found moves the search there; the
  // work found there overlaps the window, which cannot be written.
  EXPECT_EQ("refused", fixedTimeResult(variant, FixedTimeCase{"", 5.0, at(10), at(12, 30), "", ""}, at(10, 30)));
  // A limit after the work found changes nothing.
  EXPECT_EQ("10:00:00-12:00:00,13:00:00-14:00:00 dur 03:00:00",
            fixedTimeResult(variant, FixedTimeCase{"", 5.0, at(10), at(12, 30), "", ""}, at(16)));
}

// An operation released at a time of its own.
class ReleasedOperation : public SwitchingOperation {
 public:
  ptime release;
  ptime getOriginalEarliestStart() const override { return release; }
};

// A request no report stands behind (a solver naming the strategy) places
// work that has not happened: it waits for its release, keeps the calendar
// of a tool as well as the main's and finds its window free; a report at
// the same times stands as it happened. M1 is open 08:00-17:00 and holds
// other work 14:00-15:00; the tool T1 is closed 08:30-09:00. The process
// takes an hour.
TEST(FixedTimeAssign, WorkWithoutAReportWaitsForItsReleaseAndKeepsTheCalendars) {
  struct Case {
    const char* name;
    bool fixedBegin;  // "fixedProcessBeginTime", else "fixedProcessTime"
    bool reported;
    ptime release;
    double quantity;
    ptime begin;
    ptime end;
    const char* process;  // "refused" when assign answers false
  };
  const ptime none;
  for (const Case& c : {
           Case{"begin, released later", true, false, at(10), 5.0, at(8), at(23), "10:00:00-11:00:00"},
           Case{"begin, reported before the release", true, true, at(10), 5.0, at(9), at(23), "09:00:00-10:00:00"},
           // Its successors wait from its begin: the work begins as the tool
           // opens again, not in the break before.
           Case{"begin, released in the tool's break", true, false, at(8, 30), 5.0, at(8), at(23),
                "09:00:00-10:00:00"},
           Case{"window, released after it", false, false, at(10), 5.0, at(9), at(9, 30), "10:00:00-11:00:00"},
           Case{"window, reported before the release", false, true, at(10), 5.0, at(9), at(9, 30),
                "09:00:00-09:30:00,09:30:00-10:30:00"},
           Case{"done, across the tool's break", false, false, none, 0.0, at(8), at(10),
                "08:00:00-08:30:00,09:00:00-10:00:00"},
           Case{"done, reported across the tool's break", false, true, none, 0.0, at(8), at(10), "08:00:00-10:00:00"},
           Case{"done, in the tool's break", false, false, none, 0.0, at(8, 30), at(9), "refused"},
           Case{"done, over other work", false, false, none, 0.0, at(13, 30), at(14, 30), "refused"},
           Case{"done, reported over other work", false, true, none, 0.0, at(13, 30), at(14, 30),
                "13:30:00-14:30:00"},
       }) {
    SCOPED_TRACE(c.name);
    fakes::SwitchPlant plant;
    takesOnlyProcess(*plant.resource("M1", boundCalendar({{at(8), at(17)}})));
    takesOnlyProcess(*plant.resource("T1", boundCalendar({{at(8), at(8, 30)}, {at(9), at(17)}})));
    SwitchingOperation other("other");
    plant.place(plant.schedule(other, "M1", boost::none, hours(1), boost::none), at(14));
    ReleasedOperation op;
    op.release = c.release;
    op.quantity = c.quantity;
    const auto s = plant.schedule(op, "M1", boost::none, hours(1), boost::none, {"T1"});
    const bool placed =
        c.fixedBegin
            ? run(algorithm::OperationAssignStrategy4FixedBeginTime(), s, c.begin, c.end, ptime(), c.reported)
            : run(algorithm::OperationAssignStrategy4FixedTime(), s, c.begin, c.end, ptime(), c.reported);
    EXPECT_EQ(c.process, placed ? blockText(*s, ScheduleTypeEnum::processSchedule) : std::string("refused"));
  }
}

// A calendar's slot tagged "frozen" is time kept for locked work. M1 is open
// 08:00-12:00 and 13:00-17:00, the hours 13:00-15:00 tagged "frozen"; the
// process takes an hour. Work no report stands behind holds no work in the
// kept hours: it begins as M1 next opens for it, and runs or changes over
// across them as across a break; a report, and locked work, stand there.
TEST(FixedBeginTimeAssign, WorkWithoutAReportTakesNoTimeKeptForLockedWork) {
  struct Case {
    const char* name;
    bool reported;
    bool locked;
    bool withSetup;  // ten minutes before the process
    ptime begin;
    const char* process;  // "refused" when assign answers false
  };
  for (const Case& c : {
           Case{"begin in the kept hours", false, false, false, at(13), "15:00:00-16:00:00"},
           Case{"running on into the kept hours", false, false, false, at(11, 30),
                "11:30:00-12:00:00,12:00:00-15:00:00,15:00:00-15:30:00"},
           Case{"a setup before the kept hours", false, false, true, at(15), "15:00:00-16:00:00"},
           Case{"reported in the kept hours", true, false, false, at(13), "13:00:00-14:00:00"},
           Case{"locked work in the kept hours", false, true, false, at(13), "13:00:00-14:00:00"},
       }) {
    SCOPED_TRACE(c.name);
    fakes::SwitchPlant plant;
    Block::TimeSlotsType slots;
    for (const auto& span : {std::make_pair(at(8), at(12)), std::make_pair(at(13), at(15)),
                             std::make_pair(at(15), at(17))}) {
      slots.push_back(Block(span.first, span.second, 1).time_slots_.front());
    }
    slots[1].tags.set(utility::TimeSlot::frozen);
    plant.resource("M1", Block(aps::WorkingTime::normalize(slots, 1)));
    SwitchingOperation op;
    if (c.locked) op.breakLimitTags = {utility::TimeSlot::frozen};
    const auto s = plant.schedule(op, "M1", c.withSetup ? boost::optional<time_duration>(minutes(10)) : boost::none,
                                  hours(1), boost::none);
    const bool placed =
        run(algorithm::OperationAssignStrategy4FixedBeginTime(), s, c.begin, at(23), ptime(), c.reported);
    EXPECT_EQ(c.process, placed ? blockText(*s, ScheduleTypeEnum::processSchedule) : std::string("refused"));
  }
}

// On a resource that sizes its changeovers by the neighbours, work no
// report stands behind takes the setup and cleanup the table asks beside
// the work before it, and begins later where they do not fit; a report
// stands where it happened. P1 runs 08:00-09:00 on M1 without a cleanup;
// every pair asks a 10-minute cleanup and a 30-minute setup.
TEST(FixedTimeAssign, WorkWithoutAReportTakesTheChangeoverTheTableAsks) {
  struct Case {
    const char* name;
    bool reported;
    ptime begin;
    const char* setup;
    const char* process;
    const char* before;  // the cleanup of the work before
  };
  for (const Case& c : {
           Case{"room before the begin", false, at(11), "10:30:00-11:00:00", "11:00:00-12:00:00",
                "09:00:00-09:10:00"},
           Case{"no room: begins after the changeover", false, at(9), "09:10:00-09:40:00", "09:40:00-10:40:00",
                "09:00:00-09:10:00"},
           Case{"reported: where it happened", true, at(9), "09:00:00-09:00:00", "09:00:00-10:00:00",
                "09:00:00-09:00:00"},
       }) {
    SCOPED_TRACE(c.name);
    fakes::SwitchPlant plant;
    plant.resource("M1", boundCalendar({{at(8), at(17)}}));
    plant.dynamic("M1", aps::Resource::Dynamic, false);
    plant.switching->answer->first.dur = minutes(10);
    plant.switching->answer->second.dur = minutes(30);
    SwitchingOperation first("first"), next("next");
    first.makes("P1");
    next.makes("P3");
    const time_duration zero(0, 0, 0);
    const auto before = plant.schedule(first, "M1", zero, hours(1), zero);
    plant.place(before, at(8));
    const auto s = plant.schedule(next, "M1", zero, hours(1), zero);
    ASSERT_TRUE(run(algorithm::OperationAssignStrategy4FixedBeginTime(), s, c.begin, at(23), ptime(), c.reported));
    EXPECT_EQ(c.setup, blockText(*s, ScheduleTypeEnum::setupSchedule));
    EXPECT_EQ(c.process, blockText(*s, ScheduleTypeEnum::processSchedule));
    const aps::Schedule* cleanup = s->getCarriedCleanup() ? s->getCarriedCleanup().get()
                                                          : before->getSchedule(ScheduleTypeEnum::cleanupSchedule);
    EXPECT_EQ(c.before, boost::posix_time::to_simple_string(cleanup->beginTime().time_of_day()) + "-" +
                            boost::posix_time::to_simple_string(cleanup->endTime().time_of_day()));
  }
}

TEST(ScheduleGenerators, TheDefaultMakesSeparatePooledPlacementsTheOtherNone) {
  fakes::SwitchPlant plant;
  plant.resource("M1", calendar({{at(8), at(17)}}));
  SwitchingOperation op;
  const auto model = plant.schedule(op, "M1", boost::none, hours(1), boost::none);
  const aps::IScheduleGenerator::Parameter parameter{model->getCandidateResources(), &op};
  const std::uint64_t live = aps::ObjectPool<OperationSchedule>::liveCount();
  {
    const algorithm::DefaultScheduleGenerator generator;
    const auto first = generator.generate(parameter);
    const auto second = generator.generate(parameter);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(&op, first->getOperation());
    EXPECT_EQ(live + 2, aps::ObjectPool<OperationSchedule>::liveCount());
    op.schedule.reset();  // init() hands each placement to the operation
    op.setScheduleCalls.clear();
  }
  EXPECT_EQ(live, aps::ObjectPool<OperationSchedule>::liveCount());
  EXPECT_FALSE(algorithm::ScheduleGenerator4Assign().generate(parameter));
}

}  // namespace
