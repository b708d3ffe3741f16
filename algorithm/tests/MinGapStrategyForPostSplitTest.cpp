// The step that defers placements leaving an idle gap before them: the gap
// test against the earliest free time, parking and release through the
// selection's cache, the limit of six deferrals and the placements it lets
// pass untouched.
#include <gtest/gtest.h>

#include <stdexcept>

#include <boost/make_shared.hpp>

#include "RoutingFake.h"
#include "algorithm/strategies/postProcessors/MinGapStrategyForPostSplit.h"
#include "fakes/PlacedPiece.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/CacheForOperationSelection.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "objweave/EnumHelper.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using boost::posix_time::ptime;
using boost::posix_time::seconds;
using testsupport::at;

// Feeds hand-made placements on one resource, R1, to a MinGapStrategyForPostSplit step and checks
// both the status it answers and what it leaves in its cache. place() makes a placement the
// operation's schedule and passes the operation to process(); a refused operation is then found
// parked under R1, and handOut() releases and pops it so that it can be tried again. The step and
// the context's selection share one cache, wired by init, so the constructor sets the selection
// strategy before calling it.
class MinGapStepTest : public testing::Test {
 protected:
  MinGapStepTest() {
    resource->resourceId = "R1";
    resource->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    calendar(at(6), at(22));
    context.schedulingParameter = boost::make_shared<aps::SchedulingParameter>();
    context.schedulingParameter->beginTime = at(0);
    context.schedulingParameter->sortStrategyForOperation = boost::make_shared<aps::DefaultOperationSelectStrategy>();
    step.init(&context);
  }
  void calendar(ptime begin, ptime end) {
    std::vector<utility::TimeSlotWithEfficiency> slots;
    if (begin < end) {
      slots.emplace_back(begin, end, 1, true, 1.0, boost::shared_ptr<std::string>(),
                         boost::posix_time::time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
    }
    resource->availableTimes = aps::Resource::Block(std::move(slots));
    resource->init(true);
  }
  // `operation` placed with its process piece over [begin, end), not committed.
  kernel::ProcessStatus place(const boost::shared_ptr<testfakes::RoutedOperation>& operation, ptime begin, ptime end,
                              bool nested = false) {
    auto placed = fakes::placePiece<aps::ProcessSchedule>(operation.get(), begin, end, fakes::candidateOn(resource));
    placed.placement->processSchedule(static_cast<aps::ProcessSchedule*>(placed.piece.get()));
    // processSchedule takes a raw pointer, so the fixture holds the piece until the test ends.
    keep.push_back(placed.piece);
    operation->schedule = placed.placement;
    aps::PostProcessForSchedule::Parameter parameter(operation, operation);
    parameter.nestedAssign = nested;
    return step.process(parameter);
  }
  aps::CacheForOperationSelection& cache() { return *step.getCache(); }
  // Releases everything parked under R1 and hands out the first.
  aps::Operation* handOut() {
    // The far-off date lies past every wanted begin used here, so notify releases all that is
    // parked under R1. The pop that follows also makes the cache remember the operation as its
    // last hand-out, which affects how the step judges its next placement.
    cache().notify("R1", ptime(boost::gregorian::date(9999, 1, 1)));
    const auto node = cache().popCurrent();
    return node ? node->operation : nullptr;
  }
  std::size_t parked() { return cache().getPending().count("R1") ? cache().getPending().at("R1").size() : 0; }

  boost::shared_ptr<aps::Resource> resource = boost::make_shared<aps::Resource>(false);
  boost::shared_ptr<testfakes::RoutedOperation> op = boost::make_shared<testfakes::RoutedOperation>("O");
  boost::shared_ptr<testfakes::RoutedOperation> waiting = boost::make_shared<testfakes::RoutedOperation>("W");
  std::vector<boost::shared_ptr<aps::Schedule>> keep;
  aps::ApsContext context;
  algorithm::MinGapStrategyForPostSplit step;
};

TEST_F(MinGapStepTest, TheSelectionHoldsTheStepsCache) {
  EXPECT_EQ(step.getCache(), context.schedulingParameter->sortStrategyForOperation->cache);
}

TEST_F(MinGapStepTest, ABeginAtTheEarliestFreeTimeIsAcceptedAndReleasesWhatWaitedUntilItsEnd) {
  // The wanted time equals the placement's end to the second, so this also pins that a release
  // includes the bound itself.
  cache().cacheOperation("R1", at(8), waiting.get());
  EXPECT_EQ(kernel::Accepted, place(op, at(6), at(8))) << "the calendar opens at 06:00, after the horizon";
  EXPECT_EQ(0u, parked());
  ASSERT_EQ(1u, cache().getCurrent().size()) << "its end, 08:00, reaches the parked wish";
  EXPECT_EQ(waiting.get(), cache().getCurrent().front()->operation);
}

TEST_F(MinGapStepTest, OneSecondLaterIsRefusedAndParkedWithItsWantedBegin) {
  // The gap test has no tolerance: 06:00:01 against an earliest free time of 06:00 is already a
  // gap.
  EXPECT_EQ(kernel::Rejected, place(op, at(6) + seconds(1), at(8)));
  ASSERT_EQ(1u, parked());
  EXPECT_EQ(op.get(), cache().getPending().at("R1").front()->operation);
  EXPECT_EQ(at(6) + seconds(1), cache().getPending().at("R1").front()->time);
}

TEST_F(MinGapStepTest, TheEarliestFreeTimeIsTheLatestOfHorizonCalendarAndPlan) {
  // Horizon 00:00, calendar from 06:00: the horizon decides once it is later.
  context.schedulingParameter->beginTime = at(7);
  // Horizon 07:00 and calendar 06:00 give 07:00, so one second more is refused. Nothing is handed
  // out in this test, so each verdict comes from the gap test and not from an earlier wait.
  EXPECT_EQ(kernel::Rejected, place(op, at(7) + seconds(1), at(9)));
  EXPECT_EQ(kernel::Accepted, place(op, at(7), at(9)));
  // A calendar without slots leaves horizon and plan.
  calendar(at(6), at(6));
  EXPECT_EQ(kernel::Accepted, place(op, at(7), at(9)));
  // A plan that runs until 10:00.
  calendar(at(6), at(22));
  auto other = boost::make_shared<testfakes::RoutedOperation>("P");
  auto before = fakes::placePiece<aps::ProcessSchedule>(other.get(), at(7), at(10), fakes::candidateOn(resource));
  // Unlike the placements from place(), this one is added to the plan, which moves the earliest
  // free time from 07:00 to 10:00.
  ASSERT_TRUE(resource->getCurentSolution()->addSchedule(before.piece.get(), true));
  EXPECT_EQ(kernel::Rejected, place(op, at(11), at(12)));
  EXPECT_EQ(kernel::Accepted, place(op, at(10), at(12)));
  // The solution was given a raw pointer to a piece owned by this test body, so it is taken out
  // before the locals are destroyed.
  resource->getCurentSolution()->removeSchedule(before.piece.get(), true);
}

TEST_F(MinGapStepTest, AnOperationIsDeferredSixTimesAndThenAcceptedAnywhere) {
  ptime begin = at(9);
  for (int refusal = 1; refusal <= 6; ++refusal) {
    ASSERT_EQ(kernel::Rejected, place(op, begin, begin + seconds(3600))) << "deferral " << refusal;
    ASSERT_EQ(op.get(), handOut());
    // The six refused begins run from 09:00 to 09:05, and 09:06 is accepted although R1 is free
    // from 06:00. Without the extra minute the second try would begin no later than its wait and
    // be accepted at once.
    begin += seconds(60);  // later than the time it waited for
  }
  EXPECT_EQ(kernel::Accepted, place(op, begin, begin + seconds(3600)));
  EXPECT_EQ(0u, parked());
  EXPECT_FALSE(cache().getLast()) << "the hand-out is forgotten";
}

TEST_F(MinGapStepTest, AHandedOutOperationBeginningNoLaterThanItsWaitIsAcceptedWithoutReleasingOthers) {
  ASSERT_EQ(kernel::Rejected, place(op, at(9), at(10)));
  ASSERT_EQ(op.get(), handOut());
  // 08:00 lies before the 10:00 end of the next placement, so a release up to that end would have
  // moved this one to current.
  cache().cacheOperation("R1", at(8), waiting.get());
  EXPECT_EQ(kernel::Accepted, place(op, at(9), at(10))) << "a gap still, yet it waited for 09:00";
  EXPECT_EQ(1u, parked()) << "no release without a gap test";
  EXPECT_TRUE(cache().getCurrent().empty());
}

TEST_F(MinGapStepTest, PlacementsInsideAnotherPlacementPassAndKeepTheHandOut) {
  ASSERT_EQ(kernel::Rejected, place(op, at(9), at(10)));
  ASSERT_EQ(op.get(), handOut());
  auto follower = boost::make_shared<testfakes::RoutedOperation>("F");
  // 12:00 is six hours after R1 becomes free, so only the nested flag lets this pass.
  EXPECT_EQ(kernel::Accepted, place(follower, at(12), at(13), true));
  ASSERT_TRUE(cache().getLast());
  EXPECT_EQ(op.get(), cache().getLast()->operation);
}

TEST_F(MinGapStepTest, CopyingAndAContextWithoutSelectionAreClearErrors) {
  const testsupport::Thrown copy = testsupport::thrownBy([&] { step.clone(); });
  EXPECT_NE(std::string::npos, copy.what.find("minGapProcessor")) << copy.what;
  aps::ApsContext bare;
  bare.schedulingParameter = boost::make_shared<aps::SchedulingParameter>();
  // Unlike the fixture's context, this one has no selection strategy to receive the cache, and the
  // error has to name that field.
  const testsupport::Thrown init = testsupport::thrownBy([&] { step.init(&bare); });
  EXPECT_NE(std::string::npos, init.what.find("sortStrategyForOperation")) << init.what;
}

}  // namespace
