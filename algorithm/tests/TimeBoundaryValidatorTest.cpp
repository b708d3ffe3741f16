// The post-process step that refuses a process piece outside the window.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "RoutingFake.h"
#include "algorithm/strategies/postProcessors/TimeBoundaryValidator.h"
#include "fakes/PlacedPiece.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "testsupport/Times.h"

namespace {

using boost::posix_time::seconds;
using testsupport::at;

// A test moves the piece or the window and runs the same validator again, so the state left by one
// step carries into the next.
class TimeBoundaryValidatorTest : public testing::Test {
 protected:
  // The window is 08:00 to 12:00, and the tests below count their odd seconds from these two ends.
  TimeBoundaryValidatorTest() {
    resource->resourceId = "R1";
    resource->resourceCode = "RC1";
    op->earliest = at(8);
    op->latest = at(12);
  }
  // A process piece [begin, end), with a setup piece before it when asked.
  void place(boost::posix_time::ptime begin, boost::posix_time::ptime end, bool withSetup = false) {
    auto placed = fakes::placePiece<aps::ProcessSchedule>(op.get(), begin, end, fakes::candidateOn(resource));
    placed.placement->processSchedule(static_cast<aps::ProcessSchedule*>(placed.piece.get()));
    // The placement is handed a raw pointer, so keep shares the ownership and the piece lives as
    // long as the fixture.
    keep.push_back(placed.piece);
    if (withSetup) {
      // The setup piece covers the two hours that end where the process piece begins.
      auto setup = fakes::placePiece<aps::SetupSchedule>(op.get(), begin - boost::posix_time::hours(2), begin,
                                                         fakes::candidateOn(resource));
      keep.push_back(setup.piece);
      placed.placement->setupSchedule(static_cast<aps::SetupSchedule*>(setup.piece.get()));
    }
    // A second call replaces the operation's placement, which lets one test try several pieces in
    // turn.
    op->schedule = placed.placement;
  }
  kernel::ProcessStatus run(Json::Value* reasons) {
    aps::PostProcessForSchedule::Parameter parameter(op, op);
    // Null here means the caller keeps no reasons; the verdict has to be the same either way.
    parameter.failedReasons = reasons;
    return validator.process(parameter);
  }

  boost::shared_ptr<aps::Resource> resource = boost::make_shared<aps::Resource>(false);
  boost::shared_ptr<testfakes::RoutedOperation> op = boost::make_shared<testfakes::RoutedOperation>("O");
  std::vector<boost::shared_ptr<aps::Schedule>> keep;
  algorithm::TimeBoundaryValidator validator;
};

TEST_F(TimeBoundaryValidatorTest, TheWindowIsInclusive) {
  Json::Value reasons(Json::arrayValue);
  place(at(8), at(12));
  EXPECT_EQ(kernel::Accepted, run(&reasons));
  // The start lies inside the window, so only the end at 12:00:01 can cause the refusal.
  place(at(9), at(12) + seconds(1));
  EXPECT_EQ(kernel::Rejected, run(nullptr)) << "one second late";
  // The piece still ends at 12:00:01; only the limit has moved.
  op->latest = boost::posix_time::pos_infin;
  EXPECT_EQ(kernel::Accepted, run(nullptr)) << "an unbounded end never refuses";
  // Only the first run was given this array, so the check shows that an accepted piece writes
  // nothing.
  EXPECT_EQ(0u, reasons.size());
}

TEST_F(TimeBoundaryValidatorTest, AnEarlyPieceIsRefusedWithAReasonWhenReasonsAreKept) {
  // The piece starts at 07:59:59 and ends inside the window, so the start alone decides.
  place(at(8) - seconds(1), at(10));
  EXPECT_EQ(kernel::Rejected, run(nullptr));
  Json::Value reasons(Json::arrayValue);
  EXPECT_EQ(kernel::Rejected, run(&reasons));
  ASSERT_EQ(1u, reasons.size());
  EXPECT_EQ("TIME_BOUNDARY_ERROR", reasons[0]["type"].asString());
  EXPECT_TRUE(reasons[0].isMember("scheduleInfo"));
}

TEST_F(TimeBoundaryValidatorTest, OnlyTheProcessPieceIsJudged) {
  Json::Value reasons(Json::arrayValue);
  place(at(8), at(10), true);
  EXPECT_EQ(kernel::Accepted, run(&reasons)) << "the setup piece starts at 06:00";
  EXPECT_EQ(0u, reasons.size());
}

}  // namespace
