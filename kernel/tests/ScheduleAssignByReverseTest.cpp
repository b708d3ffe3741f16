// Backward placement from a latest end: cleanup, process and setup chained
// backwards, short switch pieces on the process edges, the root
// operation's earliest start, and the dynamic placement before the
// previous neighbour.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "fakes/SwitchPlant.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/strategy/ScheduleAssignStrategyByForward.h"
#include "kernel/strategy/ScheduleAssignStrategyByReverse.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using fakes::SwitchingOperation;
using testsupport::at;
typedef aps::Resource::Block Block;

std::string reverseSpan(const aps::Schedule* s) {
  if (!s) return "none";
  if (s->getTimeBlock()->getTimeBlock().empty()) return "-";
  return boost::posix_time::to_simple_string(s->beginTime().time_of_day()) + "-" +
         boost::posix_time::to_simple_string(s->endTime().time_of_day());
}

std::string reverseSpans(const OperationSchedule& s) {
  return reverseSpan(s.getSchedule(ScheduleTypeEnum::setupSchedule)) + " | " +
         reverseSpan(s.getSchedule(ScheduleTypeEnum::processSchedule)) + " | " +
         reverseSpan(s.getSchedule(ScheduleTypeEnum::cleanupSchedule));
}

Block reverseCalendar(std::vector<std::pair<ptime, ptime>> reverseSpans) {
  Block::TimeSlotsType slots;
  for (const auto& s : reverseSpans) slots.push_back(Block(s.first, s.second, 1).time_slots_.front());
  return Block(std::move(slots));
}

class ReversePlacementTest : public testing::Test {
 protected:
  ReversePlacementTest() { op.earliestStart = ptime(boost::posix_time::not_a_date_time); }
  bool place(const boost::shared_ptr<OperationSchedule>& s, ptime end) {
    return reverse.assign(s.get(), s->getCandidateResources().get(), end);
  }

  fakes::SwitchPlant plant;
  aps::ScheduleAssignStrategyByReverse reverse;
  SwitchingOperation op;
};

TEST_F(ReversePlacementTest, PiecesEndOneWhereTheNextBegins) {
  plant.resource("M1", reverseCalendar({{at(8), at(17)}}));
  const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
  ASSERT_TRUE(place(s, at(18)));
  EXPECT_EQ("15:40:00-15:50:00 | 15:50:00-16:50:00 | 16:50:00-17:00:00", reverseSpans(*s));
}

TEST_F(ReversePlacementTest, SwitchPiecesUnderASecondSitOnTheProcessEdges) {
  plant.resource("M1", reverseCalendar({{at(8), at(17)}}));
  const auto s = plant.schedule(op, "M1", milliseconds(500), hours(1), time_duration(0, 0, 0));
  ASSERT_TRUE(place(s, at(17)));
  const auto* setup = s->getSchedule(ScheduleTypeEnum::setupSchedule);
  const auto* cleanup = s->getSchedule(ScheduleTypeEnum::cleanupSchedule);
  EXPECT_EQ("16:00:00-16:00:00 | 16:00:00-17:00:00 | 17:00:00-17:00:00", reverseSpans(*s));
  EXPECT_EQ(milliseconds(500), setup->getDur());
  EXPECT_EQ(time_duration(0, 0, 0), cleanup->getDur());
}

TEST_F(ReversePlacementTest, ALateCleanupIsPulledDownToTheProcessOrTheChainRestartsEarlier) {
  struct Case {
    const char* name;
    Block cleanupTool;  // a tool that takes only cleanups
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"the cleanup can move", reverseCalendar({{at(8), at(17)}}),
       "15:30:00-15:40:00 | 15:40:00-16:40:00 | 16:40:00-16:50:00"},
      {"the cleanup cannot move", reverseCalendar({{at(8), at(16, 40)}, {at(16, 50), at(17)}}),
       "15:20:00-15:30:00 | 15:30:00-16:30:00 | 16:30:00-16:40:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::SwitchPlant local;
    local.resource("M1", reverseCalendar({{at(8), at(17)}}));
    local.resource("T", c.cleanupTool)->subTaskTypes = {
        objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::cleanupSchedule)};
    const auto s = local.schedule(op, "M1", minutes(10), hours(1), minutes(10), {"T"});
    // The process must end ten minutes before the cleanup would begin.
    s->getSchedule(ScheduleTypeEnum::processSchedule)->setLatestEndTime(at(16, 40));
    ASSERT_TRUE(reverse.assignByStatic(s.get(), s->getCandidateResources().get(), at(17), boost::none));
    EXPECT_EQ(c.expected, reverseSpans(*s));
  }
}

TEST_F(ReversePlacementTest, ALimitIsALowerBoundOnEveryFoundEnd) {
  plant.resource("M1", reverseCalendar({{at(8), at(17)}}));
  const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
  struct Case {
    const char* name;
    ptime limit;
    bool placed;
  };
  // The setup abuts the process and is not tested with its begin.
  for (const Case& c : {Case{"before the setup", at(15, 40), true}, Case{"inside the setup", at(15, 45), true},
                        Case{"at the setup's end", at(15, 50), true},
                        Case{"inside the process", at(16), false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.placed, reverse.assignByStatic(s.get(), s->getCandidateResources().get(), at(17), c.limit));
  }
}

TEST_F(ReversePlacementTest, AProcessBeforeItsRootsEarliestStartLowersItsLatestEndAndTriesAgain) {
  plant.resource("M1", reverseCalendar({{at(8), at(20)}}));
  // Busy from 16:40 to 19:00: the latest hour ending by 19:30 begins 15:40.
  SwitchingOperation other("other");
  const auto busy = plant.schedule(other, "M1", boost::none, hours(2) + minutes(20), boost::none);
  plant.place(busy, at(16, 40));
  op.earliestStart = at(16);
  const auto s = plant.schedule(op, "M1", boost::none, hours(1), boost::none);
  auto* process = s->getSchedule(ScheduleTypeEnum::processSchedule);

  EXPECT_FALSE(reverse.assignByStatic(s.get(), s->getCandidateResources().get(), at(19, 30), boost::none));
  // The first hour free from 16:00 ends at 20:00: that became the latest
  // end, and the search that followed ended on it again.
  EXPECT_EQ(at(20), process->getLatestEndTime());
}

// Bounds a placed predecessor puts on the process (its earliest begin and
// end) hold like the root's earliest start: the latest block that ends by
// 12:00 ends before 15:00, so the process takes the first hour from 09:00
// that ends at 15:00 or later.
TEST_F(ReversePlacementTest, AProcessEndingBeforeItsEarliestEndMovesToTheFirstBlockThatKeepsIt) {
  plant.resource("M1", reverseCalendar({{at(8), at(20)}}));
  const auto s = plant.schedule(op, "M1", boost::none, hours(1), boost::none);
  auto* process = s->getSchedule(ScheduleTypeEnum::processSchedule);
  process->setEarlistBeginTime(at(9));
  process->setEarlistEndTime(at(15));
  process->setLatestEndTime(at(12));
  ASSERT_TRUE(reverse.assignByStatic(s.get(), s->getCandidateResources().get(), at(17), boost::none));
  EXPECT_EQ("none | 14:00:00-15:00:00 | none", reverseSpans(*s));
  EXPECT_EQ(at(15), process->getLatestEndTime());
  EXPECT_EQ(at(15), process->getEarlistEndTime());
}

TEST_F(ReversePlacementTest, ALatestBeginBeforeTheRootsEarliestStartIsRaisedToIt) {
  plant.resource("M1", reverseCalendar({{at(8), at(20)}}));
  op.earliestStart = at(12);
  const auto s = plant.schedule(op, "M1", boost::none, hours(1), boost::none);
  auto* process = s->getSchedule(ScheduleTypeEnum::processSchedule);
  process->setLatestBeginTime(at(10));
  ASSERT_TRUE(reverse.assignByStatic(s.get(), s->getCandidateResources().get(), at(17), boost::none));
  EXPECT_EQ(at(12), process->getLatestBeginTime());
  EXPECT_EQ("none | 12:00:00-13:00:00 | none", reverseSpans(*s));
}

TEST_F(ReversePlacementTest, WithoutAProcessBlockNothingIsPlaced) {
  plant.resource("M1", reverseCalendar({{at(8), at(17)}}))->subTaskTypes = {
      objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::setupSchedule),
      objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::cleanupSchedule)};
  struct Case {
    const char* name;
    time_duration setup;
  };
  for (const Case& c : {Case{"short setup", milliseconds(10)}, Case{"long setup", minutes(10)}}) {
    SCOPED_TRACE(c.name);
    SwitchingOperation own("own");
    own.earliestStart = ptime(boost::posix_time::not_a_date_time);
    const auto s = plant.schedule(own, "M1", c.setup, hours(1), time_duration(0, 0, 0));
    bool placed = true;
    EXPECT_NO_THROW(placed = reverse.assign(s.get(), s->getCandidateResources().get(), at(17)));
    EXPECT_FALSE(placed);
  }
}

class DynamicReverseTest : public testing::Test {
 protected:
  DynamicReverseTest() {
    op.earliestStart = ptime(boost::posix_time::not_a_date_time);
    plant.resource("M1", Block(at(0), at(24), 1));
    plant.dynamic("M1", aps::Resource::Max);
    plant.switching->answer->first.dur = minutes(30);
    plant.switching->answer->second.dur = minutes(20);
    b = plant.schedule(opB, "M1", minutes(10), hours(1), minutes(10), {}, minutes(10));
    plant.place(b, at(12));
    s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10), {}, minutes(10));
  }
  bool place(ptime end) { return reverse.assign(s.get(), s->getCandidateResources().get(), end); }

  fakes::SwitchPlant plant;
  aps::ScheduleAssignStrategyByReverse reverse;
  SwitchingOperation opB{"B"};
  SwitchingOperation op{"op"};
  boost::shared_ptr<OperationSchedule> b;
  boost::shared_ptr<OperationSchedule> s;
};

TEST_F(DynamicReverseTest, EndsBeforeTheNextNeighboursRebuiltSetup) {
  const std::string before = plant.planText("M1");
  ASSERT_TRUE(place(at(12)));
  EXPECT_EQ("10:10:00-10:20:00 | 10:20:00-11:20:00 | 11:20:00-11:50:00", reverseSpans(*s));
  EXPECT_EQ("11:50:00-12:10:00", reverseSpan(s->getCarriedSetup().get()));
  EXPECT_FALSE(s->getCarriedCleanup());
  EXPECT_EQ(before, plant.planText("M1"));
}

TEST_F(DynamicReverseTest, WithoutAPreviousNeighbourAFailedAttemptEndsTheSearch) {
  plant.switching->answer->first.allowedTimeRanges =
      boost::make_shared<std::vector<aps::TimeRange>>(1, aps::TimeRange{hours(13), hours(13) + minutes(30)});
  const std::string before = plant.planText("M1");
  EXPECT_FALSE(place(at(12)));
  EXPECT_EQ(minutes(10), s->getSchedule(ScheduleTypeEnum::cleanupSchedule)->getDur());
  EXPECT_TRUE(s->getCandidateResources()->toolResources.empty());
  EXPECT_EQ(before, plant.planText("M1"));
}

// One "Dynamic" resource, products P1 and P3: every pair of neighbours asks
// for a 30-minute setup, which the same-product rule cancels between two P3
// pieces. P1 runs 08:00-09:00 after a zero-length setup, with a zero-length
// cleanup on its end as a backward placement leaves it (or without one); a
// second P3 piece follows with its own setup (or without one). A P3 piece
// placed forwards from 08:00 or backwards from 11:00 takes its setup from
// the neighbour before it and rebuilds the setup of the one after it, in
// the gap where both fit; where its setup does not fit after P1 it goes to
// another gap, sized for the neighbours there.
struct ChangeoverCase {
  const char* name;
  bool forward;
  bool firstHasCleanup;
  boost::optional<time_duration> nextSetup;
  ptime nextBegin;
  const char* spans;         // of the placed piece
  const char* carriedSetup;  // the rebuilt setup of the piece after it
};

std::string placeBetweenProducts(const ChangeoverCase& c) {
  fakes::SwitchPlant plant;
  SwitchingOperation first("first"), placed("placed"), after("after");
  for (SwitchingOperation* o : {&first, &placed, &after}) o->earliestStart = ptime(boost::posix_time::not_a_date_time);
  first.makes("P1");
  placed.makes("P3");
  after.makes("P3");
  plant.resource("M1", Block(at(0), at(24), 1));
  plant.dynamic("M1", aps::Resource::Dynamic, true);
  plant.switching->answer->second.dur = minutes(30);
  const boost::optional<time_duration> firstCleanup =
      c.firstHasCleanup ? boost::optional<time_duration>(time_duration(0, 0, 0)) : boost::none;
  plant.place(plant.schedule(first, "M1", time_duration(0, 0, 0), hours(1), firstCleanup), at(8));
  plant.place(plant.schedule(after, "M1", c.nextSetup, hours(1), boost::none), c.nextBegin);
  const auto s = plant.schedule(placed, "M1", time_duration(0, 0, 0), hours(1), boost::none);
  aps::ScheduleAssignStrategyByForward forwards;
  aps::ScheduleAssignStrategyByReverse backwards;
  aps::CandidateResources* candidates = s->getCandidateResources().get();
  const bool done =
      c.forward ? forwards.assign(s.get(), candidates, at(8)) : backwards.assign(s.get(), candidates, at(11));
  if (!done) return "not placed";
  return reverseSpans(*s) + " / " + reverseSpan(s->getCarriedSetup().get());
}

TEST(ChangeoverBetweenProducts, APieceTakesTheSetupFromItsNeighbourAndRebuildsTheNextOneInBothDirections) {
  const boost::optional<time_duration> setup = minutes(30);
  const std::vector<ChangeoverCase> cases = {
      // The piece's hour exactly fills the gap after P1.
      {"forwards, exact gap", true, true, setup, at(10), "09:00:00-09:30:00 | 09:30:00-10:30:00 | none",
       "10:30:00-10:30:00"},
      {"backwards, exact gap", false, true, setup, at(10), "09:00:00-09:30:00 | 09:30:00-10:30:00 | none",
       "10:30:00-10:30:00"},
      {"forwards, with slack", true, true, setup, at(10, 30), "09:00:00-09:30:00 | 09:30:00-10:30:00 | none",
       "11:00:00-11:00:00"},
      {"backwards, with slack", false, true, setup, at(10, 30), "09:30:00-10:00:00 | 10:00:00-11:00:00 | none",
       "11:00:00-11:00:00"},
      // The hour fits after P1, its setup does not: forwards the piece goes
      // after the next one, backwards before P1, whose setup it rebuilds.
      {"forwards, no room for the setup", true, false, boost::none, at(10),
       "11:00:00-11:00:00 | 11:00:00-12:00:00 | none", "none"},
      {"backwards, no room for the setup", false, false, boost::none, at(10),
       "06:30:00-06:30:00 | 06:30:00-07:30:00 | none", "07:30:00-08:00:00"},
  };
  for (const ChangeoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(c.spans) + " / " + c.carriedSetup, placeBetweenProducts(c));
  }
}

}  // namespace
