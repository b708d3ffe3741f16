// One schedule over the plans of several resources: the common free time,
// the round-robin searches forwards and backwards with the schedule's
// bounds, the block that holds every resource's work where they count it
// differently, the capacity-counter test with the placement being made, searches
// that go round ending at once with one line, and committing to and clearing
// from all plans together.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/optional/optional_io.hpp>
#include <log4cplus/loglevel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/PlannedOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"
#include "kernel/strategy/ICounter.h"
#include "kernel/strategy/ScheduleAssignHelper.h"
#include "kernel/strategy/ShiftCounter.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::ScheduleAssignHelper;
using aps::ScheduleTypeEnum;
using testsupport::at;
typedef ScheduleAssignHelper::TimeBlock Block;
typedef objweave::EnumHelper<ScheduleTypeEnum> TypeWord;
typedef boost::shared_ptr<aps::CandidateResource> Candidate;

utility::TimeSlotWithEfficiency assignSlot(ptime begin, ptime end, const char* shift = nullptr) {
  return utility::TimeSlotWithEfficiency(begin, end, 1, true, 1.0,
                                         shift ? boost::make_shared<std::string>(shift) : boost::shared_ptr<std::string>(),
                                         time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
}

// "[begin, end]" of a block's span; "-" for an empty block.
std::string span(const Block& block) {
  if (block.empty()) return "-";
  return "[" + boost::posix_time::to_simple_string(block.beginTime().time_of_day()) + ", " +
         boost::posix_time::to_simple_string(block.endTime().time_of_day()) + "]";
}

// An operation whose capacity counters the test sets.
class AssignCountedOperation : public fakes::PlannedOperation {
 public:
  std::vector<boost::shared_ptr<kernel::ICounter>> counters;
  const std::vector<boost::shared_ptr<kernel::ICounter>>& getCounters() const override { return counters; }
};

// A counter that forbids every placement overlapping one period and
// remembers which placement it was asked about.
class ForbiddenPeriod : public kernel::ICounter {
 public:
  ForbiddenPeriod(ptime begin, ptime end) : begin(begin), end(end) {
    effectiveTime = utility::TimeBlockV2<utility::TimeSlot>(at(0), at(23), 1);
  }
  bool increase(const aps::OperationSchedule*, const Block&) override { return true; }
  bool decrease(const aps::OperationSchedule*, const Block&) override { return true; }
  bool testIncrease(const aps::OperationSchedule* schedule, const Block& block) const override {
    asked.push_back(schedule);
    return !(block.beginTime() < end && block.endTime() > begin);
  }
  bool testDecrease(const aps::OperationSchedule*, const Block&) const override { return true; }
  utility::TimeSlot getIllegalTimeSlot(const aps::OperationSchedule*, const Block&) const override {
    return utility::TimeSlot(begin, end, 1, true, {}, time_duration(0, 0, 0), {});
  }
  bool isWorkWithThis(const aps::Operation*) const override { return true; }

  ptime begin;
  ptime end;
  mutable std::vector<const aps::OperationSchedule*> asked;
};

// A timeline whose two searches answer what the test says, whatever they
// are asked: it stands for a timeline kind whose rules keep a search from
// making progress.
class ScriptedTimeline : public kernel::SchedulesContainerWithoutLimits {
 public:
  typedef std::function<Block(ptime)> Answer;
  ScriptedTimeline(const aps::Resource* resource, Answer next, Answer prev)
      : SchedulesContainerWithoutLimits(resource), next(std::move(next)), prev(std::move(prev)) {}
  Block getNextTimeBlock(const ptime& t, const Block&, const aps::Schedule*) const override { return next(t); }
  Block getPrevTimeBlock(const ptime& t, const Block&, const aps::Schedule*) const override { return prev(t); }
  std::unique_ptr<SchedulesContainer> clone() const override {
    return std::unique_ptr<SchedulesContainer>(new ScriptedTimeline(resource_, next, prev));
  }
  Answer next;
  Answer prev;
};

class ScriptedResource : public aps::Resource {
 public:
  explicit ScriptedResource(bool) : Resource(false) {}
  void script(ScriptedTimeline::Answer next, ScriptedTimeline::Answer prev) {
    fixed_.reset(new ScriptedTimeline(this, std::move(next), std::move(prev)));
    init(true);
  }
};

class ScheduleAssignHelperTest : public testing::Test {
 protected:
  ScheduleAssignHelperTest() {
    piece = boost::make_shared<aps::ProcessSchedule>(hours(1));
    piece->setOperation(&operation);
  }

  template <class R = aps::Resource>
  boost::shared_ptr<R> resource(const std::string& id, std::vector<utility::TimeSlotWithEfficiency> free,
                                 bool dummy = false) {
    boost::shared_ptr<R> r = boost::make_shared<R>(dummy);
    r->resourceId = id;
    r->subTaskTypes = {TypeWord(ScheduleTypeEnum::processSchedule)};
    r->availableTimes = Block(std::move(free));
    r->init(true);
    // Plans and timelines refer to their resource by plain pointer: keep
    // every resource alive for the whole test.
    kept.push_back(r);
    return r;
  }

  boost::shared_ptr<ScheduleAssignHelper> helperOn(const std::vector<boost::shared_ptr<aps::Resource>>& resources) {
    std::vector<Candidate> candidates;
    for (const auto& r : resources) candidates.push_back(boost::make_shared<aps::CandidateResource>(r));
    return ScheduleAssignHelper::genHelper(piece.get(), candidates);
  }

  // Gives the piece an owning placement on `main`, as the placement
  // strategies do before they search. Keep the answer: the piece links to
  // its owner only weakly.
  boost::shared_ptr<aps::OperationSchedule> ownPiece(const boost::shared_ptr<aps::Resource>& main) {
    auto combination = boost::make_shared<aps::CandidateResources>(boost::make_shared<aps::CandidateResource>(main),
                                                                   std::vector<Candidate>());
    auto owner = boost::make_shared<aps::OperationSchedule>(&operation, combination);
    piece->setOperationSchedule(owner);
    return owner;
  }

  AssignCountedOperation operation;
  boost::shared_ptr<aps::ProcessSchedule> piece;
  std::vector<boost::shared_ptr<aps::Resource>> kept;
};

TEST_F(ScheduleAssignHelperTest, IsMadeOnlyOverResourcesThatTakeTheSchedulesType) {
  auto takes = resource("R1", {assignSlot(at(8), at(12))});
  auto other = resource("R2", {assignSlot(at(8), at(12))});
  other->subTaskTypes = {TypeWord(ScheduleTypeEnum::setupSchedule)};

  EXPECT_FALSE(ScheduleAssignHelper::genHelper(nullptr, {boost::make_shared<aps::CandidateResource>(takes)}));
  EXPECT_FALSE(ScheduleAssignHelper::genHelper(piece.get(), {}));
  EXPECT_FALSE(helperOn({other}));

  auto helper = helperOn({other, takes});
  ASSERT_TRUE(helper);
  ASSERT_EQ(1u, helper->getSolutions().size());
  EXPECT_EQ(takes->getCurentSolution(), helper->getSolutions()[0]);
  // With one resource the free block is the plan's own, untouched.
  EXPECT_EQ(takes->getCurentSolution()->getFreeTime().dumpAsString(), helper->getFreeBlocks()[0].dumpAsString());
}

TEST_F(ScheduleAssignHelperTest, AScheduleNoSharedPointerOwnsCannotHaveAHelper) {
  auto r = resource("R1", {assignSlot(at(8), at(12))});
  aps::ProcessSchedule unowned(hours(1));
  EXPECT_THROW(ScheduleAssignHelper(&unowned, {r->getCurentSolution()}), boost::bad_weak_ptr);
}

TEST_F(ScheduleAssignHelperTest, SearchesOnlyTheTimeFreeOnEveryResource) {
  auto helper = helperOn({resource("R1", {assignSlot(at(8), at(12))}), resource("R2", {assignSlot(at(10), at(14))})});
  ASSERT_TRUE(helper);
  for (const Block& free : helper->getFreeBlocks()) EXPECT_EQ("[10:00:00, 12:00:00]", span(free));

  EXPECT_EQ("[10:00:00, 11:00:00]", span(helper->getNextAvailableTimeBlock(at(7))));
  EXPECT_EQ("[11:00:00, 12:00:00]", span(helper->getPrevAvailableTimeBlock(at(15))));
  EXPECT_EQ("[10:30:00, 11:30:00]", span(helper->getTimeBlockByBegin(at(10, 30))));
  EXPECT_EQ("[10:30:00, 11:30:00]", span(helper->getTimeBlockByEnd(at(11, 30))));
  EXPECT_EQ("-", span(helper->getTimeBlockByBegin(at(9))));
  EXPECT_EQ("-", span(helper->getTimeBlockByEnd(at(13))));
}

TEST_F(ScheduleAssignHelperTest, ResourcesWithoutCommonTimeOfferNothing) {
  struct Case {
    const char* name;
    std::vector<utility::TimeSlotWithEfficiency> first;
    std::vector<utility::TimeSlotWithEfficiency> second;
  };
  const std::vector<Case> cases = {
      {"disjoint calendars", {assignSlot(at(8), at(10))}, {assignSlot(at(11), at(14))}},
      {"overlap of two shifts", {assignSlot(at(8), at(12), "A")}, {assignSlot(at(10), at(14), "B")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto helper = helperOn({resource("R1", c.first), resource("R2", c.second)});
    ASSERT_TRUE(helper);
    EXPECT_EQ("-", span(helper->getNextAvailableTimeBlock(at(7))));
    EXPECT_EQ("-", span(helper->getPrevAvailableTimeBlock(at(15))));
    EXPECT_EQ("-", span(helper->getTimeBlockByBegin(at(10))));
    EXPECT_EQ("-", span(helper->getTimeBlockByEnd(at(11))));
  }
}

// A resource that counts effective work at `efficiency` from 08:00 to 16:00
// and one that counts the calendar over the same time propose blocks of
// different lengths for one hour of work, in either order of the plans;
// the schedule takes the one that holds the work of both.
TEST_F(ScheduleAssignHelperTest, TakesTheBlockThatHoldsEveryResourcesWork) {
  struct Case {
    const char* name;
    double efficiency;
    bool effectiveFirst;
    const char* next;     // forwards from 07:00
    const char* prev;     // backwards from 17:00
    const char* byBegin;  // beginning at 10:00
    const char* byEnd;    // ending at 12:00
  };
  const std::vector<Case> cases = {
      {"slow, effective plan first", 0.5, true, "[08:00:00, 10:00:00]", "[14:00:00, 16:00:00]",
       "[10:00:00, 12:00:00]", "[10:00:00, 12:00:00]"},
      {"slow, calendar plan first", 0.5, false, "[08:00:00, 10:00:00]", "[14:00:00, 16:00:00]",
       "[10:00:00, 12:00:00]", "[10:00:00, 12:00:00]"},
      {"fast, effective plan first", 2.0, true, "[08:00:00, 09:00:00]", "[15:00:00, 16:00:00]",
       "[10:00:00, 11:00:00]", "[11:00:00, 12:00:00]"},
      {"fast, calendar plan first", 2.0, false, "[08:00:00, 09:00:00]", "[15:00:00, 16:00:00]",
       "[10:00:00, 11:00:00]", "[11:00:00, 12:00:00]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    utility::TimeSlotWithEfficiency slot = assignSlot(at(8), at(16));
    slot.efficiency = c.efficiency;
    auto effective = resource("EFF", {slot});
    effective->variableWorkingHours = true;
    auto calendar = resource("CAL", {assignSlot(at(8), at(16))});
    auto helper = c.effectiveFirst ? helperOn({effective, calendar}) : helperOn({calendar, effective});
    ASSERT_TRUE(helper);
    EXPECT_EQ(c.next, span(helper->getNextAvailableTimeBlock(at(7))));
    EXPECT_EQ(c.prev, span(helper->getPrevAvailableTimeBlock(at(17))));
    EXPECT_EQ(c.byBegin, span(helper->getTimeBlockByBegin(at(10))));
    EXPECT_EQ(c.byEnd, span(helper->getTimeBlockByEnd(at(12))));
  }
}

// A piece of an operation with a minimum piece length holds the units its
// time holds. A tool that counts units (a summed limit) offers 4 of them
// from 08:00 to 09:00, 2 to 10:00 and 4 again from 13:00 to 16:00. Asked
// while the piece stood on half an hour (1 unit), it gives 08:00-10:00,
// where the piece would carry all 4 units. The search takes only a block
// where every resource gives the units the piece carries on it: forwards
// the one from 13:00, backwards from noon none, in either order of the
// plans.
TEST_F(ScheduleAssignHelperTest, TakesOnlyABlockWhereEveryResourceGivesTheUnitsThePieceHoldsThere) {
  operation.quantity = 4;
  operation.minDur = boost::make_shared<utility::MinDurInfo>();
  operation.minDur->minDur = minutes(30);
  for (const bool toolFirst : {true, false}) {
    SCOPED_TRACE(toolFirst ? "tool plan first" : "main plan first");
    piece = boost::make_shared<aps::ProcessSchedule>(hours(2));
    piece->setOperation(&operation);
    std::vector<utility::TimeSlotWithEfficiency> free = {assignSlot(at(8), at(9)), assignSlot(at(9), at(10)),
                                                         assignSlot(at(13), at(16))};
    for (auto& slot : free) slot.blockCount = slot.begin_time_ == at(9) ? 2 : 4;
    auto tool = resource("T", free);
    tool->overlapType = aps::Resource::SUM_LIMIT;
    auto main = resource("M", {assignSlot(at(8), at(16))});
    auto helper = toolFirst ? helperOn({tool, main}) : helperOn({main, tool});
    ASSERT_TRUE(helper);
    piece->setTimeBlock(Block({assignSlot(at(8), at(8, 30))}));
    EXPECT_EQ("[13:00:00, 15:00:00]", span(helper->getNextAvailableTimeBlock(at(7))));
    piece->setTimeBlock(Block({assignSlot(at(9, 30), at(10))}));
    EXPECT_EQ("-", span(helper->getPrevAvailableTimeBlock(at(12))));
  }
}

TEST_F(ScheduleAssignHelperTest, HonoursTheSchedulesBounds) {
  struct Case {
    const char* name;
    ptime earliestBegin, earliestEnd, latestBegin, latestEnd;
    const char* next;  // forwards from 07:00
    const char* prev;  // backwards from 15:00
  };
  const ptime none;
  const std::vector<Case> cases = {
      {"no bounds", none, none, none, none, "[08:00:00, 09:00:00]", "[11:00:00, 12:00:00]"},
      {"earliest begin", at(9, 30), none, none, none, "[09:30:00, 10:30:00]", "[11:00:00, 12:00:00]"},
      {"latest end", none, none, none, at(10), "[08:00:00, 09:00:00]", "[09:00:00, 10:00:00]"},
      // Forwards the first block ends too early: the search moves to the
      // block that ends at the earliest end.
      {"earliest end", none, at(10, 30), none, none, "[09:30:00, 10:30:00]", "[11:00:00, 12:00:00]"},
      {"latest begin", none, none, at(9), none, "[08:00:00, 09:00:00]", "[09:00:00, 10:00:00]"},
      // Backwards only the latest begin and the end-side bounds count.
      {"latest begin passed", at(10), none, at(9), none, "-", "[09:00:00, 10:00:00]"},
      {"earliest end not reachable", none, at(13), none, none, "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    piece->setEarlistBeginTime(c.earliestBegin);
    piece->setEarlistEndTime(c.earliestEnd);
    piece->setLatestBeginTime(c.latestBegin);
    piece->setLatestEndTime(c.latestEnd);
    auto helper = helperOn({resource("R1", {assignSlot(at(8), at(12))})});
    EXPECT_EQ(c.next, span(helper->getNextAvailableTimeBlock(at(7))));
    EXPECT_EQ(c.prev, span(helper->getPrevAvailableTimeBlock(at(15))));
  }
}

TEST_F(ScheduleAssignHelperTest, ExactPlacementsAreRefusedOutsideTheBounds) {
  auto helper = helperOn({resource("R1", {assignSlot(at(8), at(12))})});
  piece->setEarlistBeginTime(at(9));
  piece->setLatestEndTime(at(11));
  EXPECT_EQ("-", span(helper->getTimeBlockByBegin(at(8, 30))));
  EXPECT_EQ("[09:00:00, 10:00:00]", span(helper->getTimeBlockByBegin(at(9))));
  EXPECT_EQ("-", span(helper->getTimeBlockByEnd(at(11, 30))));
  EXPECT_EQ("[10:00:00, 11:00:00]", span(helper->getTimeBlockByEnd(at(11))));
  piece->setEarlistEndTime(at(10, 30));
  EXPECT_EQ("-", span(helper->getTimeBlockByBegin(at(9))));
  EXPECT_EQ("-", span(helper->getTimeBlockByEnd(at(10))));
}

TEST_F(ScheduleAssignHelperTest, AnExceededCounterMovesTheSearchPastItsPeriod) {
  auto r = resource("R1", {assignSlot(at(8), at(12))});
  auto owner = ownPiece(r);
  auto counter = boost::make_shared<ForbiddenPeriod>(at(8, 30), at(9, 30));
  operation.counters = {counter};
  auto helper = helperOn({r});

  EXPECT_EQ("[09:30:00, 10:30:00]", span(helper->getNextAvailableTimeBlock(at(8))));
  EXPECT_EQ("-", span(helper->getTimeBlockByBegin(at(8))));
  EXPECT_EQ("[09:30:00, 10:30:00]", span(helper->getTimeBlockByBegin(at(9, 30))));
  counter->begin = at(10, 30);
  counter->end = at(11, 30);
  EXPECT_EQ("[09:30:00, 10:30:00]", span(helper->getPrevAvailableTimeBlock(at(12))));
  EXPECT_EQ("-", span(helper->getTimeBlockByEnd(at(12))));

  // The counter is shown the placement being made, not the operation's
  // current one (which it does not have yet).
  ASSERT_FALSE(counter->asked.empty());
  for (const aps::OperationSchedule* asked : counter->asked) EXPECT_EQ(owner.get(), asked);
}

TEST_F(ScheduleAssignHelperTest, AFullShiftDoesNotHoldTheSearchAtTheShiftChange) {
  // A run that starts when shift A ends still counts in A; with A full the
  // counter names A, whose end is where the search already stands.
  auto r = resource("R1", {assignSlot(at(8), at(12), "A"), assignSlot(at(12), at(16), "B")});
  auto owner = ownPiece(r);
  auto shifts = boost::make_shared<kernel::ShiftCounter>();
  shifts->resource = boost::make_shared<std::string>("R1");
  shifts->windows = {{at(8), at(12), "A", 1, 1}, {at(12), at(16), "B", 1, 0}};
  shifts->effectiveTime = utility::TimeBlockV2<utility::TimeSlot>(at(8), at(16), 1);
  operation.counters = {shifts};
  auto helper = helperOn({r});

  EXPECT_EQ("[12:00:01, 13:00:01]", span(helper->getNextAvailableTimeBlock(at(8))));
}

TEST_F(ScheduleAssignHelperTest, SearchesThatGoRoundEndEmptyAtOnceWithOneLine) {
  testsupport::LogCapture log;
  auto stuck = resource<ScriptedResource>("R1", {assignSlot(at(8), at(12))});
  // Forwards: every block ends before the earliest end, and the block that
  // reaches it starts before the block found.
  stuck->script([](ptime) { return Block({assignSlot(at(10), at(11))}); },
                [](ptime) { return Block({assignSlot(at(9), at(10))}); });
  piece->setEarlistEndTime(at(11, 30));
  EXPECT_EQ("-", span(helperOn({stuck})->getNextAvailableTimeBlock(at(8))));
  ASSERT_EQ(1u, log.records().size());
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, "forward search from 2021-03-04 08:00:00 for operation "));
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL,
                           " finds no time: resource R1 answers a block before 2021-03-04 10:00:01: 2021-03-04 10:00:00"));

  // Backwards: every block begins after the latest begin, and the block from
  // the latest begin sends the search back to the same place.
  piece->setEarlistEndTime(ptime());
  piece->setLatestBeginTime(at(9));
  stuck->script([](ptime) { return Block({assignSlot(at(9, 30), at(10, 30))}); },
                [](ptime) { return Block({assignSlot(at(10), at(11))}); });
  log.clear();
  EXPECT_EQ("-", span(helperOn({stuck})->getPrevAvailableTimeBlock(at(12))));
  ASSERT_EQ(1u, log.records().size());
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, "backward search from 2021-03-04 12:00:00 for operation "));
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL,
                           " finds no time: resource R1 answers a block after 2021-03-04 10:29:59: 2021-03-04 11:00:00"));
}

TEST_F(ScheduleAssignHelperTest, ReportsSearchesThatFindNoWayBack) {
  testsupport::LogCapture log;
  auto r = resource<ScriptedResource>("R1", {assignSlot(at(8), at(12))});
  r->script([](ptime) { return Block({assignSlot(at(8), at(9))}); }, [](ptime) { return Block(); });
  piece->setEarlistEndTime(at(10));
  EXPECT_EQ("-", span(helperOn({r})->getNextAvailableTimeBlock(at(8))));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "反向找不到更有结果？"));
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL,
                           " finds no time: no block on resource R1 ends by its earliest end 2021-03-04 10:00:00"));

  piece->setEarlistEndTime(ptime());
  piece->setLatestBeginTime(at(9));
  r->script([](ptime) { return Block(); }, [](ptime) { return Block({assignSlot(at(10), at(11))}); });
  log.clear();
  EXPECT_EQ("-", span(helperOn({r})->getPrevAvailableTimeBlock(at(12))));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "反向找不到更有结果？"));
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, "backward search from 2021-03-04 12:00:00 for operation "));
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL,
                           " finds no time: no block on resource R1 begins from its latest begin 2021-03-04 09:00:00"));
}

TEST_F(ScheduleAssignHelperTest, ABackwardBlockFromTheLatestBeginEndingAlikeIsReported) {
  testsupport::LogCapture log;
  auto helper = helperOn({resource("R1", {assignSlot(at(10), at(11))})});
  piece->setLatestBeginTime(at(9));
  EXPECT_EQ("-", span(helper->getPrevAvailableTimeBlock(at(12))));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL,
                           "time error cur_end_time:2021-03-04 12:00:00 latest_begin_time:2021-03-04 09:00:00 "
                           "prev time_block:"));
}

TEST_F(ScheduleAssignHelperTest, CommitsToEveryPlanAndClearsFromEveryPlan) {
  auto first = resource("R1", {assignSlot(at(8), at(12))});
  auto second = resource("R2", {assignSlot(at(10), at(14))});
  auto helper = helperOn({first, second});
  helper->setTimeBlock(helper->getNextAvailableTimeBlock(at(7)));

  ASSERT_TRUE(helper->setAssigned());
  for (const auto& r : {first, second}) {
    EXPECT_EQ(std::vector<aps::Schedule*>{piece.get()}, r->getCurentSolution()->getAllSchedules());
  }
  EXPECT_EQ(2u, piece->getAssignedResources().size());

  // Taken off by a helper made over the committed schedule, as a rollback
  // does: the free blocks get the schedule's time back.
  auto placed = helperOn({first, second});
  for (const Block& free : placed->getFreeBlocks()) EXPECT_EQ("[11:00:00, 12:00:00]", span(free));
  placed->clearFromSolution();
  for (const auto& r : {first, second}) EXPECT_TRUE(r->getCurentSolution()->getAllSchedules().empty());
  EXPECT_TRUE(piece->getAssignedResources().empty());
  for (Block free : placed->getFreeBlocks()) {
    Block::merge(free.time_slots_);
    EXPECT_EQ("[10:00:00, 12:00:00]", span(free));
    EXPECT_EQ(1u, free.time_slots_.size());
  }
}

TEST_F(ScheduleAssignHelperTest, ACommitThatOnePlanRefusesLeavesEveryPlanAsItWas) {
  auto first = resource("R1", {assignSlot(at(8), at(12))});
  auto second = resource("R2", {assignSlot(at(8), at(12))});
  auto helper = helperOn({first, second});
  // Another schedule takes R2's time after the helper was made.
  auto other = boost::make_shared<aps::ProcessSchedule>(hours(1));
  other->setOperation(&operation);
  other->setTimeBlock(Block({assignSlot(at(8), at(9))}));
  ASSERT_TRUE(second->getCurentSolution()->addSchedule(other.get(), true));

  helper->setTimeBlock(Block({assignSlot(at(8), at(9))}));
  EXPECT_FALSE(helper->setAssigned());
  EXPECT_TRUE(first->getCurentSolution()->getAllSchedules().empty());
  EXPECT_EQ("[08:00:00, 12:00:00]", span(first->getCurentSolution()->getFreeTime()));
  EXPECT_TRUE(piece->getAssignedResources().empty());
}

TEST_F(ScheduleAssignHelperTest, ADummyResourcesPlanNeverHoldsTheSchedule) {
  auto real = resource("R1", {assignSlot(at(8), at(12))});
  auto dummy = resource("dummy_1", {assignSlot(at(9), at(11))}, true);
  auto helper = helperOn({real, dummy});
  helper->setTimeBlock(helper->getNextAvailableTimeBlock(at(7)));
  EXPECT_EQ("[09:00:00, 10:00:00]", span(piece->getTimeBlock()->getTimeBlock()));

  ASSERT_TRUE(helper->setAssigned());
  EXPECT_EQ(1u, real->getCurentSolution()->getAllSchedules().size());
  EXPECT_TRUE(dummy->getCurentSolution()->getAllSchedules().empty());

  helper->clearFromSolution();
  EXPECT_TRUE(real->getCurentSolution()->getAllSchedules().empty());
  for (const Block& free : helper->getFreeBlocks()) EXPECT_EQ("[09:00:00, 11:00:00]", span(free));
}

TEST_F(ScheduleAssignHelperTest, SchedulesSpanAndDuration) {
  auto first = resource("R1", {assignSlot(at(8), at(12))});
  auto second = resource("R2", {assignSlot(at(8), at(12))});
  auto helper = helperOn({first, second});
  EXPECT_FALSE(helper->getSchedulesBegin());
  EXPECT_FALSE(helper->getSchedulesEnd());

  auto early = boost::make_shared<aps::ProcessSchedule>(hours(1));
  early->setOperation(&operation);
  early->setTimeBlock(Block({assignSlot(at(9), at(10))}));
  auto late = boost::make_shared<aps::ProcessSchedule>(hours(1));
  late->setOperation(&operation);
  late->setTimeBlock(Block({assignSlot(at(11), at(12))}));
  ASSERT_TRUE(first->getCurentSolution()->addSchedule(early.get(), true));
  ASSERT_TRUE(second->getCurentSolution()->addSchedule(late.get(), true));
  EXPECT_EQ(at(9), helper->getSchedulesBegin());
  EXPECT_EQ(at(12), helper->getSchedulesEnd());

  EXPECT_EQ(hours(1), helper->calDur(at(0)));
  piece->setDynamicDur(time_duration(0, 0, 0));
  EXPECT_EQ(microseconds(1), helper->calDur(at(0)));
}

}  // namespace
