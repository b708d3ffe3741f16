// Forward placement of one operation schedule on one combination: the
// static chain of setup, process and cleanup with its gap handling and
// limit, and the dynamic placement between neighbours whose switch pieces
// are rebuilt for it.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "fakes/SwitchPlant.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/strategy/ScheduleAssignStrategyByForward.h"
#include "kernel/strategy/ScheduleAutoRollback.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using fakes::SwitchingOperation;
using testsupport::at;
typedef aps::Resource::Block Block;

// Tells two empty results apart: "none" when the placement has no such piece, "-" when the piece
// exists but holds no time. The second test must come before beginTime() and endTime() are read.
std::string span(const aps::Schedule* s) {
  if (!s) return "none";
  if (s->getTimeBlock()->getTimeBlock().empty()) return "-";
  return boost::posix_time::to_simple_string(s->beginTime().time_of_day()) + "-" +
         boost::posix_time::to_simple_string(s->endTime().time_of_day());
}

// "setup | process | cleanup" of a placement.
std::string spans(const OperationSchedule& s) {
  return span(s.getSchedule(ScheduleTypeEnum::setupSchedule)) + " | " +
         span(s.getSchedule(ScheduleTypeEnum::processSchedule)) + " | " +
         span(s.getSchedule(ScheduleTypeEnum::cleanupSchedule));
}

// Builds one block out of several separate free periods, in the order given; the time between them
// is not free.
Block calendar(std::vector<std::pair<ptime, ptime>> spans) {
  Block::TimeSlotsType slots;
  // A block over a single period supplies the slot, with a count of 1.
  for (const auto& s : spans) slots.push_back(Block(s.first, s.second, 1).time_slots_.front());
  return Block(std::move(slots));
}

class ForwardPlacementTest : public testing::Test {
 protected:
  fakes::SwitchPlant plant;
  aps::ScheduleAssignStrategyByForward forward;
};

TEST_F(ForwardPlacementTest, PiecesFollowOneAnotherFromTheFirstFreeTime) {
  // The search starts at 08:00 but the calendar opens at 09:00, so the setup waits for the opening
  // and the other pieces follow without a gap.
  plant.resource("M1", calendar({{at(9), at(17)}}));
  SwitchingOperation op;
  const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
  ASSERT_TRUE(forward.assign(s.get(), s->getCandidateResources().get(), at(8)));
  EXPECT_EQ("09:00:00-09:10:00 | 09:10:00-10:10:00 | 10:10:00-10:20:00", spans(*s));
}

TEST_F(ForwardPlacementTest, WithoutAnyParticipatingResourceOnlyTheLimitDecides) {
  // With no piece types left, M1 takes part in none of the three pieces, so its calendar cannot
  // hold the placement back.
  plant.resource("M1", calendar({{at(9), at(17)}}))->subTaskTypes.clear();
  SwitchingOperation op;
  const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
  struct Case {
    const char* name;
    boost::optional<ptime> limit;
    bool placed;
  };
  // The limit is inclusive: a limit equal to the 08:00 start passes, one microsecond less fails.
  for (const Case& c : {Case{"no limit", boost::none, true}, Case{"limit at begin", at(8), true},
                        Case{"limit before begin", at(8) - microseconds(1), false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.placed, forward.assignByStatic(s.get(), s->getCandidateResources().get(), at(8), c.limit));
  }
}

TEST_F(ForwardPlacementTest, ALateProcessPullsTheSetupUpOrRestartsHalfTheGapLater) {
  struct Case {
    const char* name;
    Block setupTool;  // a tool that takes only setups
    const char* expected;
  };
  // Both cases first get a setup at 08:00-08:10 and a process no earlier than 08:20, a ten-minute
  // gap. On the first calendar the setup slides to 08:10-08:20. On the second the tool is busy
  // from 08:10, so any setup starting after 08:00 has to wait until 09:00, and the process and
  // cleanup follow from there.
  const std::vector<Case> cases = {
      {"the setup can move", calendar({{at(8), at(17)}}),
       "08:10:00-08:20:00 | 08:20:00-09:20:00 | 09:20:00-09:30:00"},
      {"the setup cannot move", calendar({{at(8), at(8, 10)}, {at(9), at(17)}}),
       "09:00:00-09:10:00 | 09:10:00-10:10:00 | 10:10:00-10:20:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own plant, since M1 and T get new calendars every time.
    fakes::SwitchPlant local;
    local.resource("M1", calendar({{at(8), at(17)}}));
    // T takes setups only, so its calendar restricts the setup while the process and cleanup
    // depend on M1 alone.
    local.resource("T", c.setupTool)->subTaskTypes = {
        objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::setupSchedule)};
    SwitchingOperation op;
    const auto s = local.schedule(op, "M1", minutes(10), hours(1), minutes(10), {"T"});
    // The process may only begin ten minutes after the setup would end.
    s->getSchedule(ScheduleTypeEnum::processSchedule)->setEarlistBeginTime(at(8, 20));
    ASSERT_TRUE(forward.assignByStatic(s.get(), s->getCandidateResources().get(), at(8), boost::none));
    EXPECT_EQ(c.expected, spans(*s));
  }
}

TEST_F(ForwardPlacementTest, TheLastPieceMayEndExactlyAtTheLimit) {
  plant.resource("M1", calendar({{at(8), at(17)}}));
  SwitchingOperation op;
  const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
  struct Case {
    const char* name;
    ptime limit;
    bool placed;
  };
  // From 08:00 the chain takes 10 + 60 + 10 minutes and ends at 09:20. The limit is tested against
  // the ends of the pieces, so 08:30 already fails on the process, which ends at 09:10.
  for (const Case& c : {Case{"at the end", at(9, 20), true}, Case{"after the end", at(9, 20) + microseconds(1), true},
                        Case{"one microsecond early", at(9, 20) - microseconds(1), false},
                        Case{"before the process", at(8, 30), false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.placed, forward.assignByStatic(s.get(), s->getCandidateResources().get(), at(8), c.limit));
  }
}

TEST_F(ForwardPlacementTest, APlacementWithoutProcessIsPlacedStatically) {
  plant.resource("M1", calendar({{at(8), at(17)}}));
  // M1 is made dynamic on purpose: the missing process alone must be enough to choose the static
  // chain.
  plant.dynamic("M1", aps::Resource::Max);
  SwitchingOperation op;
  // Put together by hand to get a placement that has a setup and a cleanup but no process; the
  // cleanup then begins where the setup ends.
  auto s = aps::TBQ_SharedNew<OperationSchedule>(op, plant.candidate("M1"), std::vector<fakes::SwitchPlant::Candidate>{});
  s->setOperation(&op);
  s->setupSchedule(minutes(10))->setDynamicDur(minutes(10));
  s->cleanupSchedule(minutes(10))->setDynamicDur(minutes(10));
  ASSERT_TRUE(forward.assign(s.get(), s->getCandidateResources().get(), at(8)));
  EXPECT_EQ("08:00:00-08:10:00 | none | 08:10:00-08:20:00", spans(*s));
}

// Neighbours A (06:00) and B on M1, each with ten-minute setup and cleanup
// around an hour; the switch table asks 30 minutes of cleanup after the
// earlier and 20 minutes of setup before the later operation of a pair.
class DynamicForwardTest : public testing::Test {
 protected:
  // Prepares M1, the switch answer, the placed neighbours and the still unplaced s. Passing
  // not_a_date_time for bAt leaves B out, so that s has no next neighbour. With A at 06:00, its
  // process runs 06:10-07:10 and its own cleanup ends at 07:20.
  void plan(ptime bAt, Block cal = Block(at(0), at(24), 1), aps::Resource::DurationLogic logic = aps::Resource::Max) {
    plant.resource("M1", std::move(cal));
    plant.dynamic("M1", logic);
    // These differ from the ten minutes each piece is created with, so the expected times reveal
    // whether a piece was resized.
    plant.switching->answer->first.dur = minutes(30);
    plant.switching->answer->second.dur = minutes(20);
    a = plant.schedule(opA, "M1", minutes(10), hours(1), minutes(10), {}, minutes(10));
    plant.place(a, at(6));
    if (!bAt.is_not_a_date_time()) {
      b = plant.schedule(opB, "M1", minutes(10), hours(1), minutes(10), {}, minutes(10));
      plant.place(b, bAt);
    }
    s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10), {}, minutes(10));
  }
  bool place(ptime from) { return forward.assign(s.get(), s->getCandidateResources().get(), from); }

  fakes::SwitchPlant plant;
  aps::ScheduleAssignStrategyByForward forward;
  SwitchingOperation opA{"A"};
  SwitchingOperation opB{"B"};
  SwitchingOperation op{"op"};
  boost::shared_ptr<OperationSchedule> a;
  boost::shared_ptr<OperationSchedule> b;
  boost::shared_ptr<OperationSchedule> s;
};

TEST_F(DynamicForwardTest, SizesItsOwnSwitchOversAndCarriesTheNeighboursRebuiltOnes) {
  plan(at(12));
  // The plan is compared as text before and after, because the rebuilt neighbour pieces may only
  // travel with s and must not change M1.
  const std::string before = plant.planText("M1");
  ASSERT_TRUE(place(at(7)));
  // A's cleanup grows to 30 minutes, 07:10-07:40, and the 20-minute setup of s starts there. The
  // cleanup of s also takes 30 minutes because B follows, and B's setup is rebuilt to end at
  // 12:10, where B's process begins.
  EXPECT_EQ("07:40:00-08:00:00 | 08:00:00-09:00:00 | 09:00:00-09:30:00", spans(*s));
  EXPECT_EQ("07:10:00-07:40:00", span(s->getCarriedCleanup().get()));
  EXPECT_EQ("11:50:00-12:10:00", span(s->getCarriedSetup().get()));
  EXPECT_EQ(before, plant.planText("M1")) << "nothing is committed";
}

TEST_F(DynamicForwardTest, AStaticMainResourceIsPlacedWithoutSwitchOvers) {
  plan(at(12), Block(at(0), at(24), 1), aps::Resource::Static);
  ASSERT_TRUE(place(at(7)));
  // Nothing is resized: A's cleanup still ends at 07:20, and s keeps its own ten-minute setup and
  // cleanup.
  EXPECT_EQ("07:20:00-07:30:00 | 07:30:00-08:30:00 | 08:30:00-08:40:00", spans(*s));
  EXPECT_FALSE(s->getCarriedCleanup());
  EXPECT_FALSE(s->getCarriedSetup());
}

TEST_F(DynamicForwardTest, AMainResourceWithoutSwitchTableIsPlacedWithoutSwitchOvers) {
  plan(at(12));
  // Removed after plan(), so the resource is still marked dynamic and only the table is missing.
  plant.resources.at("M1")->switchDur.reset();
  ASSERT_TRUE(place(at(7)));
  EXPECT_EQ("07:20:00-07:30:00 | 07:30:00-08:30:00 | 08:30:00-08:40:00", spans(*s));
  EXPECT_FALSE(s->getCarriedCleanup());
}

TEST_F(DynamicForwardTest, AGapTooSmallMovesTheSearchPastTheNextNeighbour) {
  // B's process begins at 08:40, so its rebuilt setup would start at 08:20. Between A and B, s
  // would need 07:40 to 09:30, which does not fit. After B, whose process ends at 09:40, it does.
  plan(at(8, 30));
  const std::string before = plant.planText("M1");
  ASSERT_TRUE(place(at(7)));
  // After B: 30 minutes of B's cleanup, then no next neighbour.
  EXPECT_EQ("10:10:00-10:30:00 | 10:30:00-11:30:00 | 11:30:00-11:40:00", spans(*s));
  EXPECT_EQ("09:40:00-10:10:00", span(s->getCarriedCleanup().get()));
  // No operation follows s here, so there is no setup to rebuild, and the cleanup of s keeps its
  // own ten minutes.
  EXPECT_FALSE(s->getCarriedSetup());
  EXPECT_EQ(before, plant.planText("M1"));
}

TEST_F(DynamicForwardTest, AllowedTimesOfDayConfineTheSetup) {
  plan(ptime(boost::posix_time::not_a_date_time));
  // The window applies to the setup before s. A's rebuilt cleanup ends at 07:40, but the 20-minute
  // setup has to wait for 09:00, and the process follows it directly.
  plant.switching->answer->second.allowedTimeRanges =
      boost::make_shared<std::vector<aps::TimeRange>>(1, aps::TimeRange{hours(9), hours(10)});
  ASSERT_TRUE(place(at(7)));
  EXPECT_EQ("09:00:00-09:20:00 | 09:20:00-10:20:00 | 10:20:00-10:30:00", spans(*s));
  // The dummy resource of the kept attempt stays in the combination.
  ASSERT_EQ(1u, s->getCandidateResources()->toolResources.size());
  EXPECT_TRUE(s->getCandidateResources()->toolResources[0]->resource()->isDummy());
}

// A failed attempt must not leave anything of itself behind: not the new
// durations or extras, not the rebuilt neighbour pieces, and not the dummy
// resource it appended, even when it was the last attempt.
TEST_F(DynamicForwardTest, AFailedPlacementLeavesEverythingAsItWas) {
  plan(ptime(boost::posix_time::not_a_date_time));
  // The window closes at 05:30, before the search starts at 07:00, and M1's calendar ends with the
  // day, so no attempt can place the setup.
  plant.switching->answer->second.allowedTimeRanges =
      boost::make_shared<std::vector<aps::TimeRange>>(1, aps::TimeRange{hours(5), hours(5) + minutes(30)});
  plant.switching->answer->second.json = "setup extra";
  // A value of its own, different from the switch table's "setup extra", shows whether the old
  // extra comes back after the failure.
  s->getSchedule(ScheduleTypeEnum::setupSchedule)->setExtra(Json::Value("own"));
  const std::string before = plant.planText("M1");
  // Counted before the attempt, so that a rollback record still held after it would show up as a
  // difference at the end.
  const auto liveRecords = aps::ObjectPool<aps::ScheduleAssignHelper::ScheduleAutoRollback>::liveCount();

  EXPECT_FALSE(place(at(7)));
  // The attempt sizes the setup for 20 minutes and the cleanup by its neighbours; both must be
  // back at the ten minutes they were created with.
  EXPECT_EQ(minutes(10), s->getSchedule(ScheduleTypeEnum::setupSchedule)->getDur());
  EXPECT_EQ(minutes(10), s->getSchedule(ScheduleTypeEnum::cleanupSchedule)->getDur());
  EXPECT_EQ(Json::Value("own"), s->getSchedule(ScheduleTypeEnum::setupSchedule)->getExtra());
  EXPECT_TRUE(s->getCandidateResources()->toolResources.empty());
  EXPECT_FALSE(s->getCarriedCleanup());
  EXPECT_EQ(before, plant.planText("M1"));
  EXPECT_EQ(liveRecords, aps::ObjectPool<aps::ScheduleAssignHelper::ScheduleAutoRollback>::liveCount());
}

}  // namespace
