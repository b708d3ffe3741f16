// Operation schedules: the pieces and how the property
// calculator makes them, times, durations and quantity, the resources a
// placement records, candidate resolution for fixed placements, copies and
// the two dumps; and placement commit and switch rollback:
// committing through the operation, taking back, swapping switch pieces of
// neighbours in and out of the plans, all or nothing.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/RecordingOperation.h"
#include "kernel/calculator/PropertyCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/BufferSchedule.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "libkestrel/time/MinDurInfo.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/utility/StringIndent.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using fakes::RecordingOperation;
using testsupport::at;
typedef aps::CandidateResources::Candidate Candidate;
typedef aps::Schedule::Block Block;
typedef objweave::EnumHelper<ScheduleTypeEnum> TypeWord;

// The defaults give a slot of one unit with factor 1.0, so a slot's working time equals its clock
// time and the durations in the tests can be read straight off the begin and end.
utility::TimeSlotWithEfficiency scheduleSlot(ptime begin, ptime end, unsigned long units = 1) {
  return utility::TimeSlotWithEfficiency(begin, end, units, true, 1.0, boost::shared_ptr<std::string>(),
                                         time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
}

// Replaces the piece's whole block by a single slot, so calling it again moves the piece rather
// than adding a second slot. It doesn't touch the plans or the duration the process piece was made
// with.
void place(aps::Schedule* piece, ptime begin, ptime end) { piece->setTimeBlock(Block({scheduleSlot(begin, end)})); }

// Makes the pieces the way the configured calculator does: a process piece,
// then a setup and a cleanup piece where the combination takes them. Setup
// and cleanup pieces take the durations of their rules (setupRule,
// cleanupRule) as they have no slots yet.
struct PieceCalculator : aps::PropertyCalculator {
  // The three durations the pieces are made with. Tests change them before init runs, as the
  // pieces are made there. For setup and cleanup they don't last: with setup at 30 minutes and
  // setupRule at 20, the piece comes out of init with 20.
  time_duration process = hours(2);
  time_duration setup = minutes(30);
  time_duration cleanup = minutes(30);
  // Records the order of the two steps. It is mutable because the overrides that write to it are
  // const.
  mutable std::vector<std::string> calls;

  // Runs first during init. No time is known at that point, which the two expectations on the
  // parameter check, so this step can rely on nothing but the schedule itself.
  bool calProcessDur(Parameter& p) const override {
    calls.push_back("process");
    EXPECT_TRUE(p.time.is_not_a_date_time());
    EXPECT_FALSE(p.extra);
    static_cast<OperationSchedule*>(p.schedule)->processSchedule(process);
    return true;
  }
  // Asks the combination for each kind before making a piece. A placement on M1 thus gets setup
  // and cleanup pieces, while one on T1 alone ends with a process piece and nothing else.
  bool updateSwitchDur(Parameter& p) const override {
    calls.push_back("switch");
    auto* s = static_cast<OperationSchedule*>(p.schedule);
    if (s->supportSubTask(ScheduleTypeEnum::setupSchedule)) s->setupSchedule(setup);
    if (s->supportSubTask(ScheduleTypeEnum::cleanupSchedule)) s->cleanupSchedule(cleanup);
    return true;
  }
  time_duration setupRule = minutes(30);
  time_duration cleanupRule = minutes(30);
  // Gives the same answer for every operation and candidate, so a test that sees this duration on
  // a setup piece knows it came from the rule.
  time_duration getSetupDur(const aps::Operation&, Candidate) const override { return setupRule; }
  time_duration getCleanupDur(const aps::Operation&, Candidate) const override { return cleanupRule; }
};

// Shared fixture: it puts a PieceCalculator into the process-wide CalculatorMgr for the length of
// one test and keeps a registry of resources by id. The helpers build on one another: candidate
// looks a resource up, schedule combines candidates, and placed and processOnly run init and give
// the pieces their times without committing them.
class OperationScheduleTest : public testing::Test {
 protected:
  void SetUp() override {
    // The manager is a singleton, so whatever calculator was there is kept and put back in
    // TearDown. Without this, a test's calculator would stay in place for the tests after it.
    saved = aps::CalculatorMgr::instance().propertyCalculator;
    aps::CalculatorMgr::instance().propertyCalculator = calc;
    // M1 takes every piece, T1 processing only, D1 is a dummy tool.
    resource("M1",
             {ScheduleTypeEnum::setupSchedule, ScheduleTypeEnum::processSchedule, ScheduleTypeEnum::cleanupSchedule});
    resource("T1", {ScheduleTypeEnum::processSchedule});
  }
  void TearDown() override { aps::CalculatorMgr::instance().propertyCalculator = saved; }

  // Registers a resource open from 8:00 to 17:00 on the test day. The types and the calendar are
  // filled in before init runs. Using an id a second time replaces the registry's entry, and an
  // empty type set gives a resource that takes no kind of piece.
  boost::shared_ptr<aps::Resource> resource(const std::string& id, std::set<ScheduleTypeEnum::Type> types,
                                            bool dummy = false) {
    auto r = boost::make_shared<aps::Resource>(dummy);
    r->resourceId = id;
    r->resourceCode = "C" + id;
    for (ScheduleTypeEnum::Type t : types) r->subTaskTypes.insert(TypeWord(t));
    r->availableTimes = Block({scheduleSlot(at(8), at(17))});
    r->init(true);
    resources[id] = r;
    return r;
  }
  // Throws std::out_of_range for an id that was not registered. The raw pointer stays good because
  // the registry shares ownership of the resource until the test ends.
  aps::Resource* res(const std::string& id) { return resources.at(id).get(); }
  aps::Solution& plan(const std::string& id) { return *resources.at(id)->getCurentSolution(); }

  // Builds a new record and a new candidate on each call, so two candidates for one resource are
  // different objects and tests can tell them apart by pointer. The record says one hour for a
  // quantity of one: three units take three hours. Without a match code the field stays unset,
  // which is not the same as an empty code.
  Candidate candidate(const std::string& id, bool main, const char* matchCode = nullptr) {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = id;
    record->resourceType = boost::make_shared<aps::ResourceTypeEnum::Type>(main ? aps::ResourceTypeEnum::mainResource
                                                                                : aps::ResourceTypeEnum::toolResource);
    record->processDuration.taskDurationEffective.emplace();
    record->processDuration.taskDurationEffective->dur = hours(1);
    record->processDuration.taskDurationEffective->quantity = 1;
    if (matchCode) record->matchCode = boost::make_shared<std::string>(matchCode);
    return boost::make_shared<aps::CandidateResource>(record, resources.at(id));
  }

  // Builds a placement that has its combination but no pieces yet; those come with init or are
  // handed over by the test. All resources named must be registered beforehand.
  boost::shared_ptr<OperationSchedule> schedule(RecordingOperation& op, const std::string& main,
                                                std::vector<std::string> tools = {}) {
    std::vector<Candidate> t;
    for (const std::string& id : tools) t.push_back(candidate(id, false));
    return aps::TBQ_SharedNew<OperationSchedule>(op, candidate(main, true), t);
  }

  // An initialised placement with its pieces placed back to back from
  // `begin`: setup (when made), process, cleanup (when made).
  boost::shared_ptr<OperationSchedule> placed(RecordingOperation& op, ptime begin, const std::string& main = "M1",
                                              std::vector<std::string> tools = {}) {
    auto s = schedule(op, main, tools);
    s->init();
    ptime t = begin;
    // Relies on getWorkSchedules answering in the order setup, process, cleanup. With the default
    // durations and a begin of 8:00 the pieces stand at 8:00 to 8:30, 8:30 to 10:30 and 10:30 to
    // 11:00.
    for (aps::WorkSchedule* piece : s->getWorkSchedules()) {
      place(piece, t, t + piece->getDur());
      // The duration is read again after the piece was placed. For a setup or cleanup piece it now
      // comes from the slot, which was cut to that very length, so the next piece starts where
      // this one ends.
      t += piece->getDur();
    }
    return s;
  }

  // An initialised placement with a process piece only, from begin to end.
  boost::shared_ptr<OperationSchedule> processOnly(RecordingOperation& op, ptime begin, ptime end,
                                                   const std::string& main = "M1",
                                                   std::vector<std::string> tools = {}) {
    auto s = schedule(op, main, tools);
    s->init();
    // Each removal is guarded because a main resource such as T1 takes no switch pieces, and then
    // there is nothing to remove.
    if (auto* setup = s->getSchedule(ScheduleTypeEnum::setupSchedule)) s->removeSchedule(setup);
    if (auto* cleanup = s->getSchedule(ScheduleTypeEnum::cleanupSchedule)) s->removeSchedule(cleanup);
    // The process piece keeps the duration the calculator gave it, whatever the interval is. With
    // a two-hour process piece placed from 8:00 to 8:24, a fifth of its work is covered, and the
    // quantity tests depend on that share.
    place(s->getSchedule(ScheduleTypeEnum::processSchedule), begin, end);
    return s;
  }

  // Tests set durations and rules on this object directly; it is the same one the manager holds,
  // so a change takes effect at the next init.
  boost::shared_ptr<PieceCalculator> calc = boost::make_shared<PieceCalculator>();
  boost::shared_ptr<aps::PropertyCalculator> saved;
  // Owns the resources for the whole test. Pieces and tests refer to them by raw pointer, so an
  // entry must not be dropped while placements still stand on it.
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources;
};

// ---- construction, init and pieces --------------------------------------------

TEST_F(OperationScheduleTest, AScheduleWithACombinationCopiesTheMainResourcesBuffers) {
  // The buffers are set before the schedule is built, as the values are taken from the main
  // resource when the combination is passed in.
  resources.at("M1")->bufferTimeBefore = minutes(5);
  resources.at("M1")->bufferTimeAfter = minutes(7);
  RecordingOperation op;
  auto s = schedule(op, "M1", {"T1"});
  EXPECT_EQ(s->type(), ScheduleTypeEnum::operationSchedule);
  EXPECT_EQ(s->getBufferBefore(), minutes(5));
  EXPECT_EQ(s->getBufferAfter(), minutes(7));
  EXPECT_EQ(s->mainResource()->resource().get(), res("M1"));
  ASSERT_EQ(s->toolResources().size(), 1u);
  EXPECT_EQ(s->toolResources()[0]->resource().get(), res("T1"));
  EXPECT_FALSE(s->isPlaceholder());
  EXPECT_TRUE(s->getWorkSchedules().empty());

  // Built from the operation alone there is no main resource to copy from, so the buffers stay at
  // zero instead of being unset.
  OperationSchedule bare(&op);
  EXPECT_FALSE(bare.getCandidateResources());
  EXPECT_EQ(bare.getBufferBefore(), time_duration(0, 0, 0));
}

TEST_F(OperationScheduleTest, InitLetsTheCalculatorMakeThePiecesAndHandsTheScheduleToItsOperation) {
  // The two rules differ from each other and from the 30 minutes the pieces are made with, so the
  // durations checked below show which source won.
  calc->setupRule = minutes(20);
  calc->cleanupRule = minutes(25);
  RecordingOperation op;
  auto s = schedule(op, "M1", {"T1"});
  s->setTimeBlock4FixedDur(boost::make_shared<aps::TimeBlock4FixedDur>(hours(9)));
  s->init();
  EXPECT_EQ(calc->calls, (std::vector<std::string>{"process", "switch"}));
  ASSERT_EQ(s->getWorkSchedules().size(), 3u);
  // Comparing the whole vector also proves that the operation was given the schedule exactly once.
  EXPECT_EQ(op.setScheduleCalls, std::vector<boost::shared_ptr<OperationSchedule>>{s});
  EXPECT_EQ(s->getOperationSchedule(), s) << "its own owner";
  // The qualified call asks the base class for its own stored block. The unqualified getTimeBlock
  // would build a sum from the pieces instead.
  EXPECT_FALSE(s->Schedule::getTimeBlock()) << "the placement's time lives in its pieces";
  for (aps::WorkSchedule* piece : s->getWorkSchedules()) {
    EXPECT_EQ(piece->getOperationSchedule(), s);
    EXPECT_EQ(piece->getOperation(), &op);
    EXPECT_TRUE(piece->getTimeBlock()->getTimeBlock().empty());
    EXPECT_TRUE(piece->getEarlistBeginTime().is_not_a_date_time());
  }
  // Setup and cleanup take their rules' durations; nothing placed yet.
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::setupSchedule)->getStaticDur(), minutes(20));
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::setupSchedule)->getDur(), minutes(20));
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::cleanupSchedule)->getStaticDur(), minutes(25));
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::processSchedule)->getDur(), hours(2));
  // Init leaves the static duration of the process piece at zero while its duration is two hours.
  // Rounding by shift is one of the steps that later sets both.
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::processSchedule)->getStaticDur(), time_duration(0, 0, 0));
}

TEST_F(OperationScheduleTest, TheKernelsOwnCalculatorMakesNoPieces) {
  // TearDown puts back the calculator saved in SetUp, so replacing it here needs no cleaning up.
  aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<aps::PropertyCalculator>();
  RecordingOperation op;
  auto s = schedule(op, "M1");
  s->init();
  EXPECT_TRUE(s->getWorkSchedules().empty());
  // Having no pieces doesn't stop init: the operation is still given the schedule.
  EXPECT_EQ(op.schedule, s);
}

TEST_F(OperationScheduleTest, OnlyTheThreeWorkPieceTypesAreAnswered) {
  RecordingOperation op;
  auto s = placed(op, at(8));
  EXPECT_NE(s->getSchedule(ScheduleTypeEnum::setupSchedule), nullptr);
  EXPECT_NE(s->getSchedule(ScheduleTypeEnum::processSchedule), nullptr);
  EXPECT_NE(s->getSchedule(ScheduleTypeEnum::cleanupSchedule), nullptr);
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::bufferSchedule), nullptr);
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::workSchedule), nullptr);
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::operationSchedule), nullptr);
  // The order matters to other code here: placed lays the pieces end to end in it, and the clone
  // test picks the setup piece at index 0 and the cleanup piece at index 2.
  EXPECT_EQ(s->getWorkSchedules(),
            (std::vector<aps::WorkSchedule*>{s->getSchedule(ScheduleTypeEnum::setupSchedule),
                                             s->getSchedule(ScheduleTypeEnum::processSchedule),
                                             s->getSchedule(ScheduleTypeEnum::cleanupSchedule)}));
}

TEST_F(OperationScheduleTest, ABufferPieceIsLinkedButStoredNowhere) {
  RecordingOperation op;
  auto s = placed(op, at(8));
  const std::vector<aps::WorkSchedule*> before = s->getWorkSchedules();
  auto buffer = aps::TBQ_SharedNew<aps::BufferSchedule>(hours(1));
  // The piece gets its owner and operation like a work piece does, but the list of work pieces
  // stays as it was and nothing counts as replaced. The test's own shared pointer keeps the buffer
  // piece alive for the checks that follow.
  s->setSchedule(buffer.get());
  EXPECT_EQ(s->getWorkSchedules(), before);
  EXPECT_EQ(buffer->getOperationSchedule(), s);
  EXPECT_EQ(buffer->getOperation(), &op);
  EXPECT_FALSE(s->getReplacedSetup());
  EXPECT_FALSE(s->getReplacedCleanup());
}

TEST_F(OperationScheduleTest, SettingASetupPieceKeepsTheOneItReplaces) {
  RecordingOperation op;
  auto s = schedule(op, "T1");  // T1 takes no setup: no setup piece
  s->init();
  auto first = aps::TBQ_SharedNew<aps::SetupSchedule>(minutes(10));
  // A raw pointer is passed, yet the schedule shares ownership with the test's pointer. That is
  // what lets the piece survive the reset further down.
  s->setSchedule(first.get());
  EXPECT_FALSE(s->getReplacedSetup()) << "there was no setup piece";
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::setupSchedule), first.get());
  EXPECT_EQ(first->getOperationSchedule(), s);

  auto second = aps::TBQ_SharedNew<aps::SetupSchedule>(minutes(15));
  s->setSchedule(second.get());
  // The displaced piece is kept with its owner, so a switch can later be undone by putting back
  // the very same object.
  EXPECT_EQ(s->getReplacedSetup(), first);
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::setupSchedule), second.get());
  second.reset();
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::setupSchedule)->getDur(), minutes(15)) << "shared, still alive";
}

TEST_F(OperationScheduleTest, AdoptedPiecesWithoutOwnerAreOwnedAndProcessPiecesAreNotLinked) {
  RecordingOperation op;
  auto s = schedule(op, "M1");
  auto* setup = new aps::SetupSchedule(minutes(10));
  // Hands a piece from plain new over to the schedule. From here on the test must not delete it,
  // as a shared pointer owns it; shared_from_this would throw if none did.
  EXPECT_EQ(s->setupSchedule(setup), setup);
  EXPECT_EQ(setup->getOperationSchedule(), s);
  EXPECT_EQ(setup->shared_from_this().get(), setup) << "now owned by a shared pointer";

  auto* process = new aps::ProcessSchedule(hours(1));
  // Adopting a process piece stores it but sets neither owner nor operation, unlike the setup
  // piece above. Pieces made through init do get both, so code that adopts one by hand can't count
  // on the links.
  s->processSchedule(process);
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::processSchedule), process);
  EXPECT_FALSE(process->getOperationSchedule());
  EXPECT_EQ(process->getOperation(), nullptr);

  // Only the setup piece goes; the process piece keeps its place in the list.
  s->removeSchedule(setup);
  EXPECT_EQ(s->getWorkSchedules(), std::vector<aps::WorkSchedule*>{process});
}

TEST_F(OperationScheduleTest, OperationsThatLinkNeedSharedOwnership) {
  RecordingOperation op;
  // An object on the stack has no shared pointer to hand out. Linking needs one, because pieces
  // are given their owner as a shared pointer, so such calls throw Boost's bad_weak_ptr, whose
  // text is checked here.
  OperationSchedule loose(&op);
  EXPECT_EQ(testsupport::thrownBy([&] { loose.getShared(); }).what, "tr1::bad_weak_ptr");
  EXPECT_EQ(testsupport::thrownBy([&] { loose.setOperation(&op); }).what, "tr1::bad_weak_ptr");
  EXPECT_EQ(loose.getOperation(), &op);
}

TEST_F(OperationScheduleTest, SetOperationRelinksEveryPiece) {
  RecordingOperation op;
  RecordingOperation other("other");
  auto s = placed(op, at(8));
  // The pieces hold their own pointer to the operation, so changing it on the placement has to
  // reach each of them. Otherwise a piece would still answer with the former operation.
  s->setOperation(&other);
  EXPECT_EQ(s->getOperation(), &other);
  EXPECT_EQ(s->getOperationSchedule(), s);
  for (aps::WorkSchedule* piece : s->getWorkSchedules()) EXPECT_EQ(piece->getOperation(), &other);
}

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the same
// fixture gets a second name.
typedef OperationScheduleTest OperationScheduleDeathTest;

TEST_F(OperationScheduleDeathTest, ContractViolationsAreAssertions) {
  RecordingOperation op;
  auto s = placed(op, at(8));
  // Each statement runs in a child process, so the placement in this process keeps its pieces from
  // one check to the next. The expected text is part of the failed assertion's expression:
  // renaming the member or building with assertions turned off makes these checks fail.
  EXPECT_DEATH(s->setupSchedule(minutes(1)), "!setup_schedule_");
  EXPECT_DEATH(s->processSchedule(minutes(1)), "!process_schedule_");
  EXPECT_DEATH(s->cleanupSchedule(minutes(1)), "!cleanup_schedule_");
  EXPECT_DEATH(s->clone(), "false");
  // Has neither pieces nor a combination. The time questions end in an explicit assertion, while
  // those that go through the main candidate end in Boost's check of a null pointer.
  auto empty = aps::TBQ_SharedNew<OperationSchedule>(&op);
  EXPECT_DEATH(empty->beginTime(), "false");
  EXPECT_DEATH(empty->endTime(), "false");
  EXPECT_DEATH(empty->mainResource(), "px != 0");
  EXPECT_DEATH(empty->getQuantity(), "px != 0");
  EXPECT_DEATH(empty->setUnAssigned(false), "px != 0");
  // Has to come last: from here to TearDown this process has no calculator, so any further placed
  // or init call would end the whole test run.
  aps::CalculatorMgr::instance().propertyCalculator.reset();
  EXPECT_DEATH(schedule(op, "M1")->init(), "px != 0");
}

// ---- time -----------------------------------------------------------------------

TEST_F(OperationScheduleTest, BeginAndEndComeFromTheOuterPieces) {
  RecordingOperation op;
  // Three pieces of 30, 120 and 30 minutes from 8:00 end at 11:00, which gives the three hours
  // checked below.
  auto s = placed(op, at(8));
  EXPECT_EQ(s->beginTime(), at(8));
  EXPECT_EQ(s->endTime(), at(11));
  EXPECT_EQ(s->getDur(), hours(3));

  auto only = aps::TBQ_SharedNew<OperationSchedule>(&op);
  auto* cleanup = new aps::CleanupSchedule(hours(1));
  // With a cleanup piece alone, the same piece is both the first and the last one, so it gives the
  // begin as well as the end.
  only->cleanupSchedule(cleanup);
  place(cleanup, at(12), at(13));
  EXPECT_EQ(only->beginTime(), at(12));
  EXPECT_EQ(only->endTime(), at(13));
}

TEST_F(OperationScheduleTest, TheTimeBlockIsANewSumOfThePiecesBlocks) {
  RecordingOperation op;
  auto none = aps::TBQ_SharedNew<OperationSchedule>(&op);
  // Without pieces there is no block at all, not an empty one, so callers have to test the pointer
  // before using it.
  EXPECT_FALSE(none->getTimeBlock());
  auto s = placed(op, at(8));
  auto block = s->getTimeBlock();
  ASSERT_TRUE(block);
  // As the sum is built anew for each call, a caller who changes the result doesn't change any
  // piece.
  EXPECT_NE(block, s->getTimeBlock()) << "a new object each call";
  EXPECT_EQ(block->getDur(), hours(3));
  EXPECT_EQ(block->getTimeBlock().beginTime(), at(8));
  EXPECT_EQ(block->getTimeBlock().endTime(), at(11));
}

TEST_F(OperationScheduleTest, BoundsComeFromTheFirstBoundedPieceOrTheDefaults) {
  RecordingOperation op;
  auto s = placed(op, at(8));
  // With no bound on any piece, the begin and the latest end fall back to far dates that compare
  // like ordinary times, whereas the other two bounds answer with not-a-date-time and have to be
  // tested first.
  EXPECT_EQ(s->getEarlistBeginTime(), ptime(date(1991, 1, 1)));
  EXPECT_EQ(s->getLatestEndTime(), ptime(date(9999, 1, 1)));
  EXPECT_TRUE(s->getEarlistEndTime().is_not_a_date_time());
  EXPECT_TRUE(s->getLatestBeginTime().is_not_a_date_time());
  s->getSchedule(ScheduleTypeEnum::processSchedule)->setEarlistBeginTime(at(9));
  s->getSchedule(ScheduleTypeEnum::cleanupSchedule)->setEarlistBeginTime(at(10));
  s->getSchedule(ScheduleTypeEnum::processSchedule)->setLatestEndTime(at(15));
  s->getSchedule(ScheduleTypeEnum::setupSchedule)->setLatestEndTime(at(14));
  // Setup has no earliest begin, so the 9:00 of the process piece answers although cleanup has
  // 10:00.
  EXPECT_EQ(s->getEarlistBeginTime(), at(9));
  // Cleanup has no latest end yet, so the process piece's 15:00 answers and the setup piece's
  // earlier 14:00 is passed over. Once cleanup is given 16:00 that value takes over: the result is
  // not the tightest bound.
  EXPECT_EQ(s->getLatestEndTime(), at(15));
  s->getSchedule(ScheduleTypeEnum::cleanupSchedule)->setLatestEndTime(at(16));
  EXPECT_EQ(s->getLatestEndTime(), at(16));
}

// ---- durations and quantity -------------------------------------------------------

TEST_F(OperationScheduleTest, QuantityIsRoundedAndTheProcessPieceResizedWhenSplittingByShift) {
  RecordingOperation op;
  op.quantity = 2.5;
  auto s = placed(op, at(8));
  aps::WorkSchedule* process = s->getSchedule(ScheduleTypeEnum::processSchedule);
  EXPECT_DOUBLE_EQ(s->getQuantity(), 2.5) << "no minimum-duration record";
  op.minDur = boost::make_shared<utility::MinDurInfo>();
  EXPECT_DOUBLE_EQ(s->getQuantity(), 2.5) << "the record does not split by shift";
  // The questions asked so far left the piece alone, so the change seen below comes from the split
  // by shift.
  EXPECT_EQ(process->getDur(), hours(2));
  op.minDur->splitByShift = true;
  EXPECT_DOUBLE_EQ(s->getQuantity(), 3.0);
  EXPECT_EQ(process->getDur(), hours(3));
  EXPECT_EQ(process->getStaticDur(), hours(3));
}

// Rounding by shift stays within what a piece holds to place: a piece with
// work never rounds to nothing, and a piece cut from an operation never
// rounds past what that operation still has to place (a fed-back rest that
// is not whole stays as it is).
TEST_F(OperationScheduleTest, RoundingByShiftNeitherLeavesAPieceWithNoUnitsNorPlacesMoreThanItsOperationHasLeft) {
  // Stands in for the operation a piece was cut from, with a remaining quantity that each case can
  // set freely.
  struct Root : RecordingOperation {
    double left = 0.0;
    double getLeftQuantity() const override { return left; }
  };
  struct Case {
    const char* name;
    double units;          // the piece's
    time_duration placed;  // of the process piece's two hours
    // What the parent operation still has to place; a rounded quantity may not go above it.
    double rootLeft;
    // The quantity expected. As the candidate takes one hour a unit, it is also the expected
    // process duration in hours.
    double rounded;
  };
  // The share placed is taken first, then rounded. In the third case 24 of 120 minutes of 2 units
  // is 0.4, which would round to nothing and is raised to 1. In the fourth, 30 of 120 minutes of
  // 0.3 is 0.075; one unit would pass the rest of 0.3, so 0.3 it is. In the first, rounding to 4
  // would pass 3.5.
  const Case cases[] = {
      {"a fed-back rest of three and a half", 3.5, hours(2), 3.5, 3.5},
      {"a piece short of its operation's rest", 2.5, hours(2), 7.0, 3.0},
      {"under half a unit of a larger rest", 2.0, minutes(24), 2.0, 1.0},
      {"under half a unit of a rest below one", 0.3, minutes(30), 0.3, 0.3},
  };
  for (const Case& c : cases) {
    const auto root = boost::make_shared<Root>();
    root->left = c.rootLeft;
    RecordingOperation op;
    // The operation counts as cut from the parent through its kind and the parent link, and the
    // limit is read from that parent.
    op.kind = aps::Operation::SUB_OPERATION;
    op.parent = root;
    op.quantity = c.units;
    op.minDur = boost::make_shared<utility::MinDurInfo>();
    op.minDur->splitByShift = true;
    // Changes where the piece stands but not its two hours, so c.placed divided by two hours is
    // the share that counts.
    auto s = processOnly(op, at(8), at(8) + c.placed);
    EXPECT_DOUBLE_EQ(s->getQuantity(), c.rounded) << c.name;
    // The piece is resized even when rounding leaves the quantity as it is: 3.5 units make 12600
    // seconds, 0.3 units make 1080.
    EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::processSchedule)->getDur(),
              time_duration(0, 0, static_cast<long>(c.rounded * 3600))) << c.name;
  }
}

// An "infinity" resource is searched on one open slot at full efficiency,
// so a piece there holds its work also outside the resource's calendar,
// where a resource counting effective work by its calendar holds none.
TEST_F(OperationScheduleTest, AnInfinityResourceCountsTheWholePieceAsWork) {
  aps::Resource& main = *resources.at("M1");
  // Makes the resource count work by its calendar. That calendar opens at 8:00, so a piece from
  // 2:00 to 4:00 has no working time in it and its share of the 4 units is zero.
  main.variableWorkingHours = true;
  RecordingOperation op;
  op.quantity = 4;
  op.minDur = boost::make_shared<utility::MinDurInfo>();
  auto s = processOnly(op, at(2), at(4));
  EXPECT_DOUBLE_EQ(s->getQuantity(), 0.0) << "outside the calendar of a resource that is not infinity";
  main.infinity = true;
  // Only the flag on the resource changed, and neither the piece nor the operation was touched:
  // the share is worked out at the time of asking. All two hours now count, so the full 4 units
  // come back.
  EXPECT_DOUBLE_EQ(s->getQuantity(), 4.0);
}

TEST_F(OperationScheduleTest, InitDurSizesAdoptedSwitchPiecesFromTheCalculatorAndTheirSlots) {
  RecordingOperation op;
  calc->setupRule = minutes(20);
  calc->cleanupRule = minutes(25);
  auto s = schedule(op, "M1");
  // Both pieces start with five hours, a value no rule gives, so anything shorter after initDur
  // must have been set by it.
  auto* setup = new aps::SetupSchedule(hours(5));
  auto* cleanup = new aps::CleanupSchedule(hours(5));
  s->setupSchedule(setup);
  s->cleanupSchedule(cleanup);
  // Two slots of 10 and 5 minutes. The static duration becomes the rule's 20 minutes, but the
  // duration is the sum of the slots, 15 minutes, as soon as a piece has any.
  setup->setTimeBlock(Block({scheduleSlot(at(8), at(8, 10)), scheduleSlot(at(9), at(9, 5))}));
  s->initDur();
  EXPECT_EQ(setup->getStaticDur(), minutes(20));
  EXPECT_EQ(setup->getDur(), minutes(15));
  EXPECT_EQ(cleanup->getStaticDur(), minutes(25));
  EXPECT_EQ(cleanup->getDur(), minutes(25)) << "no slots: the static duration is the duration";

  // Without a combination there is no main candidate to ask the rules with, so initDur leaves the
  // piece's static duration at zero even though setupRule says 20 minutes.
  auto bare = aps::TBQ_SharedNew<OperationSchedule>(&op);
  auto* lone = new aps::SetupSchedule(hours(5));
  bare->setupSchedule(lone);
  bare->initDur();
  EXPECT_EQ(lone->getStaticDur(), time_duration(0, 0, 0)) << "no main candidate, nothing sized";
}

// ---- resources -----------------------------------------------------------------------

TEST_F(OperationScheduleTest, PiecesRecordOnlyTheResourcesThatTakeThemAndThePlacementRecordsAll) {
  RecordingOperation op;
  auto s = placed(op, at(8), "M1", {"T1"});
  // Records the resources without putting anything on the plans. Each piece gets those that take
  // its kind: T1 takes processing only and is therefore missing from the setup piece.
  s->selectResources();
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::setupSchedule)->getAssignedResources(),
            std::set<aps::Resource*>{res("M1")});
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::processSchedule)->getAssignedResources(),
            (std::set<aps::Resource*>{res("M1"), res("T1")}));
  EXPECT_EQ(s->getAssignedResources(), (std::set<aps::Resource*>{res("M1"), res("T1")}));
  // The placement also has a set of its own, reached by the qualified call. The unqualified one
  // gathers the sets of the pieces, and after selectResources the two agree.
  EXPECT_EQ(s->Schedule::getAssignedResources(), (std::set<aps::Resource*>{res("M1"), res("T1")}));
  // A resource already recorded can't be recorded a second time; the call throws instead of
  // ignoring the duplicate.
  EXPECT_THROW(s->assign2Resource(res("T1")), std::runtime_error);

  s->unselectResources();
  EXPECT_TRUE(s->getAssignedResources().empty());
  EXPECT_TRUE(s->Schedule::getAssignedResources().empty());

  // The own set alone is not what getAssignedResources answers.
  auto r9 = resource("R9", {});
  // Goes into the placement's own set and no piece's, so the answer gathered from the pieces stays
  // empty.
  s->assign2Resource(r9.get());
  EXPECT_TRUE(s->getAssignedResources().empty());
  testsupport::LogCapture log;
  // M1 was already taken out by unselectResources. Removing a resource that isn't recorded leaves
  // a line in the log and doesn't throw.
  s->removeResource(res("M1"));
  EXPECT_TRUE(log.contains("remove resource:M1"));
}

TEST_F(OperationScheduleTest, SubTasksAreSupportedByTheMainOrANonDummyTool) {
  resource("D1", {ScheduleTypeEnum::cleanupSchedule}, true);
  resource("T2", {ScheduleTypeEnum::bufferSchedule});
  RecordingOperation op;
  // The main takes processing, T2 adds the buffer kind and D1 would add cleanup. As D1 is a dummy
  // it doesn't count, so a calculator asking for cleanup here is told no and makes no such piece.
  auto s = schedule(op, "T1", {"D1", "T2"});
  EXPECT_TRUE(s->supportSubTask(ScheduleTypeEnum::processSchedule));
  EXPECT_TRUE(s->supportSubTask(ScheduleTypeEnum::bufferSchedule));
  EXPECT_FALSE(s->supportSubTask(ScheduleTypeEnum::cleanupSchedule)) << "only a dummy takes it";
  EXPECT_FALSE(s->supportSubTask(ScheduleTypeEnum::setupSchedule));
}

// A fixed placement: pieces attached to resources, then the combination is
// worked out from them.
class CandidateResolutionTest : public OperationScheduleTest {
 protected:
  // Starts from the other end than schedule does: there is no combination, only a process piece
  // attached to the given resources. processCandidateResource then has to find the main and the
  // tools by matching those resources with the operation's candidates.
  boost::shared_ptr<OperationSchedule> fixed(const std::vector<std::string>& on) {
    auto s = aps::TBQ_SharedNew<OperationSchedule>(&op);
    auto* process = new aps::ProcessSchedule(hours(1));
    s->processSchedule(process);
    for (const std::string& id : on) process->assign2Resource(res(id));
    return s;
  }
  // Keeps the order in which the tools are stored, so comparing the result checks the order too.
  std::vector<std::string> toolIds(const OperationSchedule& s) {
    std::vector<std::string> ids;
    for (const Candidate& c : s.toolResources()) ids.push_back(c->resource()->resourceId);
    return ids;
  }
  RecordingOperation op{"OPX"};
};

TEST_F(CandidateResolutionTest, TheMainCandidateAndTheBuffersComeFromTheMatchingCandidates) {
  resources.at("M1")->bufferTimeBefore = minutes(3);
  resource("T2", {ScheduleTypeEnum::processSchedule});
  const Candidate main = candidate("M1", true);
  const Candidate t1 = candidate("T1", false);
  const Candidate t2 = candidate("T2", false);
  // The list is deliberately out of order, and the piece holds its resources in a set ordered by
  // address. Neither gives t1 before t2 reliably, so the result must have been sorted by id.
  op.candidates = {t2, main, t1};
  auto s = fixed({"M1", "T1", "T2"});
  s->processCandidateResource();
  EXPECT_EQ(s->mainResource(), main);
  EXPECT_EQ(s->toolResources(), (std::vector<Candidate>{t1, t2})) << "by resource id";
  // The placement was made without a main resource, so its buffers can only have been filled in
  // while the candidates were resolved.
  EXPECT_EQ(s->getBufferBefore(), minutes(3));
}

TEST_F(CandidateResolutionTest, AResourceWithoutCandidateBecomesTheMainWhenNoneMatches) {
  resource("T2", {ScheduleTypeEnum::processSchedule});
  resource("X1", {ScheduleTypeEnum::processSchedule});
  const Candidate t1 = candidate("T1", false);
  const Candidate t2 = candidate("T2", false);
  op.candidates = {t1, t2};
  // X1 has no candidate on the operation, and neither of the two others is a main. The placement
  // therefore gets a main candidate made for X1, logs that the main was missing, and keeps T1 and
  // T2 as tools.
  auto s = fixed({"T1", "T2", "X1"});
  testsupport::LogCapture log;
  s->processCandidateResource();
  EXPECT_TRUE(log.contains("MainResource is Missing for operation:OPX"));
  ASSERT_TRUE(s->mainResource());
  EXPECT_EQ(s->mainResource()->resource().get(), res("X1"));
  EXPECT_TRUE(s->mainResource()->isMainResource());
  EXPECT_EQ(toolIds(*s), (std::vector<std::string>{"T1", "T2"}));
}

TEST_F(CandidateResolutionTest, AMainWithAMatchCodeTakesTheFirstToolOfTheSameCodePerResource) {
  resource("T2", {ScheduleTypeEnum::processSchedule});
  const Candidate main = candidate("M1", true, "A");
  const Candidate b = candidate("T1", false, "B");
  const Candidate a = candidate("T1", false, "A");
  const Candidate a2 = candidate("T1", false, "A");
  const Candidate none = candidate("T2", false);
  // T1 has three candidates: b carries the wrong code, a is the first with the main's code, and a2
  // comes too late. T2's candidate has no code and doesn't match A, so T2 gets no tool at all even
  // though the piece stands on it.
  op.candidates = {main, b, a, a2, none};
  auto s = fixed({"M1", "T1", "T2"});
  s->processCandidateResource();
  EXPECT_EQ(s->toolResources(), std::vector<Candidate>{a});

  // Without a code, every tool without a code goes along.
  const Candidate plain = candidate("M1", true);
  op.candidates = {plain, b, none};
  // Uses a fresh placement, so nothing resolved for the first main can carry over into the second
  // result.
  auto t = fixed({"M1", "T1", "T2"});
  t->processCandidateResource();
  EXPECT_EQ(t->toolResources(), std::vector<Candidate>{none});
}

TEST_F(CandidateResolutionTest, NoMainAtAllLeavesAnEmptyMainAndNoTools) {
  op.candidates = {candidate("T1", false)};
  auto s = fixed({"T1"});
  testsupport::LogCapture log;
  // T1 has a candidate, so it can't step in as a main the way a resource without one does. With no
  // main found, T1 is not kept as a tool either, and later questions to the main candidate must
  // expect a null pointer.
  s->processCandidateResource();
  EXPECT_FALSE(s->mainResource());
  EXPECT_TRUE(s->toolResources().empty());
}

// ---- copy and output --------------------------------------------------------------------

TEST_F(OperationScheduleTest, AClonedCommittedScheduleHasNewUnassignedPiecesAndLeavesTheOriginal) {
  RecordingOperation op;
  auto s = placed(op, at(8), "M1", {"T1"});
  s->setPlaceholder(true);
  // Commits first, so that the copy is taken from pieces that hold resources and stand on plans.
  // The checks below then show that none of this is passed on.
  s->setAssigned();
  const std::vector<aps::WorkSchedule*> pieces = s->getWorkSchedules();
  const std::set<aps::Resource*> placedOn = s->getAssignedResources();

  auto copy = s->clonePtr();
  EXPECT_NE(copy, s);
  // Both schedules point to one and the same combination object; a change made through one of them
  // is seen by the other.
  EXPECT_EQ(copy->getCandidateResources(), s->getCandidateResources());
  EXPECT_TRUE(copy->isPlaceholder());
  ASSERT_EQ(copy->getWorkSchedules().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    aps::WorkSchedule* twin = copy->getWorkSchedules()[i];
    EXPECT_NE(twin, pieces[i]);
    EXPECT_EQ(twin->type(), pieces[i]->type());
    EXPECT_EQ(twin->getOperationSchedule(), copy);
    EXPECT_TRUE(twin->getAssignedResources().empty());
    // The twins keep their times though they hold no resources, so a copy can be committed where
    // the original stood once that has been taken down.
    EXPECT_EQ(twin->beginTime(), pieces[i]->beginTime());
  }
  EXPECT_TRUE(copy->getAssignedResources().empty());
  EXPECT_TRUE(copy->Schedule::getAssignedResources().empty());
  // The copy treats the original's pieces as those its twins replaced, much as setSchedule keeps a
  // piece it displaces. The replaced fields of a fresh copy are thus not empty.
  EXPECT_EQ(copy->getReplacedSetup().get(), pieces[0]);
  EXPECT_EQ(copy->getReplacedCleanup().get(), pieces[2]);
  EXPECT_EQ(s->getWorkSchedules(), pieces);
  EXPECT_EQ(s->getAssignedResources(), placedOn);
  for (aps::WorkSchedule* piece : pieces) EXPECT_EQ(piece->getOperationSchedule(), s);
  s->setUnAssigned(true);
}

TEST_F(OperationScheduleTest, TheRecordOfAnOriginalOperationHasItsIdAndIndexZero) {
  RecordingOperation op("OP7");
  op.index = 4;
  auto s = placed(op, at(8));
  s->getSchedule(ScheduleTypeEnum::cleanupSchedule)->setTimeBlock(Block());  // not valid: left out
  const Json::Value record = s->dump();
  EXPECT_EQ(record["operationId"].asString(), "OP7");
  // The operation's index of 4 is not written for an original operation; the record has a fixed 0
  // in its place.
  EXPECT_EQ(record["index"].asInt(), 0);
  EXPECT_FALSE(record.isMember("parentId"));
  EXPECT_FALSE(record.isMember("quantity"));
  // These dates are not the placement's own bounds, which fall back to 1991 and 9999 when no piece
  // has any.
  EXPECT_EQ(record["earliestBeginTime"].asString(), "2021-03-04 00:00:00");
  EXPECT_EQ(record["latestEndTime"].asString(), "2021-03-06 00:00:00");
  ASSERT_TRUE(record["schedules"].isArray());
  // Three pieces were made, but the cleanup piece was given an empty block above and is left out.
  ASSERT_EQ(record["schedules"].size(), 2u);
  EXPECT_EQ(record["schedules"][0], s->getSchedule(ScheduleTypeEnum::setupSchedule)->dump());
  EXPECT_EQ(record["schedules"][1], s->getSchedule(ScheduleTypeEnum::processSchedule)->dump());
}

TEST_F(OperationScheduleTest, TheRecordOfASubOperationNamesItsParent) {
  auto parent = RecordingOperation::make("P1");
  RecordingOperation op("OP7-1");
  op.kind = aps::Operation::SUB_OPERATION;
  op.parent = parent;
  op.original = false;
  op.quantity = 1.5;
  op.index = 2;
  auto s = schedule(op, "M1");
  // A piece without slots is not written, so this placement has a process piece and still gives an
  // empty list. The field itself is always there in both record tests, as an array and not as
  // null.
  auto* process = new aps::ProcessSchedule(hours(0));
  s->processSchedule(process);
  const Json::Value record = s->dump();
  EXPECT_EQ(record["parentId"].asString(), "P1");
  EXPECT_TRUE(record["quantity"].isDouble());
  EXPECT_DOUBLE_EQ(record["quantity"].asDouble(), 1.5);
  EXPECT_EQ(record["index"].asInt(), 2);
  EXPECT_FALSE(record.isMember("operationId"));
  EXPECT_EQ(record["schedules"], Json::Value(Json::arrayValue));
  // The id depends on the original flag alone: the operation is still a sub-operation here, yet
  // now its id is written.
  op.original = true;
  EXPECT_EQ(s->dump()["operationId"].asString(), "OP7-1");
}

TEST_F(OperationScheduleTest, TheTextDumpIndentsTheTimesAndThePieces) {
  RecordingOperation op;
  auto s = placed(op, at(8));
  std::ostringstream pieces;
  for (aps::WorkSchedule* piece : s->getWorkSchedules())
    piece->dumpAsRaw(pieces, libkestrel::StringIndent("    ", ' '));
  // The text opens and closes with a line break. The two times are indented by two spaces and the
  // pieces by four, in the order of getWorkSchedules.
  EXPECT_EQ(s->dumpAsRaw(), "\n  beginTime:2021-03-04 08:00:00\n  endTime:2021-03-04 11:00:00\n" + pieces.str() + "\n");
}

// ---- commit and rollback ----------------------------------------------------

TEST_F(OperationScheduleTest, CommittingWithoutMinimumDurationLeavesQuantityAndDurations) {
  RecordingOperation op;
  op.quantity = 1.5;
  auto s = placed(op, at(8), "M1", {"T1"});
  s->setAssigned();
  // The fake notes each quantity it is given, so an empty list means the commit never set one, not
  // merely that the value came out the same.
  EXPECT_TRUE(op.quantities.empty());
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::processSchedule)->getDur(), hours(2));
  EXPECT_EQ(op.assignCalls, std::vector<OperationSchedule*>{s.get()});
  // Only the process piece counts towards the operation's occupied time. Setup from 8:00 to 8:30
  // and cleanup from 10:30 to 11:00 are on the plan but not in this interval.
  EXPECT_EQ(op.increased, (std::vector<RecordingOperation::Interval>{{at(8, 30), at(10, 30)}}));
  EXPECT_EQ(plan("M1").getAllSchedules().size(), 3u);
  // T1 takes processing only, so of the three pieces on M1 just one appears on its plan.
  EXPECT_EQ(plan("T1").getAllSchedules(),
            std::vector<aps::Schedule*>{s->getSchedule(ScheduleTypeEnum::processSchedule)});
}

TEST_F(OperationScheduleTest, CommittingWithSplitByShiftRoundsTheQuantityAndResizesTheProcessPiece) {
  RecordingOperation op;
  op.quantity = 1.5;
  op.minDur = boost::make_shared<utility::MinDurInfo>();
  op.minDur->splitByShift = true;
  // Set before placed runs init. The piece covers its whole hour, so the share is the full 1.5
  // units; that rounds to 2, and at one hour a unit the process piece is resized to two hours.
  calc->process = hours(1);
  auto s = placed(op, at(8));  // process 8:30-9:30
  s->setAssigned();
  EXPECT_EQ(op.quantities, std::vector<double>{2.0});
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::processSchedule)->getDur(), hours(2));
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::processSchedule)->getStaticDur(), hours(2));
}

// An operation with a minimum piece length carries the share of its
// duration that its process piece covers. A placement taken down and
// committed again as it stood (an undo putting a piece back) carries what
// its first commit gave it; one moved in between, or whose operation was
// given another quantity, is sized again.
TEST_F(OperationScheduleTest, CommittingAgainAsItStoodKeepsWhatTheFirstCommitSized) {
  struct Case {
    const char* name;
    bool mainFixed;         // the main takes a fixed 2 h, else 1 h a unit
    time_duration process;  // the process piece's duration before the commit
    double quantity;
    int coveredMinutes;          // the process piece's block from 8:00
    double first;                // the quantity after the first commit
    int movedMinutes;            // 0, or the block the piece is moved to
    double reset;                // 0, or the quantity the operation is given
    double again;                // the quantity after committing again
    time_duration processAgain;  // the process piece's duration then
  };
  // First case: 60 of 120 minutes of 2 units gives 1.0, and committing again must not halve it to
  // 0.5. Moved to 30 minutes, a quarter of that 1.0 is left, 0.25. Given back its 2 units, it is
  // sized to 1.0 again. In the second case, 180 of 180 minutes keeps 2 units but shortens the
  // piece to two hours, so measuring again would compare 180 minutes with 120.
  const Case cases[] = {
      {"fixed duration, half covered, put back", true, hours(2), 2.0, 60, 1.0, 0, 0.0, 1.0, hours(2)},
      {"combination longer than the main, put back", false, hours(3), 2.0, 180, 2.0, 0, 0.0, 2.0, hours(2)},
      {"fixed duration, moved to a quarter", true, hours(2), 2.0, 60, 1.0, 30, 0.0, 0.25, hours(2)},
      {"fixed duration, given its quantity back", true, hours(2), 2.0, 60, 1.0, 0, 2.0, 1.0, hours(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOperation op;
    op.quantity = c.quantity;
    op.minDur = boost::make_shared<utility::MinDurInfo>();
    // Must be set before processOnly, as the piece takes its duration from the calculator during
    // init.
    calc->process = c.process;
    auto s = processOnly(op, at(8), at(8) + minutes(c.coveredMinutes));
    if (c.mainFixed) {
      // Changes the main's record from a time per unit to a fixed two hours. The candidate is made
      // anew for each case, so the change doesn't reach the next one.
      aps::CandidateResourceImpl& record = *s->mainResource()->getImpl();
      record.processDuration.taskDurationEffective.reset();
      record.processDuration.fixedDur = boost::make_shared<time_duration>(hours(2));
    }
    aps::WorkSchedule* process = s->getSchedule(ScheduleTypeEnum::processSchedule);
    s->setAssigned();
    EXPECT_DOUBLE_EQ(op.quantity, c.first);

    // Takes the placement off the plan but leaves it with its operation, the state in which it can
    // be committed again.
    s->setUnAssigned(false);
    if (c.movedMinutes > 0) place(process, at(8), at(8) + minutes(c.movedMinutes));
    if (c.reset > 0) op.quantity = c.reset;
    s->setAssigned();
    EXPECT_DOUBLE_EQ(op.quantity, c.again);
    EXPECT_EQ(process->getDur(), c.processAgain);
    EXPECT_EQ(plan("M1").getAllSchedules(), std::vector<aps::Schedule*>{process});
    // Taken down before it goes: a piece left listed would stand on M1 in
    // the next case's way, and its memory may be the next case's piece.
    s->setUnAssigned(true);
    EXPECT_TRUE(plan("M1").getAllSchedules().empty());
  }
}

// A resource with a sum limit counts the units each piece holds, a started
// unit as a whole one. A committed piece of an operation with a minimum
// piece length holds what its operation carries, even where its duration
// (a fixed one) is longer than its time.
TEST_F(OperationScheduleTest, ASumLimitCountsTheUnitsAPieceHolds) {
  resources.at("M1")->overlapType = aps::Resource::SUM_LIMIT;
  struct Case {
    const char* name;
    double quantity;
    int unitBatchSize;
    bool fixedWithMinimum;  // a fixed 90 min and a minimum piece length
    // Compared with both the operation's quantity and the process piece's, as the two must agree
    // after the commit.
    double held;            // the operation's units after the commit
    std::size_t units;      // what M1 counts
  };
  // The count is quantity times batch size, rounded up. 0.1 * 3 is slightly more than 0.3 in
  // floating point, so times 10 it lands just above 3 and a bare rounding up would count 4. In the
  // last case 20 of 90 minutes of 2 units is about 0.44, which takes one whole unit; going by the
  // 90-minute duration would count 2.
  const Case cases[] = {
      {"whole units", 3.0, 1, false, 3.0, 3},
      {"a started unit takes a whole one", 1.56, 1, false, 1.56, 2},
      {"a product's rounding takes none more", 0.1 * 3, 10, false, 0.1 * 3, 3},
      {"nothing takes nothing", 0.0, 1, false, 0.0, 0},
      {"a fixed duration's piece over 20 of 90 minutes", 2.0, 1, true, 2.0 * 20 / 90, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOperation op;
    op.quantity = c.quantity;
    op.unitBatchSize = c.unitBatchSize;
    if (c.fixedWithMinimum) op.minDur = boost::make_shared<utility::MinDurInfo>();
    calc->process = minutes(90);
    auto s = processOnly(op, at(8), at(8) + minutes(c.fixedWithMinimum ? 20 : 90));
    if (c.fixedWithMinimum) {
      aps::CandidateResourceImpl& record = *s->mainResource()->getImpl();
      record.processDuration.taskDurationEffective.reset();
      record.processDuration.fixedDur = boost::make_shared<time_duration>(minutes(90));
    }
    s->setAssigned();
    const aps::WorkSchedule& process = *s->getSchedule(ScheduleTypeEnum::processSchedule);
    EXPECT_DOUBLE_EQ(op.quantity, c.held);
    EXPECT_DOUBLE_EQ(process.getQuantity(), c.held);
    EXPECT_EQ(res("M1")->getCount(process), c.units);
    // Frees M1 again, so that the next case commits to an empty plan and is counted alone.
    s->setUnAssigned(true);
  }
}

TEST_F(OperationScheduleTest, TakingBackKeepsOrClearsTheOperationsPointer) {
  RecordingOperation op;
  auto s = placed(op, at(8), "M1", {"T1"});
  s->setAssigned();
  // With false the placement leaves the plans and gives back its occupied time, while the
  // operation goes on pointing to it. With true, further down, that pointer is cleared as well.
  s->setUnAssigned(false);
  EXPECT_EQ(op.schedule, s);
  // The interval given back is the one the commit added, 8:30 to 10:30; if they differed, the
  // operation's occupied time would drift with every commit and take-back.
  EXPECT_EQ(op.decreased, (std::vector<RecordingOperation::Interval>{{at(8, 30), at(10, 30)}}));
  EXPECT_EQ(op.originalSchedule, s);
  EXPECT_TRUE(plan("M1").getAllSchedules().empty());
  EXPECT_TRUE(plan("T1").getAllSchedules().empty());

  s->setAssigned();
  s->setUnAssigned(true);
  EXPECT_FALSE(op.schedule);
  EXPECT_TRUE(plan("M1").getAllSchedules().empty());
}

TEST_F(OperationScheduleTest, ASwapOnPlansThatTakeNothingOfTheKindStillGivesTheOwnerThePiece) {
  RecordingOperation op;
  auto s = placed(op, at(8), "T1");  // T1 takes processing only: no switch pieces
  s->setAssigned();
  auto setup = aps::TBQ_SharedNew<aps::SetupSchedule>(minutes(10));
  place(setup.get(), at(7, 50), at(8));
  // replaceSchedule is static and gets nothing but the piece, so it learns from this link which
  // placement to change. The link has to be set before the call.
  setup->setOperationSchedule(s);
  const std::string free = plan("T1").getFreeTime().dumpAsString();
  // T1 takes no setup pieces, so there is no plan to swap on. This counts as success: the owner
  // gets the piece while the free time and the single process piece on T1 stay as they were.
  EXPECT_TRUE(OperationSchedule::replaceSchedule(setup));
  EXPECT_EQ(s->getSchedule(ScheduleTypeEnum::setupSchedule), setup.get());
  EXPECT_EQ(plan("T1").getFreeTime().dumpAsString(), free);
  EXPECT_EQ(plan("T1").getAllSchedules().size(), 1u);
}

TEST_F(OperationScheduleTest, RecoverySwitchOnlyRestoresSetupAndCleanupPieces) {
  RecordingOperation op;
  auto s = placed(op, at(8));
  s->setAssigned();
  const std::vector<aps::WorkSchedule*> pieces = s->getWorkSchedules();
  const std::vector<aps::Schedule*> timeline = plan("M1").getAllSchedules();
  // Process pieces are never swapped, so this kind is ignored. The two calls after it find no
  // replaced piece to put back, and must not take the current one away for lack of it.
  s->recoverySwitch(ScheduleTypeEnum::processSchedule);
  s->recoverySwitch(ScheduleTypeEnum::setupSchedule);
  s->recoverySwitch(ScheduleTypeEnum::cleanupSchedule);
  EXPECT_EQ(s->getWorkSchedules(), pieces);
  EXPECT_EQ(plan("M1").getAllSchedules(), timeline);
}

// Neighbours on one resource: A before, B after the gap where S goes. Placing
// S gives A a longer cleanup and B an earlier setup; taking S back must give
// every plan back exactly as it was.
class SwitchRollbackTest : public OperationScheduleTest {
 protected:
  void SetUp() override {
    // Has to run first: it installs the calculator and registers M1, and both are needed by the
    // placements made below.
    OperationScheduleTest::SetUp();
    calc->setup = minutes(30);
    calc->cleanup = minutes(30);
    calc->process = hours(1);
    a = placed(opA, at(8));   // setup 8-8:30, process 8:30-9:30, cleanup 9:30-10
    b = placed(opB, at(13));  // setup 13-13:30, process 13:30-14:30, cleanup 14:30-15
    a->setAssigned();
    b->setAssigned();
    // S fits in the gap from 10:00 to 13:00 that A and B leave on M1. It is not committed here, so
    // each test starts from the state before the swap.
    s = processOnly(opS, at(11), at(12));
    // The engine's new switch pieces of the neighbours.
    newCleanup = aps::TBQ_SharedNew<aps::CleanupSchedule>(hours(1));
    place(newCleanup.get(), at(9, 30), at(10, 30));
    // Names A as the owner while A still holds its old cleanup piece. The link alone changes
    // nothing in A; the exchange takes place when S is committed.
    newCleanup->setOperationSchedule(a);
    newSetup = aps::TBQ_SharedNew<aps::SetupSchedule>(minutes(90));
    place(newSetup.get(), at(12), at(13, 30));
    newSetup->setOperationSchedule(b);
    // S carries the pieces meant for its neighbours, which ties their exchange to S: committing S
    // swaps them in and taking S back swaps them out.
    s->setCarriedCleanup(newCleanup);
    s->setCarriedSetup(newSetup);
  }

  // Holds everything a rollback has to bring back. Pieces are compared by address, so an equal
  // copy in place of the old piece would count as a difference.
  struct Snapshot {
    std::vector<aps::Schedule*> timeline;
    std::string free;
    std::vector<aps::WorkSchedule*> piecesA, piecesB;
    std::vector<std::set<aps::Resource*>> resourcesA, resourcesB;
    bool operator==(const Snapshot& o) const {
      return timeline == o.timeline && free == o.free && piecesA == o.piecesA && piecesB == o.piecesB &&
             resourcesA == o.resourcesA && resourcesB == o.resourcesB;
    }
  };
  static std::vector<std::set<aps::Resource*>> resourcesOf(const OperationSchedule& x) {
    std::vector<std::set<aps::Resource*>> out;
    for (aps::WorkSchedule* piece : x.getWorkSchedules()) out.push_back(piece->getAssignedResources());
    return out;
  }
  // Reads both neighbours through a and b, so it can't be called once either of them has been
  // reset.
  Snapshot snapshot(const std::string& id = "M1") {
    return Snapshot{plan(id).getAllSchedules(),
                    plan(id).getFreeTime().dumpAsString(),
                    a->getWorkSchedules(),
                    b->getWorkSchedules(),
                    resourcesOf(*a),
                    resourcesOf(*b)};
  }

  RecordingOperation opA{"A"}, opB{"B"}, opS{"S"};
  boost::shared_ptr<OperationSchedule> a, b, s;
  boost::shared_ptr<aps::Schedule> newCleanup, newSetup;
};

TEST_F(SwitchRollbackTest, CommitSwapsTheNeighboursSwitchPiecesIn) {
  aps::WorkSchedule* oldCleanup = a->getSchedule(ScheduleTypeEnum::cleanupSchedule);
  aps::WorkSchedule* oldSetup = b->getSchedule(ScheduleTypeEnum::setupSchedule);
  s->setAssigned();
  EXPECT_EQ(a->getSchedule(ScheduleTypeEnum::cleanupSchedule), newCleanup.get());
  EXPECT_EQ(b->getSchedule(ScheduleTypeEnum::setupSchedule), newSetup.get());
  EXPECT_EQ(a->getReplacedCleanup().get(), oldCleanup);
  EXPECT_EQ(b->getReplacedSetup().get(), oldSetup);
  // The new piece keeps the operation of the neighbour that owns it, not that of S, which merely
  // carries it.
  EXPECT_EQ(newCleanup->getOperation(), &opA);
  EXPECT_EQ(newSetup->getAssignedResources(), std::set<aps::Resource*>{res("M1")});
  EXPECT_TRUE(oldSetup->getAssignedResources().empty());
  const std::vector<aps::Schedule*> expected{a->getSchedule(ScheduleTypeEnum::setupSchedule),
                                             a->getSchedule(ScheduleTypeEnum::processSchedule),
                                             newCleanup.get(),
                                             s->getSchedule(ScheduleTypeEnum::processSchedule),
                                             newSetup.get(),
                                             b->getSchedule(ScheduleTypeEnum::processSchedule),
                                             b->getSchedule(ScheduleTypeEnum::cleanupSchedule)};
  EXPECT_EQ(plan("M1").getAllSchedules(), expected);
  // A now ends at 10:30, S takes 11:00 to 12:00, and B runs without a gap from 12:00 to 15:00. Of
  // the time before the commit, 10:00 to 13:00 and 15:00 to 17:00, this leaves half an hour and
  // the last two hours.
  EXPECT_EQ(plan("M1").getFreeTime().dumpAsString(),
            Block({scheduleSlot(at(10, 30), at(11)), scheduleSlot(at(15), at(17))}).dumpAsString());
}

TEST_F(SwitchRollbackTest, CommitThenRollbackLeavesThePlanExactlyAsBefore) {
  const Snapshot before = snapshot();
  s->setAssigned();
  // Makes sure the commit did change something; without this check, a commit that does nothing
  // would pass the comparison below.
  EXPECT_FALSE(snapshot() == before);
  s->setUnAssigned(true);
  const Snapshot after = snapshot();
  EXPECT_EQ(after.timeline, before.timeline);
  EXPECT_EQ(after.free, before.free);
  EXPECT_EQ(after.piecesA, before.piecesA);
  EXPECT_EQ(after.piecesB, before.piecesB);
  EXPECT_EQ(after.resourcesA, before.resourcesA);
  EXPECT_EQ(after.resourcesB, before.resourcesB);
  EXPECT_FALSE(a->getReplacedCleanup()) << "the restore forgets the piece it displaced";
  EXPECT_FALSE(b->getReplacedSetup());
  // The carried pieces stay with S while the neighbours' replaced ones are cleared. This is what
  // allows the same placement to be committed a second time below.
  EXPECT_EQ(s->getCarriedCleanup(), newCleanup) << "carried members outlive the rollback";
  EXPECT_EQ(s->getCarriedSetup(), newSetup);
  EXPECT_TRUE(newCleanup->getAssignedResources().empty());
  EXPECT_FALSE(opS.schedule);

  // And again: the same placement commits and rolls back the same way.
  s->setAssigned();
  // Keeping the operation's pointer must make no difference to the neighbours: their pieces come
  // back in the same way as with true.
  s->setUnAssigned(false);
  EXPECT_TRUE(snapshot() == before);
}

TEST_F(OperationScheduleTest, RollbackWithTwoResourcesTakingTheSwitchKindRestoresBoth) {
  // A tool that takes cleanup pieces too.
  resource("T2", {ScheduleTypeEnum::processSchedule, ScheduleTypeEnum::cleanupSchedule});
  RecordingOperation opC{"C"}, opD{"D"};
  auto c = placed(opC, at(8), "M1", {"T2"});  // 8-8:30, 8:30-10:30, cleanup 10:30-11 on M1 and T2
  c->setAssigned();
  auto d = processOnly(opD, at(12), at(13), "M1", {"T2"});
  auto longer = aps::TBQ_SharedNew<aps::CleanupSchedule>(hours(1));
  // Ends at 11:30, before D starts at 12:00, so there is room for it on both plans and the swap
  // succeeds on each.
  place(longer.get(), at(10, 30), at(11, 30));
  longer->setOperationSchedule(c);
  d->setCarriedCleanup(longer);

  const std::string freeM = plan("M1").getFreeTime().dumpAsString();
  const std::string freeT = plan("T2").getFreeTime().dumpAsString();
  const std::vector<aps::Schedule*> lineM = plan("M1").getAllSchedules();
  const std::vector<aps::Schedule*> lineT = plan("T2").getAllSchedules();
  aps::WorkSchedule* old = c->getSchedule(ScheduleTypeEnum::cleanupSchedule);

  d->setAssigned();
  EXPECT_EQ(c->getSchedule(ScheduleTypeEnum::cleanupSchedule), longer.get());
  // The setup piece of C stands on M1 alone, but cleanup is taken by M1 and T2. Each plan that
  // holds the old piece has to get the new one, or the two would disagree about when C ends.
  EXPECT_EQ(longer->getAssignedResources(), (std::set<aps::Resource*>{res("M1"), res("T2")}));
  d->setUnAssigned(true);
  EXPECT_EQ(c->getSchedule(ScheduleTypeEnum::cleanupSchedule), old);
  EXPECT_EQ(old->getAssignedResources(), (std::set<aps::Resource*>{res("M1"), res("T2")}));
  EXPECT_EQ(plan("M1").getFreeTime().dumpAsString(), freeM);
  EXPECT_EQ(plan("T2").getFreeTime().dumpAsString(), freeT);
  EXPECT_EQ(plan("M1").getAllSchedules(), lineM);
  EXPECT_EQ(plan("T2").getAllSchedules(), lineT);
}

// The mended fault: a swap that fails on one plan undoes the swaps it made on
// the others, so plans and owner never disagree.
TEST_F(OperationScheduleTest, ASwapThatFailsOnOnePlanUndoesTheOthersAndLeavesTheOwnerAlone) {
  resource("T2", {ScheduleTypeEnum::processSchedule, ScheduleTypeEnum::cleanupSchedule});
  RecordingOperation op;
  auto c = placed(op, at(8), "M1", {"T2"});
  c->setAssigned();
  aps::WorkSchedule* current = c->getSchedule(ScheduleTypeEnum::cleanupSchedule);
  // T2's plan loses the current cleanup piece behind the owner's back.
  ASSERT_TRUE(plan("T2").removeSchedule(current, true));
  const std::string freeM = plan("M1").getFreeTime().dumpAsString();
  const std::string freeT = plan("T2").getFreeTime().dumpAsString();
  const std::vector<aps::Schedule*> lineM = plan("M1").getAllSchedules();
  const std::vector<aps::Schedule*> lineT = plan("T2").getAllSchedules();

  auto other = aps::TBQ_SharedNew<aps::CleanupSchedule>(hours(1));
  // From 11:00 to 12:00 both plans are free, so it's not a lack of room that makes the swap fail
  // but the missing current piece on T2.
  place(other.get(), at(11), at(12));
  other->setOperationSchedule(c);
  EXPECT_FALSE(OperationSchedule::replaceSchedule(other));
  EXPECT_EQ(c->getSchedule(ScheduleTypeEnum::cleanupSchedule), current);
  // The owner is changed only once every plan has taken the new piece, so after a failure there is
  // no replaced piece recorded either.
  EXPECT_FALSE(c->getReplacedCleanup());
  EXPECT_EQ(plan("M1").getAllSchedules(), lineM) << "M1 was swapped first and swapped back";
  EXPECT_EQ(plan("M1").getFreeTime().dumpAsString(), freeM);
  EXPECT_EQ(plan("T2").getAllSchedules(), lineT);
  EXPECT_EQ(plan("T2").getFreeTime().dumpAsString(), freeT);
  EXPECT_EQ(current->getAssignedResources(), std::set<aps::Resource*>{res("M1")});
  EXPECT_TRUE(other->getAssignedResources().empty());
}

TEST_F(OperationScheduleTest, ASwapWhoseNewPieceDoesNotFitChangesNothing) {
  RecordingOperation op;
  RecordingOperation blockerOp("blocker");
  auto c = placed(op, at(8));  // cleanup 10:30-11
  c->setAssigned();
  auto blocker = placed(blockerOp, at(12));  // 12-15
  blocker->setAssigned();
  aps::WorkSchedule* current = c->getSchedule(ScheduleTypeEnum::cleanupSchedule);
  const std::string free = plan("M1").getFreeTime().dumpAsString();
  const std::vector<aps::Schedule*> line = plan("M1").getAllSchedules();

  auto tooLong = aps::TBQ_SharedNew<aps::CleanupSchedule>(hours(2));
  // The first 90 minutes would be free once the old cleanup piece is out, but the last half hour
  // overlaps the blocker's setup piece. A piece goes in whole or not at all.
  place(tooLong.get(), at(10, 30), at(12, 30));  // runs into the blocker
  tooLong->setOperationSchedule(c);
  testsupport::LogCapture log;
  EXPECT_FALSE(OperationSchedule::replaceSchedule(tooLong));
  EXPECT_EQ(c->getSchedule(ScheduleTypeEnum::cleanupSchedule), current);
  EXPECT_EQ(plan("M1").getAllSchedules(), line);
  EXPECT_EQ(plan("M1").getFreeTime().dumpAsString(), free);
  // The old piece is back on the plan with its resource still recorded, so the owner can go on as
  // if no swap had been tried.
  EXPECT_EQ(current->getAssignedResources(), std::set<aps::Resource*>{res("M1")});
}

TEST_F(SwitchRollbackTest, ACarriedPieceWhoseOwnerIsGoneIsForgottenOnRollback) {
  s->setAssigned();
  // B's placement goes away entirely (its operation lets go of it).
  ASSERT_TRUE(plan("M1").removeSchedule(b.get(), true));
  // Each of these drops a shared reference to B's placement: the fake's two pointers, its list of
  // recorded calls and the fixture's own b. If one were left, the placement would stay alive and
  // the check below would fail.
  opB.schedule.reset();
  opB.originalSchedule.reset();
  opB.setScheduleCalls.clear();
  b.reset();
  // A piece doesn't keep its owner alive. The link turns null once the last reference is gone,
  // even though the test still holds the piece.
  EXPECT_FALSE(newSetup->getOperationSchedule());

  // The rollback has to cope with each carried piece separately: B can't be restored any more, but
  // A still must get its old cleanup piece back.
  s->setUnAssigned(true);
  EXPECT_FALSE(s->getCarriedSetup()) << "owner gone: emptied";
  EXPECT_EQ(s->getCarriedCleanup(), newCleanup) << "owner alive: restored, still carried";
  EXPECT_FALSE(a->getReplacedCleanup());
}

}  // namespace
