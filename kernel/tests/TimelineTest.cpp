// The single-capacity timeline: the order it keeps, exact-pointer removal
// among equal times, nodes at its ends, clones, and which search a query
// runs (calendar or efficiency-weighted time, anywhere or only at a slot's
// begin) for which piece on which resource. Also the two finders that
// locate a schedule in a sorted list.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fakes/PlannedOperation.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/schedulesContainer/ScheduleOrder.h"
#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Random.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using kernel::SchedulesContainer;
using kernel::SchedulesContainerWithoutLimits;
using testsupport::at;
typedef SchedulesContainer::Block Block;
typedef std::pair<aps::OperationSchedule*, aps::OperationSchedule*> TimelineNeighbours;

utility::TimeSlotWithEfficiency timelineSlot(ptime begin, ptime end, double efficiency = 1.0) {
  return utility::TimeSlotWithEfficiency(begin, end, 1, true, efficiency, boost::shared_ptr<std::string>(),
                                         time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
}

template <class Piece = aps::ProcessSchedule>
std::unique_ptr<aps::Schedule> piece(ptime begin, ptime end, aps::Operation* op, time_duration dur = hours(1)) {
  std::unique_ptr<aps::Schedule> p(new Piece(dur));
  p->setOperation(op);
  p->setTimeBlock(Block({timelineSlot(begin, end)}));
  return p;
}

std::vector<aps::Schedule*> listOf(const SchedulesContainer& timeline) { return timeline.getSchedules(); }

class TimelineTest : public testing::Test {
 protected:
  TimelineTest() : resource(false), timeline(&resource) {}

  fakes::PlannedOperation operation{"OP1"};
  aps::Resource resource;
  SchedulesContainerWithoutLimits timeline;
};

TEST_F(TimelineTest, KeepsBeginThenEndOrderWithTheLatestOfEqualsFirst) {
  auto late = piece(at(10), at(11), &operation);
  auto longer = piece(at(8), at(10), &operation);
  auto shorter = piece(at(8), at(9), &operation);
  auto twin = piece(at(8), at(9), &operation);
  for (aps::Schedule* s : {late.get(), longer.get(), shorter.get(), twin.get()}) timeline.addSchedule(s);
  EXPECT_EQ(listOf(timeline), (std::vector<aps::Schedule*>{twin.get(), shorter.get(), longer.get(), late.get()}));

  // Removal takes that very pointer even when another has its times.
  EXPECT_TRUE(timeline.removeSchedule(shorter.get()));
  EXPECT_EQ(listOf(timeline), (std::vector<aps::Schedule*>{twin.get(), longer.get(), late.get()}));
  EXPECT_FALSE(timeline.removeSchedule(shorter.get()));
  EXPECT_EQ(listOf(timeline).size(), 3u);
}

// Against the sorted vector with binary-search insertion and finder removal:
// additions and removals in scrambled order, many with equal times, leave
// the same list and the same ends after every step, and the timeline says it
// holds exactly the pieces a scan of the list finds.
TEST_F(TimelineTest, ListsWhatASortedVectorWouldAfterEveryEdit) {
  std::vector<std::unique_ptr<aps::Schedule>> pieces;
  for (int i = 0; i < 40; ++i) pieces.push_back(piece(at(8 + i % 4), at(9 + i % 4 + (i / 4) % 3), &operation));
  std::vector<aps::Schedule*> model;
  testsupport::Random rnd(11);
  for (int step = 0; step < 400; ++step) {
    aps::Schedule* s = pieces[static_cast<std::size_t>(rnd.below(40))].get();
    if (std::find(model.begin(), model.end(), s) == model.end()) {
      model.insert(std::lower_bound(model.begin(), model.end(), s, aps::ScheduleCompBeginTimeLess()), s);
      EXPECT_EQ(timeline.addSchedule(s)->get(), s);
    } else {
      const auto found = aps::ScheduleFinderV2()(model, s);
      EXPECT_EQ(found != model.end(), timeline.removeSchedule(s)) << "step " << step;
      if (found != model.end()) model.erase(found);
    }
    ASSERT_EQ(listOf(timeline), model) << "step " << step;
    EXPECT_EQ(timeline.first(), model.empty() ? nullptr : model.front());
    EXPECT_EQ(timeline.last(), model.empty() ? nullptr : model.back());
    for (const auto& p : pieces) {
      const bool scanned = std::find(model.begin(), model.end(), p.get()) != model.end();
      ASSERT_EQ(timeline.holds(p.get()), scanned) << "step " << step;
    }
  }
  ASSERT_FALSE(model.empty());
  timeline.preprocess([&](aps::Schedule*& s) { s = s == model.front() ? pieces[0].get() : s; });
  model.front() = pieces[0].get();
  EXPECT_EQ(listOf(timeline), model) << "replaced in place, not moved";
  timeline.clear();
  EXPECT_TRUE(listOf(timeline).empty());
}

// Scorers read one finished plan from several threads at once; the first
// read after a change lays the list out, and every reader must get it whole.
// (A thread-sanitizer build tells a racy layout apart from a lucky one.)
TEST_F(TimelineTest, ReadersOnSeveralThreadsAllSeeTheListAChangeLeft) {
  std::vector<std::unique_ptr<aps::Schedule>> pieces;
  std::vector<aps::Schedule*> model;
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 50; ++i) {
      pieces.push_back(piece(at(8) + minutes(round * 50 + i), at(9) + minutes(round * 50 + i), &operation));
      timeline.addSchedule(pieces.back().get());
      model.push_back(pieces.back().get());
    }
    std::vector<std::vector<aps::Schedule*>> seen(8);
    std::vector<std::thread> readers;
    for (std::vector<aps::Schedule*>& list : seen) readers.emplace_back([&] { list = timeline.getSchedules(); });
    for (std::thread& reader : readers) reader.join();
    for (const std::vector<aps::Schedule*>& list : seen) ASSERT_EQ(list, model) << "round " << round;
  }
}

TEST_F(TimelineTest, NodesStopAtBothEndsAndClonesAreIndependent) {
  auto first = piece(at(8), at(9), &operation);
  auto second = piece(at(9), at(10), &operation);
  timeline.addSchedule(second.get());
  const auto node = timeline.addSchedule(first.get());
  EXPECT_EQ(node->get(), first.get());
  EXPECT_EQ(node->prev(), nullptr);
  const auto last = node->next();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->get(), second.get());
  EXPECT_FALSE(last->isEnd());
  EXPECT_EQ(last->next(), nullptr);

  const auto copy = timeline.clone();
  EXPECT_NE(dynamic_cast<SchedulesContainerWithoutLimits*>(copy.get()), nullptr);
  EXPECT_EQ(copy->getSchedules(), timeline.getSchedules());
  copy->removeSchedule(first.get());
  EXPECT_EQ(timeline.getSchedules().size(), 2u);

  const TimelineNeighbours nobody(nullptr, nullptr);
  EXPECT_EQ(timeline.getNeighbor(at(0), at(9)), nobody) << "pieces without a living owner are nobody's neighbour";
  timeline.clear();
  EXPECT_EQ(timeline.getNeighbor(at(0), at(9)), nobody);
}

// A free slot cut from a shift of the calendar: where the shift begins is
// known through its parent.
utility::TimeSlotWithEfficiency shiftSlot(ptime begin, ptime end, double efficiency, const char* shift) {
  utility::TimeSlotWithEfficiency s = timelineSlot(begin, end, efficiency);
  s.shift = boost::make_shared<std::string>(shift);
  s.parent = boost::make_shared<utility::TimeSlot>(s);
  return s;
}

// Shift A 08-12 at half efficiency, a pause, then shift B 13-17 at full.
Block halfThenFull() {
  return Block({shiftSlot(at(8), at(12), 0.5, "A"), shiftSlot(at(13), at(17), 1.0, "B")});
}

std::string timelineClock(const ptime& t) { return boost::posix_time::to_simple_string(t.time_of_day()).substr(0, 5); }

std::string timelineText(const Block& block) {
  if (block.time_slots_.empty()) return "none";
  return timelineClock(block.time_slots_.front().begin_time_) + "-" + timelineClock(block.time_slots_.back().end_time_);
}

TEST(TimelineQueries, RunTheSearchThePieceTheOperationAndTheResourceCallFor) {
  struct Case {
    const char* name;
    bool variableHours;
    bool furnace;
    bool resourceShiftBegin;
    bool operationShiftBegin;
    bool process;
    const char* next;  // next block from 09:00
    const char* prev;  // previous block up to 12:00
  };
  const Case cases[] = {
      {"plain process", false, false, false, false, true, "09:00-10:00", "11:00-12:00"},
      {"variable hours: process counts efficiency", true, false, false, false, true, "09:00-11:00", "10:00-12:00"},
      {"variable hours: setup counts calendar time", true, false, false, false, false, "09:00-10:00", "11:00-12:00"},
      {"operation starts at a slot's begin, any piece", false, false, false, true, false, "13:00-14:00",
       "08:00-09:00"},
      {"furnace starts process at a slot's begin", false, true, true, false, true, "13:00-14:00", "08:00-09:00"},
      {"furnace rule leaves setups alone", false, true, true, false, false, "09:00-10:00", "11:00-12:00"},
      {"the rule is for furnaces only", false, false, true, false, true, "09:00-10:00", "11:00-12:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<aps::Resource> resource(c.furnace ? new aps::FurnaceResource(false) : new aps::Resource(false));
    resource->variableWorkingHours = c.variableHours;
    if (c.resourceShiftBegin) resource->theWayToGetTimeBlock = aps::TheWayToGetTimeBlockEnum::shiftBeginTime;
    fakes::PlannedOperation op("OP");
    if (c.operationShiftBegin) op.way = aps::TheWayToGetTimeBlockEnum::shiftBeginTime;
    const auto s = c.process ? piece<aps::ProcessSchedule>(at(0), at(0), &op)
                             : piece<aps::SetupSchedule>(at(0), at(0), &op);
    SchedulesContainerWithoutLimits timeline(resource.get());
    const Block free = halfThenFull();
    EXPECT_EQ(timelineText(timeline.getNextTimeBlock(at(9), free, s.get())), c.next);
    EXPECT_EQ(timelineText(timeline.getPrevTimeBlock(at(12), free, s.get())), c.prev);
  }
}

TEST(TimelineQueries, ExactQueriesAvailabilityAndUnits) {
  aps::Resource resource(false);
  fakes::PlannedOperation op("OP");
  SchedulesContainerWithoutLimits timeline(&resource);
  const auto s = piece(at(0), at(0), &op);
  const Block free({timelineSlot(at(8), at(12)), timelineSlot(at(13), at(17))});
  EXPECT_EQ(timelineText(timeline.getTimeBlockByBegin(at(11, 30), free, s.get())), "none") << "runs into the pause";
  EXPECT_EQ(timelineText(timeline.getTimeBlockByBegin(at(9), free, s.get())), "09:00-10:00");
  EXPECT_EQ(timelineText(timeline.getTimeBlockByEnd(at(17), free, s.get())), "16:00-17:00");
  EXPECT_TRUE(timeline.isBlockAvailable(free, Block({timelineSlot(at(9), at(10))}), s.get()));
  EXPECT_FALSE(timeline.isBlockAvailable(free, Block({timelineSlot(at(11), at(14))}), s.get()));

  // Two units asked of a plan with one unit free: nowhere.
  op.unitBatchSize = 2;
  EXPECT_EQ(timelineText(timeline.getNextTimeBlock(at(8), free, s.get())), "none");
}

// A block that runs through a pause takes its units over the pause too, as
// the plan does when the piece is entered: where other work leaves fewer
// units in the pause, the block is not available.
TEST(TimelineQueries, ABlockThroughAPauseNeedsItsUnitsInThePause) {
  aps::Resource resource(false);
  fakes::PlannedOperation op("OP");
  op.unitBatchSize = 2;
  SchedulesContainerWithoutLimits timeline(&resource);
  const auto s = piece(at(0), at(0), &op);
  const auto slot = [](ptime begin, ptime end, unsigned long units, bool valid) {
    return utility::TimeSlotWithEfficiency(begin, end, units, valid, 1.0, boost::shared_ptr<std::string>(),
                                           time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
  };
  const Block wanted({slot(at(11), at(12), 1, true), slot(at(12), at(13), 1, false), slot(at(13), at(14), 1, true)});
  for (const unsigned long inPause : {1ul, 2ul}) {
    SCOPED_TRACE(inPause);
    const Block free({slot(at(8), at(12), 2, true), slot(at(12), at(13), inPause, false), slot(at(13), at(17), 2, true)});
    EXPECT_EQ(timeline.isBlockAvailable(free, wanted, s.get()), inPause == 2);
  }
}

TEST(ScheduleOrder, FindersLocateTheSchedulesTheyAreAskedFor) {
  fakes::PlannedOperation a("A"), b("B");
  auto a1 = piece(at(8), at(9), &a);
  auto a2 = piece(at(9), at(10), &a);
  auto a3 = piece(at(10), at(11), &a);
  auto b1 = piece(at(11), at(12), &b);
  auto twin = piece(at(11), at(12), &b);
  auto stranger = piece(at(11), at(12), &b);
  std::vector<aps::Schedule*> list{a1.get(), a2.get(), a3.get(), twin.get(), b1.get()};

  aps::ScheduleFinderV2 exact;
  EXPECT_EQ(exact(list, b1.get()), list.begin() + 4) << "found behind a twin with equal times";
  EXPECT_EQ(exact(list, stranger.get()), list.end());
  std::vector<aps::Schedule*> none;
  EXPECT_EQ(exact(none, a1.get()), none.end());

  aps::ScheduleFinder sameOperation;
  // A later piece of A finds the first of A's three pieces standing before it.
  auto probe = piece(at(10), at(11), &a);
  EXPECT_EQ(sameOperation(list, probe.get()), list.begin());
  {
    testsupport::LogCapture log;
    EXPECT_EQ(sameOperation(none, probe.get()), none.end());
    EXPECT_TRUE(log.records().empty());
  }
  {
    testsupport::LogCapture log;
    fakes::PlannedOperation c("C");
    auto early = piece(at(10, 30), at(11), &c);
    EXPECT_EQ(sameOperation(list, early.get()), list.end());
    const auto records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].message.rfind("begin_time:", 0), 0u);
  }

  aps::ScheduleCompBeginTimeLess less;
  EXPECT_FALSE(less(b1.get(), twin.get()));
  EXPECT_FALSE(less(twin.get(), b1.get()));
  EXPECT_TRUE(aps::ScheduleCompEndTimeLess()(a1.get(), a2.get()));
}

}  // namespace
