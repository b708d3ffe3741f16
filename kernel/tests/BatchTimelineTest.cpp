// The batch timeline: a schedule joins a load exactly (same times, kind and
// duration, within the size limit and the assembly rules) or takes time no
// load crosses; the searches move past loads they cannot join, and the two
// availability tests differ in what they make of the time between loads.
// Random furnaces are checked against a minute-grid oracle: the earliest
// (latest) window a search may answer is one that crosses no load, or
// coincides with a load that takes the schedule.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "fakes/PlacedPiece.h"
#include "fakes/SpecRules.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/schedulesContainer/SchedulesContainerForBatch.h"
#include "kernel/strategy/ScheduleAssignHelper.h"
#include "testsupport/Random.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using fakes::PlacedPiece;
using kernel::Batch;
using kernel::SchedulesContainerForBatch;
using testsupport::at;
typedef kernel::SchedulesContainer::Block Block;

std::string clock(const ptime& t) { return boost::posix_time::to_simple_string(t.time_of_day()).substr(0, 5); }

std::string text(const Block& block) {
  if (block.empty()) return "none";
  return clock(block.beginTime()) + "-" + clock(block.endTime());
}

// A furnace with five free units from 08:00 to 18:00 holding a red load of
// two one-hour process pieces from 10:00 to 11:00; loads are one colour.
class BatchTimelineTest : public testing::Test {
 protected:
  BatchTimelineTest() {
    furnace->resourceId = "F";
    furnace->maxBatchSize = 3;
    redOrder->spec = {&red};
    blueOrder->spec = {&blue};
    timeline.addRule(boost::make_shared<fakes::SameValueRule>());
    for (int i = 0; i < 2; ++i) timeline.addSchedule(piece<aps::ProcessSchedule>(redOrder, at(10), at(11)).get());
  }

  template <class Piece>
  PlacedPiece& piece(const boost::shared_ptr<aps::WorkOrder>& order, ptime begin, ptime end,
                     time_duration dur = hours(1)) {
    operations.emplace_back(new fakes::OrderedOperation("OP" + std::to_string(operations.size()), order));
    pieces.push_back(fakes::placePiece<Piece>(operations.back().get(), begin, end, fakes::candidateOn(furnace), {}, dur));
    return pieces.back();
  }
  // A one-hour red process piece to place, the kind that can join the load.
  const aps::Schedule* joining() { return piece<aps::ProcessSchedule>(redOrder, at(0), at(1)).get(); }

  boost::shared_ptr<aps::FurnaceResource> furnace = boost::make_shared<aps::FurnaceResource>(false);
  SchedulesContainerForBatch timeline{furnace.get()};
  const Block free{at(8), at(18), 5};
  aps::Spec red = fakes::makeSpec("colour", "red");
  aps::Spec blue = fakes::makeSpec("colour", "blue");
  boost::shared_ptr<aps::WorkOrder> redOrder = boost::make_shared<aps::WorkOrder>();
  boost::shared_ptr<aps::WorkOrder> blueOrder = boost::make_shared<aps::WorkOrder>();
  std::vector<std::unique_ptr<fakes::OrderedOperation>> operations;
  std::vector<PlacedPiece> pieces;
};

TEST_F(BatchTimelineTest, OnlyAScheduleOfTheLoadsKindDurationAndColourJoinsALoadWithRoom) {
  struct Case {
    const char* name;
    unsigned long maxBatchSize;
    bool setup;
    time_duration dur;
    bool blue;
    const char* next;  // from 10:00
  };
  const Case cases[] = {
      {"joins", 3, false, hours(1), false, "10:00-11:00"},
      {"full", 2, false, hours(1), false, "11:00-12:00"},
      {"another kind", 3, true, hours(1), false, "11:00-12:00"},
      {"another duration", 3, false, minutes(30), false, "11:00-11:30"},
      {"refused by a rule", 3, false, hours(1), true, "11:00-12:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    furnace->maxBatchSize = c.maxBatchSize;
    const auto& order = c.blue ? blueOrder : redOrder;
    const aps::Schedule* s = c.setup ? piece<aps::SetupSchedule>(order, at(0), at(1), c.dur).get()
                                     : piece<aps::ProcessSchedule>(order, at(0), at(1), c.dur).get();
    const bool joins = std::string(c.name) == "joins";
    EXPECT_EQ(text(timeline.getNextTimeBlock(at(10), free, s)), c.next);
    EXPECT_EQ(timeline.isBlockAvailable(free, Block(at(10), at(11), 1), s), joins);
    // A load it cannot join refuses a block that coincides with it or lies
    // inside it: the two would share the furnace without being one heat.
    EXPECT_EQ(timeline.isBlockAvailable(Block(at(10), at(11), 1), s), joins);
    EXPECT_EQ(text(timeline.getTimeBlockByBegin(at(10), free, s)), joins ? "10:00-11:00" : "none");
    EXPECT_EQ(text(timeline.getTimeBlockByEnd(at(11), free, s)), joins ? "10:00-11:00" : "none");
  }
}

TEST_F(BatchTimelineTest, ForwardSearchesJoinALoadAheadAndSkipOneAlreadyRunning) {
  const aps::Schedule* same = joining();
  const aps::Schedule* other = piece<aps::ProcessSchedule>(blueOrder, at(0), at(1)).get();
  EXPECT_EQ(text(timeline.getNextTimeBlock(at(9, 30), free, same)), "10:00-11:00") << "moves to the load's begin";
  EXPECT_EQ(text(timeline.getNextTimeBlock(at(10, 30), free, same)), "11:00-12:00") << "the load began before";
  EXPECT_EQ(text(timeline.getNextTimeBlock(at(9, 30), free, other)), "11:00-12:00") << "would straddle it";
  EXPECT_EQ(text(timeline.getNextTimeBlock(at(8), free, other)), "08:00-09:00");

  // A block found that ends where the load begins still meets the load.
  EXPECT_EQ(text(timeline.getNextTimeBlock(at(9), free, same)), "10:00-11:00");
  EXPECT_EQ(text(timeline.getNextTimeBlock(at(9), free, other)), "11:00-12:00");
}

TEST_F(BatchTimelineTest, BackwardSearchesStopShortOfLoadsTheyCannotJoin) {
  const aps::Schedule* same = joining();
  const aps::Schedule* other = piece<aps::ProcessSchedule>(blueOrder, at(0), at(1)).get();
  EXPECT_EQ(text(timeline.getPrevTimeBlock(at(11), free, same)), "10:00-11:00");
  EXPECT_EQ(text(timeline.getPrevTimeBlock(at(10, 30), free, other)), "09:00-10:00") << "ends by the load's begin";
  EXPECT_EQ(text(timeline.getPrevTimeBlock(at(11, 30), free, other)), "09:00-10:00");
  EXPECT_EQ(text(timeline.getPrevTimeBlock(at(10), free, same)), "09:00-10:00") << "touching is returned unchanged";
  EXPECT_EQ(text(timeline.getPrevTimeBlock(at(10), free, other)), "09:00-10:00");
  EXPECT_EQ(text(timeline.getPrevTimeBlock(at(13), free, other)), "12:00-13:00");
}

TEST_F(BatchTimelineTest, AvailabilityInGapsDiffersBetweenTheTwoTests) {
  const aps::Schedule* same = joining();
  const aps::Schedule* setup = piece<aps::SetupSchedule>(redOrder, at(0), at(1)).get();
  const Block gap(at(8), at(9), 1);
  EXPECT_FALSE(timeline.isBlockAvailable(free, gap, same)) << "a gap before a later load";
  EXPECT_TRUE(timeline.isBlockAvailable(gap, same));
  EXPECT_TRUE(timeline.isBlockAvailable(free, Block(at(11), at(12), 1), same)) << "after every load";
  EXPECT_FALSE(timeline.isBlockAvailable(free, Block(at(10), at(10, 30), 1), same)) << "begins with the load, ends apart";
  EXPECT_FALSE(timeline.isBlockAvailable(Block(at(10), at(11), 1), setup)) << "coincides with a load of another kind";
  EXPECT_FALSE(timeline.isBlockAvailable(Block(at(10, 30), at(11, 30), 1), same)) << "the load ends inside";
  EXPECT_FALSE(timeline.isBlockAvailable(Block(at(9, 30), at(10, 30), 1), same)) << "the load begins inside";

  EXPECT_EQ(text(timeline.getTimeBlockByBegin(at(10, 30), free, same)), "none");
  EXPECT_EQ(text(timeline.getTimeBlockByEnd(at(10), free, same)), "09:00-10:00");
  EXPECT_EQ(text(timeline.getTimeBlockByEnd(at(10, 30), free, same)), "none");
}

TEST_F(BatchTimelineTest, LoneSchedulesInfiniteFurnacesAndEmptyTimelinesKeepTheBaseAnswer) {
  furnace->maxBatchSize = 1;
  PlacedPiece& heavy = piece<aps::ProcessSchedule>(blueOrder, at(0), at(1));
  operations.back()->unitBatchSize = 4;
  EXPECT_TRUE(timeline.canTogether({heavy.get()}, nullptr)) << "sets of one skip the limit";

  SchedulesContainerForBatch empty(furnace.get());
  const aps::Schedule* light = joining();
  EXPECT_EQ(text(empty.getNextTimeBlock(at(10, 30), free, light)), "10:30-11:30");
  EXPECT_EQ(text(empty.getPrevTimeBlock(at(10, 30), free, light)), "09:30-10:30");
  EXPECT_TRUE(empty.isBlockAvailable(free, Block(at(9), at(10), 1), light));
  EXPECT_FALSE(empty.isBlockAvailable(Block(at(11), at(12), 1), Block(at(9), at(10), 1), light)) << "no free time";

  furnace->infinity = true;
  const aps::Schedule* other = piece<aps::ProcessSchedule>(blueOrder, at(0), at(1)).get();
  EXPECT_EQ(text(timeline.getNextTimeBlock(at(10, 30), free, other)), "10:30-11:30");
  EXPECT_EQ(text(timeline.getPrevTimeBlock(at(11), free, other)), "10:00-11:00");
  EXPECT_TRUE(timeline.isBlockAvailable(Block(at(11), at(12), 1), Block(at(10, 30), at(11, 30), 1), other))
      << "not even free time is asked for";
  EXPECT_TRUE(timeline.isBlockAvailable(Block(at(10, 30), at(11, 30), 1), other));
}

TEST_F(BatchTimelineTest, RulesAreSharedWithClonesAndOnlyBatchRulesAreTaken) {
  ASSERT_EQ(timeline.getRules().size(), 1u);
  timeline.addRule(boost::make_shared<aps::Spec>());
  timeline.addRule(boost::shared_ptr<objweave::Object>());
  EXPECT_EQ(timeline.getRules().size(), 1u);

  const auto copy = timeline.clone();
  auto& batchCopy = dynamic_cast<SchedulesContainerForBatch&>(*copy);
  EXPECT_EQ(batchCopy.getRules(), timeline.getRules());
  EXPECT_EQ(batchCopy.getSchedules(), timeline.getSchedules());

  // Loads are the runs of equal times, in list order.
  timeline.addSchedule(piece<aps::ProcessSchedule>(redOrder, at(12), at(13)).get());
  const std::vector<Batch> batches = Batch::getBatchs(timeline.getSchedules());
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].schedules.size(), 2u);
  EXPECT_EQ(clock(batches[1].begin()), "12:00");
}


// ---- random furnaces against the minute grid --------------------------------

// A furnace of two to four units over two or three working stretches of a
// day, holding loads of one to three pieces of 30, 60 or 90 minutes in two
// colours (a load is one colour); every load placed is a window the oracle
// allows.
class RandomFurnace {
 public:
  explicit RandomFurnace(std::uint32_t seed) : random(seed) {
    furnace->resourceId = "F";
    furnace->maxBatchSize = static_cast<unsigned long>(random.between(2, 4));
    furnace->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    redOrder->spec = {&redSpec};
    blueOrder->spec = {&blueSpec};
    Block::TimeSlotsType slots;
    int minute = 6 * 60 + 10 * random.below(6);
    for (int n = random.between(2, 3); n > 0; --n) {
      const int length = 10 * random.between(9, 30);
      slots.push_back(Block(at(0) + minutes(minute), at(0) + minutes(minute + length),
                            static_cast<int>(furnace->maxBatchSize))
                          .time_slots_.front());
      minute += length + 10 * random.between(1, 9);
    }
    furnace->availableTimes = Block(std::move(slots));
    furnace->init(true);
    furnace->addRule(boost::make_shared<fakes::SameValueRule>());
    describe << "units " << furnace->maxBatchSize << ", calendar:\n" << furnace->availableTimes.dumpAsString();
    for (int n = random.between(3, 9); n > 0; --n) {
      aps::Schedule* s = drawn();
      const Block w = earliest(at(0) + minutes(10 * random.between(36, 130)), s);
      if (w.empty()) continue;
      for (int members = random.between(1, 3); members > 0; --members) {
        aps::Schedule* member = members == 1 ? s : like(*s);
        if (!allows(w, member)) break;
        member->setTimeBlock(w);
        plan().addSchedule(member, true);
      }
    }
    for (const aps::Schedule* s : plan().getAllSchedules()) {
      describe << clock(s->beginTime()) << "-" << clock(s->endTime()) << (blue(*s) ? " blue" : " red") << "\n";
    }
  }

  aps::Solution& plan() const { return *furnace->getCurentSolution(); }
  const Block& free() const { return plan().getFreeTime(); }
  const SchedulesContainerForBatch& timeline() const {
    return dynamic_cast<const SchedulesContainerForBatch&>(*plan().getSchedulesContainer());
  }

  // A piece to place: a drawn duration and colour.
  aps::Schedule* drawn() {
    static const int kMinutes[] = {30, 60, 90};
    return make(random.chance(50) ? blueOrder : redOrder, minutes(kMinutes[random.below(3)]));
  }
  // Whether the window crosses no load, or coincides with one that takes s.
  bool allows(const Block& w, const aps::Schedule* s) const {
    if (w.empty()) return false;
    for (const Batch& load : Batch::getBatchs(timeline().getSchedules())) {
      if (load.end() <= w.beginTime() || load.begin() >= w.endTime()) continue;
      if (!load.canTogether(&timeline(), s, w, true)) return false;
    }
    return true;
  }
  // Forwards a window that ends where a load begins is not taken: it would
  // be that load's to join, and the search moves on to the load.
  bool allowsForwards(const Block& w, const aps::Schedule* s) const {
    if (!allows(w, s)) return false;
    for (const Batch& load : Batch::getBatchs(timeline().getSchedules())) {
      if (load.begin() == w.beginTime() && load.end() == w.endTime()) return true;
    }
    for (const Batch& load : Batch::getBatchs(timeline().getSchedules())) {
      if (load.begin() == w.endTime()) return false;
    }
    return true;
  }
  // The earliest window beginning at or after t and ending at or after
  // `endNotBefore`, on the minute grid.
  Block earliest(const ptime& t, const aps::Schedule* s, const ptime& endNotBefore = at(0)) const {
    for (ptime b = t; b < at(24); b += minutes(1)) {
      const Block w = timeline().SchedulesContainerWithoutLimits::getTimeBlockByBegin(b, free(), s);
      if (!w.empty() && w.beginTime() == b && w.endTime() >= endNotBefore && allowsForwards(w, s)) return w;
    }
    return {};
  }
  // The latest window ending at or before t and beginning at or before
  // `beginNotAfter`, on the minute grid.
  Block latest(const ptime& t, const aps::Schedule* s, const ptime& beginNotAfter = at(24)) const {
    for (ptime e = t; e > at(0); e -= minutes(1)) {
      const Block w = timeline().SchedulesContainerWithoutLimits::getTimeBlockByEnd(e, free(), s);
      if (!w.empty() && w.endTime() == e && w.beginTime() <= beginNotAfter && allows(w, s)) return w;
    }
    return {};
  }

  testsupport::Random random;
  boost::shared_ptr<aps::FurnaceResource> furnace = boost::make_shared<aps::FurnaceResource>(false);
  std::ostringstream describe;

 private:
  aps::Schedule* make(const boost::shared_ptr<aps::WorkOrder>& order, time_duration dur) {
    operations.emplace_back(new fakes::OrderedOperation("OP" + std::to_string(operations.size()), order));
    pieces.push_back(fakes::placePiece<aps::ProcessSchedule>(operations.back().get(), at(0), at(0) + dur,
                                                             fakes::candidateOn(furnace), {}, dur));
    return pieces.back().get();
  }
  aps::Schedule* like(const aps::Schedule& s) { return make(blue(s) ? blueOrder : redOrder, s.getDur()); }
  bool blue(const aps::Schedule& s) const {
    return static_cast<const fakes::OrderedOperation*>(s.getOperation())->workOrder == blueOrder;
  }

  aps::Spec redSpec = fakes::makeSpec("colour", "red");
  aps::Spec blueSpec = fakes::makeSpec("colour", "blue");
  boost::shared_ptr<aps::WorkOrder> redOrder = boost::make_shared<aps::WorkOrder>();
  boost::shared_ptr<aps::WorkOrder> blueOrder = boost::make_shared<aps::WorkOrder>();
  std::vector<std::unique_ptr<fakes::OrderedOperation>> operations;
  std::vector<PlacedPiece> pieces;
};

std::string minutesOf(const aps::Schedule& s) { return std::to_string(s.getDur().total_seconds() / 60) + " min"; }

TEST(BatchTimelineOracle, SearchesAnswerTheEarliestAndLatestWindowsTheGridAllows) {
  int joins = 0;
  int none = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    RandomFurnace model(seed);
    for (int query = 0; query < 6; ++query) {
      const aps::Schedule* s = model.drawn();
      const ptime t = at(0) + minutes(10 * model.random.between(36, 140));
      SCOPED_TRACE("seed " + std::to_string(seed) + ", query " + std::to_string(query) + " from " + clock(t) + ", " +
                   minutesOf(*s) + "\n" + model.describe.str());
      const Block forward = model.earliest(t, s);
      const Block backward = model.latest(t, s);
      EXPECT_EQ(text(forward), text(model.plan().getNextTimeBlock(t, model.free(), s))) << "forwards";
      EXPECT_EQ(text(backward), text(model.plan().getPrevTimeBlock(t, model.free(), s))) << "backwards";
      if (testing::Test::HasFailure()) return;
      for (const Block& w : {forward, backward}) {
        if (w.empty()) ++none;
        for (const Batch& load : Batch::getBatchs(model.timeline().getSchedules())) {
          if (!w.empty() && load.begin() == w.beginTime() && load.end() == w.endTime()) ++joins;
        }
      }
    }
  }
  EXPECT_GT(joins, 50);
  EXPECT_GT(none, 50);
}

// A heat bound on its far side: forwards, it must end no earlier than its
// predecessor allows; backwards, begin no later than its successor allows.
// The helper's search answers the window the grid finds first from the
// given end of the search that keeps the bound, whenever the grid has one.
TEST(BatchTimelineOracle, ASearchBoundOnItsFarSideFindsTheFirstWindowThatKeepsTheBound) {
  for (const bool forwards : {true, false}) {
    SCOPED_TRACE(forwards ? "forwards, with an earliest end" : "backwards, with a latest begin");
    int placed = 0;
    int none = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      RandomFurnace model(seed);
      for (int query = 0; query < 4; ++query) {
        const auto heat = boost::make_shared<aps::ProcessSchedule>(minutes(30 * model.random.between(1, 3)));
        aps::Schedule* like = model.drawn();
        heat->setOperation(like->getOperation());
        heat->setOperationSchedule(like->getOperationSchedule());
        const ptime from = at(0) + minutes(10 * (forwards ? model.random.between(36, 120) : model.random.between(48, 140)));
        const ptime bound = forwards ? from + minutes(10 * model.random.between(0, 60))
                                     : from - minutes(10 * model.random.between(0, 60));
        if (forwards) {
          heat->setEarlistBeginTime(from);
          heat->setEarlistEndTime(bound);
        } else {
          heat->setLatestEndTime(from);
          heat->setLatestBeginTime(bound);
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", query " + std::to_string(query) + " from " + clock(from) +
                     ", bound " + clock(bound) + ", " + minutesOf(*heat) + "\n" + model.describe.str());
        const Block expected = forwards ? model.earliest(from, heat.get(), bound) : model.latest(from, heat.get(), bound);
        const auto helper = aps::ScheduleAssignHelper::genHelper(heat.get(), {fakes::candidateOn(model.furnace)});
        ASSERT_TRUE(helper);
        EXPECT_EQ(text(expected), text(forwards ? helper->getNextAvailableTimeBlock(from)
                                                : helper->getPrevAvailableTimeBlock(from)));
        if (testing::Test::HasFailure()) return;
        ++(expected.empty() ? none : placed);
      }
    }
    EXPECT_GT(placed, 100);
    EXPECT_GT(none, 20);
  }
}
}  // namespace

namespace {

// Refuses every batch.
class BatchTimelineNoBatches : public aps::BatchLimitRule {
 public:
  bool validate(const Parameter&) const override { return false; }
};

// A rule a later loader gives a furnace binds the plan it is already
// planning on, not only the plans made afterwards.
TEST(FurnaceRules, ARuleAddedAfterLoadingReachesThePlanInUseAndLaterPlans) {
  const auto furnace = boost::make_shared<aps::FurnaceResource>(false);
  furnace->resourceId = "F";
  furnace->maxBatchSize = 3;
  furnace->init(true);
  const auto rule = boost::make_shared<BatchTimelineNoBatches>();
  furnace->addRule(rule);
  const auto rulesOf = [&furnace]() {
    const auto* timeline =
        dynamic_cast<const SchedulesContainerForBatch*>(furnace->getCurentSolution()->getSchedulesContainer());
    return timeline ? timeline->getRules() : SchedulesContainerForBatch::Rules();
  };
  EXPECT_EQ(SchedulesContainerForBatch::Rules{rule}, rulesOf()) << "the plan in use";
  furnace->init(true);
  EXPECT_EQ(SchedulesContainerForBatch::Rules{rule}, rulesOf()) << "a plan made afterwards, once";
}

}  // namespace
