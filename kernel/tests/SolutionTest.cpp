// A resource's current plan: placing and removing pieces keeps free time
// equal to the calendar minus what is placed (checked case by case and
// against a one-minute grid on random small cases), pieces that do not fit
// are refused whole, and the plan's questions about its schedules.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/optional/optional_io.hpp>
#include <log4cplus/loglevel.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fakes/PlannedOperation.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/WorkingTime.h"
#include "kernel/obj/Solution.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::ScheduleTypeEnum;
using aps::Solution;
using testsupport::at;
typedef Solution::Block Block;
typedef objweave::EnumHelper<ScheduleTypeEnum> TypeWord;

// Units, validity and efficiency can be chosen here, because free time is judged by them; the
// remaining arguments are a zero duration and null pointers.
utility::TimeSlotWithEfficiency solutionSlot(ptime begin, ptime end, unsigned long units = 1, bool valid = true,
                                     double efficiency = 1.0) {
  return utility::TimeSlotWithEfficiency(begin, end, units, valid, efficiency, boost::shared_ptr<std::string>(),
                                         time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
}

// A placement made of pieces, standing in for the operation schedule: plans
// only ask its type and its pieces.
class SolutionPlacement : public aps::SetupSchedule {
 public:
  // Plain pointers, not owned: the tests keep the pieces themselves and must keep them alive as
  // long as the placement is used.
  std::vector<aps::WorkSchedule*> pieces;
  // The class inherits from a setup piece, so without this override a plan would take it for a
  // single setup piece instead of asking it for its pieces.
  ScheduleTypeEnum::Type type() const override { return ScheduleTypeEnum::operationSchedule; }
  std::vector<aps::WorkSchedule*> getWorkSchedules() const override { return pieces; }
};

// One resource with a calendar from 08:00 to 17:00, whose hour from 12:00 is present but invalid.
// It takes process and setup pieces and no cleanup pieces, which the tests on kinds depend on.
class PlanTest : public testing::Test {
 protected:
  PlanTest() : resource(false) {
    resource.resourceId = "R1";
    resource.resourceCode = "RC1";
    resource.line = "L1";
    resource.subTaskTypes = {TypeWord(ScheduleTypeEnum::processSchedule), TypeWord(ScheduleTypeEnum::setupSchedule)};
    resource.availableTimes = Block({solutionSlot(at(8), at(12)), solutionSlot(at(12), at(13), 1, false), solutionSlot(at(13), at(17))});
    // The calendar and the kinds have to be set before this call, since the plan's free time is
    // built from them. Tests that change the calendar later call it again for the same reason.
    resource.init(true);
  }

  // The plan is asked for anew on each use, so that after another init the tests work on the plan
  // the resource has then.
  Solution& plan() { return *resource.getCurentSolution(); }

  // The piece gets its time and a duration equal to its span, but is not placed yet. The caller
  // owns it and hands a plain pointer to the plan. Without an operation of its own it uses the
  // fixture's OP1.
  template <class Piece = aps::ProcessSchedule>
  std::unique_ptr<Piece> piece(ptime begin, ptime end, fakes::PlannedOperation* op = nullptr) {
    std::unique_ptr<Piece> p(new Piece(end - begin));
    p->setOperation(op ? op : &operation);
    p->setTimeBlock(Block({solutionSlot(begin, end)}));
    return p;
  }

  // Free time with touching equal slots joined: giving time back may leave
  // a slot in two pieces, which is the same calendar.
  std::string freeText() const {
    // A copy, because merge works in place and must not tidy the plan's own slots while a test is
    // looking at them.
    Block free = resource.getCurentSolution()->getFreeTime();
    Block::merge(free.time_slots_);
    return free.dumpAsString();
  }

  fakes::PlannedOperation operation{"OP1"};
  aps::Resource resource;
};

TEST_F(PlanTest, PlacingAndRemovingMovesFreeTime) {
  const std::string calendar = freeText();
  auto p = piece(at(9), at(10));
  ASSERT_TRUE(plan().addSchedule(p.get(), true));
  EXPECT_EQ(plan().getAllSchedules(), std::vector<aps::Schedule*>{p.get()});
  EXPECT_EQ(p->getAssignedResources().count(&resource), 1u);
  const Block& free = plan().getFreeTime();
  // Taking 09:00-10:00 out splits the morning: 08:00-09:00, 10:00-12:00, the invalid hour from
  // 12:00, and 13:00-17:00.
  ASSERT_EQ(free.time_slots_.size(), 4u) << freeText();
  EXPECT_EQ(free.time_slots_[0].end_time_, at(9));
  EXPECT_EQ(free.time_slots_[1].begin_time_, at(10));

  ASSERT_TRUE(plan().removeSchedule(p.get(), true));
  EXPECT_TRUE(plan().getAllSchedules().empty());
  // The plan and the piece record the placement on both sides: adding assigned the resource to the
  // piece, so removing has to take it off again.
  EXPECT_TRUE(p->getAssignedResources().empty());
  EXPECT_FALSE(plan().removeSchedule(p.get(), true)) << "a second removal finds nothing";
  EXPECT_EQ(freeText(), calendar);
}

// Searches over a plan share one copy of its free time until the plan
// changes; a copy handed out earlier keeps the time it had.
TEST_F(PlanTest, SearchesShareOneCopyOfTheFreeTimeUntilThePlanChanges) {
  const auto first = plan().getFreeTimeShared();
  const std::string before = first->dumpAsString();
  // The very same copy is returned as long as the plan is unchanged, so repeated searches do not
  // pay for copying the slots.
  EXPECT_EQ(first, plan().getFreeTimeShared());
  const auto revision = plan().getRevision();

  auto p = piece(at(9), at(10));
  ASSERT_TRUE(plan().addSchedule(p.get(), true));
  EXPECT_NE(revision, plan().getRevision());
  const auto second = plan().getFreeTimeShared();
  // Placing the piece makes the shared copy stale. A new one is made from the current free time,
  // while the first keeps its old slots, so a search still holding it is not disturbed.
  EXPECT_NE(first, second);
  EXPECT_EQ(plan().getFreeTime().dumpAsString(), second->dumpAsString());
  EXPECT_EQ(before, first->dumpAsString());
  // Plan and clone have the same contents at this moment but different revisions, so a revision
  // also tells plans apart and not just the states of one plan.
  EXPECT_NE(plan().getRevision(), plan().clone()->getRevision()) << "a clone is another plan";
}

TEST_F(PlanTest, APieceThatDoesNotFitIsRefusedAndReported) {
  auto first = piece(at(9), at(10));
  ASSERT_TRUE(plan().addSchedule(first.get(), true));
  const std::string before = freeText();
  struct Case {
    const char* name;
    ptime begin;
    ptime end;
  };
  // Each of these pieces fits in part: 10:00-10:30, 08:00-08:30 and 16:00-17:00 are free. A
  // partial fit must not be accepted, nor may the part that fits be taken from the free time.
  const std::vector<Case> cases = {
      {"overlaps placed work", at(9, 30), at(10, 30)},
      {"starts before the calendar", at(7), at(8, 30)},
      {"runs past the calendar", at(16), at(18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto second = piece(c.begin, c.end);
    // A new capture for each case, so that a message from an earlier case cannot satisfy the
    // check.
    testsupport::LogCapture log;
    EXPECT_FALSE(plan().addSchedule(second.get(), true));
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "resource:R1 has no free capacity for operation:OP1"))
        << log.text();
    EXPECT_EQ(plan().getAllSchedules().size(), 1u);
    EXPECT_TRUE(second->getAssignedResources().empty());
    EXPECT_EQ(freeText(), before);
  }
}

TEST_F(PlanTest, APlacementEntersOnlyTheKindsTheResourceTakesAndAllOrNothing) {
  auto setup = piece<aps::SetupSchedule>(at(8), at(9));
  auto process = piece(at(9), at(11));
  auto cleanup = piece<aps::CleanupSchedule>(at(11), at(11, 30));
  SolutionPlacement placement;
  placement.pieces = {setup.get(), process.get(), cleanup.get()};
  // The cleanup piece is of a kind this resource does not take. It is passed over without making
  // the placement fail, and the other two enter in their order.
  ASSERT_TRUE(plan().addSchedule(&placement, false));
  EXPECT_EQ(plan().getAllSchedules(), (std::vector<aps::Schedule*>{setup.get(), process.get()}));
  // Setup and process took 08:00 to 11:00. Free time starting right there shows that the half hour
  // of the skipped cleanup piece was not taken.
  EXPECT_EQ(plan().getFreeTime().time_slots_.front().begin_time_, at(11));
  ASSERT_TRUE(plan().removeSchedule(&placement, false));
  EXPECT_TRUE(plan().getAllSchedules().empty());

  // The process piece collides with placed work: the setup piece that did
  // fit is taken back too.
  auto blocker = piece(at(10), at(10, 30));
  ASSERT_TRUE(plan().addSchedule(blocker.get(), false));
  // Read with the blocker already in the plan, because that is the state a refused placement has
  // to leave behind.
  const std::string before = freeText();
  testsupport::LogCapture log;
  // The setup piece at 08:00-09:00 would fit, but the process piece at 09:00-11:00 meets the
  // blocker at 10:00. One piece that does not fit refuses the whole placement.
  EXPECT_FALSE(plan().addSchedule(&placement, true));
  EXPECT_EQ(plan().getAllSchedules(), std::vector<aps::Schedule*>{blocker.get()});
  EXPECT_EQ(freeText(), before);
  EXPECT_TRUE(placement.getAssignedResources().empty());
}

TEST_F(PlanTest, KindsTheResourceDoesNotTakeChangeNothing) {
  auto cleanup = piece<aps::CleanupSchedule>(at(9), at(10));
  const std::string before = freeText();
  // The answer is true although nothing was entered: it means that nothing was refused. Whether a
  // piece is in the plan has to be read from the schedules.
  EXPECT_TRUE(plan().addSchedule(cleanup.get(), false));
  EXPECT_TRUE(plan().getAllSchedules().empty());
  EXPECT_EQ(freeText(), before);
}

TEST_F(PlanTest, InfiniteResourceHasOneEndlessSlotAndCountsNothing) {
  // Switched on after init, and the free time answers accordingly at once: the calendar's slots
  // give way to a single one.
  resource.setIsInfinity(true);
  const Block& free = plan().getFreeTime();
  ASSERT_EQ(free.time_slots_.size(), 1u);
  EXPECT_EQ(free.time_slots_[0].begin_time_, ptime(date(1990, 1, 1)));
  EXPECT_EQ(free.time_slots_[0].end_time_, ptime(date(9999, 1, 1)));
  EXPECT_EQ(free.time_slots_[0].blockCount, 1u);
  // Both pieces run from 06:00 to 20:00, past the calendar on either side and on top of each
  // other, at one unit each. On this resource they are accepted all the same, and the endless slot
  // is neither split nor used up.
  auto a = piece(at(6), at(20));
  auto b = piece(at(6), at(20));
  EXPECT_TRUE(plan().addSchedule(a.get(), false));
  EXPECT_TRUE(plan().addSchedule(b.get(), false));
  EXPECT_EQ(plan().getFreeTime().time_slots_.size(), 1u);
  EXPECT_TRUE(plan().removeSchedule(a.get(), false));
  EXPECT_EQ(plan().getFreeTime().time_slots_.size(), 1u);
}

TEST_F(PlanTest, RemovingWorkOutsideTheCalendarWarnsAndGivesNothingBack) {
  // Only a fixed placement can lie outside the calendar: recomputing free
  // time takes what the calendar has of it.
  auto fixed = piece(at(7), at(9));
  // The piece goes straight into the container because the plan's own addSchedule would refuse it:
  // 07:00-08:00 is outside the calendar. The free time knows nothing of it until resetTimeBlocks
  // recomputes it.
  plan().getSchedulesContainer()->addSchedule(fixed.get());
  plan().resetTimeBlocks();
  // Of 07:00-09:00 the calendar has just the hour from 08:00. That hour is taken, so free time
  // begins at 09:00.
  EXPECT_EQ(plan().getFreeTime().time_slots_.front().begin_time_, at(9));
  const std::string before = freeText();
  testsupport::LogCapture log;
  // The piece does leave the plan, hence true, but with a warning and without a change to the free
  // time.
  EXPECT_TRUE(plan().removeSchedule(fixed.get(), false));
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, "从资源:R1上删除工序:OP1任务，时间块为空 !")) << log.text();
  EXPECT_EQ(freeText(), before);
}

// Fixed work may need more units than its resource offers, alone or beside
// other fixed work: it takes all that is left where it runs, so planned work
// finds no room beside it.
TEST_F(PlanTest, FixedWorkOverTheCapacityTakesAllThatIsLeft) {
  struct Fixed {
    ptime begin;
    ptime end;
    int units;
  };
  struct Case {
    const char* name;
    std::vector<Fixed> fixed;
    std::vector<std::pair<ptime, unsigned long>> free;  // slot begins and units, up to 12:00
  };
  // The calendar offers three units. In the first row a need of 5 takes the 3 there are, leaving a
  // gap from 09:00 to 10:00. In the second, 09:00-09:30 keeps 3 - 2 = 1 unit; from 09:30 to 10:00
  // the two pieces want 4, so nothing is left; 10:00-10:30 keeps 1 again, and from 10:30 the full
  // 3 are back.
  const std::vector<Case> cases = {
      {"one piece over the whole", {{at(9), at(10), 5}}, {{at(8), 3}, {at(10), 3}}},
      {"two pieces over the whole together",
       {{at(9), at(10), 2}, {at(9, 30), at(10, 30), 2}},
       {{at(8), 3}, {at(9), 1}, {at(10), 1}, {at(10, 30), 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resource.availableTimes = Block({solutionSlot(at(8), at(12), 3)});
    // Building the resource anew gives this case the three-unit calendar and a plan without the
    // pieces of the case before.
    resource.init(true);
    std::vector<std::unique_ptr<fakes::PlannedOperation>> ops;
    std::vector<std::unique_ptr<aps::ProcessSchedule>> pieces;
    for (const Fixed& f : c.fixed) {
      // The units a piece needs come from its operation, so each piece has its own. Pieces hold
      // plain pointers to them; keeping the operations in unique_ptr leaves their addresses
      // unchanged while the vector grows.
      ops.emplace_back(new fakes::PlannedOperation("F" + std::to_string(ops.size())));
      ops.back()->unitBatchSize = f.units;
      pieces.push_back(piece(f.begin, f.end, ops.back().get()));
      plan().getSchedulesContainer()->addSchedule(pieces.back().get());
    }
    testsupport::LogCapture log;
    // The capture is opened right before this call, so the warning found comes from recomputing
    // with too little capacity and not from filling the container.
    plan().resetTimeBlocks();
    EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, "在资源:R1删除工序时间错误")) << log.text();
    const Block& free = plan().getFreeTime();
    std::vector<std::pair<ptime, unsigned long>> got;
    for (const auto& slot : free.time_slots_) got.push_back({slot.begin_time_, slot.blockCount});
    EXPECT_EQ(got, c.free) << freeText();

    // These five minutes lie where both cases have no unit left, so even one unit must be refused.
    // Had the overdrawn stretch been left as it was, planned work could slip in beside the fixed
    // work.
    auto planned = piece(at(9, 45), at(9, 50));
    EXPECT_FALSE(plan().addSchedule(planned.get(), false)) << freeText();
  }
}

TEST_F(PlanTest, RemovingTheOnlyWorkOfAFullPlanRestoresItsCalendarPart) {
  // A single slot that one piece can fill. Free time then becomes empty, and removal finds no
  // neighbouring slot to extend; it has to restore the slot from the calendar.
  resource.availableTimes = Block({solutionSlot(at(8), at(10))});
  resource.init(true);
  auto p = piece(at(8), at(10));
  ASSERT_TRUE(plan().addSchedule(p.get(), false));
  EXPECT_TRUE(plan().getFreeTime().empty());
  ASSERT_TRUE(plan().removeSchedule(p.get(), false));
  // Compared without joining slots first, unlike freeText: here the restored slot must equal the
  // calendar's exactly.
  EXPECT_EQ(plan().getFreeTime().dumpAsString(), resource.availableTimes.dumpAsString());
}

TEST_F(PlanTest, ScheduleBoundsAndTheBackOfUnlockedWork) {
  // With no schedules these questions have no answer, and the results are unset instead of holding
  // some default time.
  EXPECT_FALSE(plan().getSchedulesBegin());
  EXPECT_FALSE(plan().getSchedulesEnd());
  EXPECT_FALSE(plan().getBackScheduleBegin());

  // Two operations, because the lock is a status of the operation and the cases set it separately
  // for each piece.
  fakes::PlannedOperation early("E"), late("L");
  auto a = piece(at(8), at(9), &early);
  auto b = piece(at(13), at(15), &late);
  ASSERT_TRUE(plan().addSchedule(a.get(), false));
  ASSERT_TRUE(plan().addSchedule(b.get(), false));
  EXPECT_EQ(*plan().getSchedulesBegin(), at(8));
  EXPECT_EQ(*plan().getSchedulesEnd(), at(15));

  using Status = aps::Operation::StatusEnum;
  struct Case {
    const char* name;
    Status::Type early;
    Status::Type late;
    boost::optional<ptime> back;
  };
  // The answer is the begin of the last piece that is not locked. In the third row the piece at
  // 13:00 is locked and is passed over, which leaves 08:00; with both locked there is none.
  const std::vector<Case> cases = {
      {"all locked", Status::locked, Status::locked, boost::none},
      {"last unlocked", Status::locked, Status::planned, at(13)},
      {"only an earlier one unlocked", Status::planned, Status::locked, at(8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The status changes while the pieces stay placed, and the next question has to see it. The
    // plan may not remember an answer from the case before.
    early.status = c.early;
    late.status = c.late;
    EXPECT_EQ(plan().getBackScheduleBegin(), c.back);
  }
}

TEST_F(PlanTest, ClonesAreIndependent) {
  auto p = piece(at(9), at(10));
  const boost::shared_ptr<Solution> copy = plan().clone();
  // Placing into the clone must show up in its own schedules and free time and leave the plan it
  // was made from empty.
  ASSERT_TRUE(copy->addSchedule(p.get(), false));
  EXPECT_TRUE(plan().getAllSchedules().empty());
  EXPECT_EQ(copy->getAllSchedules().size(), 1u);
  EXPECT_NE(copy->getFreeTime().dumpAsString(), freeText());
  // The clone is a separate plan, but still one for the same resource.
  EXPECT_EQ(copy->getResource(), &resource);
}

TEST_F(PlanTest, SummaryOfAnEmptyPlan) {
  EXPECT_EQ(plan().dumpSummaryInfo(false), "resourceId:R1 code:RC1,line:L1,mainResource:true\noperations:\n");
  // The longer form is the short one with the times appended: the heading is found at exactly the
  // offset where the short text ends.
  EXPECT_EQ(plan().dumpSummaryInfo(true).find("availableTime:\n"), plan().dumpSummaryInfo(false).size());
}

// ---- Free time against a one-minute grid ----

constexpr int kMinutes = 6 * 60;  // 08:00 to 14:00

// Minute 0 is 08:00, so minute 90 is 09:30; the test converts back by subtracting 08:00 and
// dividing the seconds by 60.
ptime solutionMinuteAt(int m) { return at(8) + minutes(m); }

// The text lists the slots in minutes and is printed when a check fails, so a case can be followed
// without running it again.
struct GridCase {
  std::vector<utility::TimeSlotWithEfficiency> calendar;
  std::string log;
};

// Random calendar: slots with holes, some invalid, one to three units.
GridCase randomCalendar(std::mt19937& rng) {
  GridCase c;
  // The coin has five faces, so about one slot in five is invalid, and about one in five follows
  // its predecessor without a hole. Touching slots are wanted, since pieces may run across such
  // borders.
  std::uniform_int_distribution<int> len(10, 90), gap(0, 40), units(1, 3), coin(0, 4);
  int m = gap(rng);
  std::ostringstream log;
  while (true) {
    const int end = m + len(rng);
    // A slot that would pass the end is dropped and ends the calendar. The first one ends at
    // minute 40 + 90 = 130 at the latest, so a calendar has at least one slot.
    if (end > kMinutes) break;
    const bool valid = coin(rng) != 0;
    const unsigned long u = static_cast<unsigned long>(units(rng));
    c.calendar.push_back(solutionSlot(solutionMinuteAt(m), solutionMinuteAt(end), u, valid, valid ? 1.0 : 0.5));
    log << "[" << m << "," << end << ") units " << u << (valid ? "" : " invalid") << "\n";
    m = end + (coin(rng) == 0 ? 0 : gap(rng));
  }
  c.log = log.str();
  return c;
}

TEST(PlanFreeTimeGrid, EqualsCalendarMinusPlacedInAnyOrder) {
  // Each seed gives its own calendar and its own forty steps. The generator is made from the seed
  // alone, so the seed in a failure message is enough to repeat that run with the same library.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    GridCase c = randomCalendar(rng);
    aps::Resource resource(false);
    resource.resourceId = "G";
    resource.subTaskTypes = {TypeWord(ScheduleTypeEnum::processSchedule)};
    // The calendar is normalized before use, and the model below is read from the resource's
    // resulting slots and not from the raw list, so both sides start from the same slots.
    resource.availableTimes = Block(aps::WorkingTime::normalize(c.calendar, 1));
    resource.init(true);
    Solution& plan = *resource.getCurentSolution();

    // The model: units the calendar offers per minute (-1 where it has no
    // slot), and the units of every placed piece taken away.
    std::vector<long> calendarUnits(kMinutes, -1);
    std::vector<int> calendarValid(kMinutes, 0);
    for (const auto& s : resource.availableTimes.time_slots_) {
      // The second limit keeps the index inside the grid's 360 minutes.
      for (ptime t = s.begin_time_; t < s.end_time_ && t < solutionMinuteAt(kMinutes); t += minutes(1)) {
        const int m = static_cast<int>((t - at(8)).total_seconds() / 60);
        calendarUnits[m] = static_cast<long>(s.blockCount);
        calendarValid[m] = s.valid;
      }
    }
    std::vector<long> model = calendarUnits;

    std::vector<std::unique_ptr<fakes::PlannedOperation>> ops;
    std::vector<std::unique_ptr<aps::ProcessSchedule>> placed;
    std::ostringstream steps;
    std::uniform_int_distribution<int> start(0, kMinutes - 1), len(1, 60), units(1, 2), action(0, 2);
    for (int step = 0; step < 40; ++step) {
      // With something placed, a step removes a piece about one time in three, so the plan fills
      // up over the run and later additions meet gaps given back earlier.
      if (!placed.empty() && action(rng) == 0) {
        std::uniform_int_distribution<std::size_t> pick(0, placed.size() - 1);
        const std::size_t i = pick(rng);
        aps::ProcessSchedule* p = placed[i].get();
        ASSERT_TRUE(plan.removeSchedule(p, false)) << "seed " << seed;
        const int b = static_cast<int>((p->beginTime() - at(8)).total_seconds() / 60);
        const int e = static_cast<int>((p->endTime() - at(8)).total_seconds() / 60);
        // The units are read from the operation while the piece is still there; the erase below
        // destroys the piece.
        const long u = static_cast<fakes::PlannedOperation*>(p->getOperation())->unitBatchSize;
        for (int m = b; m < e; ++m) model[m] += u;
        steps << "remove [" << b << "," << e << ") x" << u << "\n";
        // Erased after removeSchedule, so the plan no longer holds the pointer when the piece is
        // destroyed. Its operation stays in ops until the end of the seed.
        placed.erase(placed.begin() + static_cast<long>(i));
      } else {
        const int b = start(rng);
        // The end is cut off at the grid. As the start is at most minute 359 and the length at
        // least 1, the piece still has one minute or more.
        const int e = std::min(kMinutes, b + len(rng));
        const int u = units(rng);
        bool fits = true;
        // Worked out before the plan is asked. Each minute must have enough units; a minute
        // without a slot stands at -1 and so can never satisfy a need of one or two. Validity is
        // not asked: invalid slots offer their units to a placed piece as well.
        for (int m = b; m < e; ++m) fits = fits && model[m] >= u;
        ops.emplace_back(new fakes::PlannedOperation("P" + std::to_string(step)));
        ops.back()->unitBatchSize = u;
        std::unique_ptr<aps::ProcessSchedule> p(new aps::ProcessSchedule(minutes(e - b)));
        p->setOperation(ops.back().get());
        p->setTimeBlock(Block({solutionSlot(solutionMinuteAt(b), solutionMinuteAt(e))}));
        testsupport::LogCapture quiet;
        const bool added = plan.addSchedule(p.get(), false);
        // Noted before the assertion, so that a wrong answer is printed together with the step
        // that caused it.
        steps << "add [" << b << "," << e << ") x" << u << (added ? "" : " refused") << "\n";
        ASSERT_EQ(added, fits) << "seed " << seed << "\ncalendar:\n" << c.log << "steps:\n" << steps.str();
        if (added) {
          for (int m = b; m < e; ++m) model[m] -= u;
          // The piece has to outlive its place in the plan, which holds a plain pointer. A refused
          // piece is not in the plan and is destroyed at the end of this branch.
          placed.push_back(std::move(p));
        }
      }

      const auto& free = plan.getFreeTime().time_slots_;
      // Slots have to be in order and free of overlap before the grid is compared: the walk below
      // moves forward through them and would miss a slot that lies further back.
      for (std::size_t i = 1; i < free.size(); ++i) {
        ASSERT_LE(free[i - 1].end_time_, free[i].begin_time_) << "seed " << seed << " slots overlap";
      }
      std::size_t at_slot = 0;
      for (int m = 0; m < kMinutes; ++m) {
        const ptime t = solutionMinuteAt(m);
        while (at_slot < free.size() && free[at_slot].end_time_ <= t) ++at_slot;
        // Slots include their begin but not their end. A slot from minute 0 to 60 covers minute
        // 59, and minute 60 belongs to the next one, if there is any.
        const bool inSlot = at_slot < free.size() && free[at_slot].begin_time_ <= t;
        const long got = inSlot ? static_cast<long>(free[at_slot].blockCount) : 0;
        // Minutes without a calendar slot stand at -1 and count as zero here, as do minutes that
        // are used up; for both, a plan without a free slot there is right.
        const long want = std::max(0L, model[m]);
        ASSERT_EQ(got, want) << "seed " << seed << " minute " << m << "\ncalendar:\n"
                             << c.log << "steps:\n" << steps.str() << "free:\n" << plan.getFreeTime().dumpAsString();
        // Validity can be compared just where a free slot remains. Taking and giving back units
        // must leave it as the calendar had it, which also shows that valid and invalid time were
        // not joined into one slot.
        if (inSlot) {
          ASSERT_EQ(free[at_slot].valid, calendarValid[m] != 0) << "seed " << seed << " minute " << m;
        }
      }
    }
  }
}

}  // namespace
