// Rebuilding the switch pieces of the neighbours around an inserted
// operation, and putting the old ones back when the record goes.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/SwitchPlant.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/strategy/ScheduleAutoRollback.h"
#include "testsupport/Json.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using aps::SwitchDur;
using fakes::SwitchingOperation;
using testsupport::at;
// genBackup swaps the neighbours' switch pieces and returns a record whose destruction undoes the
// swap, so a test that compares the restored plan has to let the record go out of scope first.
typedef aps::ScheduleAssignHelper::ScheduleAutoRollback Rollback;

// Shows the time of day without the date, which is enough while the pieces stay within one day.
std::string rollbackSpan(const aps::Schedule* s) {
  return boost::posix_time::to_simple_string(s->beginTime().time_of_day()) + "-" +
         boost::posix_time::to_simple_string(s->endTime().time_of_day());
}

// Two placed neighbours on M1: A from 06:00 and B from 12:00, each with a
// setup and a cleanup of ten minutes around an hour of processing.
class ScheduleAutoRollbackTest : public testing::Test {
 protected:
  // Placing A at 06:00 gives setup until 06:10, processing until 07:10 and cleanup until 07:20; B
  // at 12:00 gives setup until 12:10, processing until 13:10 and cleanup until 13:20. The anchors
  // in the tests, 07:10 and 12:10, come from here.
  ScheduleAutoRollbackTest() {
    plant.resource("M1", aps::Resource::Block(at(0), at(24), 1));
    a = plant.schedule(opA, "M1", minutes(10), hours(1), minutes(10), {}, minutes(10));
    b = plant.schedule(opB, "M1", minutes(10), hours(1), minutes(10), {}, minutes(10));
    plant.place(a, at(6));
    plant.place(b, at(12));
    // op gets A's mains and candidates but no place on the plan; it stands for the operation to be
    // inserted between the two.
    op.mains = opA.mains;
    op.candidates = opA.candidates;
  }

  // The switch-over toward A (a cleanup of `cleanup`) and toward B (a
  // setup of `setup`); either side left out with a zero duration.
  SwitchDur::NeighborSchedule around(time_duration cleanup, time_duration setup) const {
    // The pieces are looked up at the time of the call, so the result describes the plan as it is
    // now. A's side fills the first half of its switch-over and B's side the second half.
    SwitchDur::NeighborSchedule nb;
    if (cleanup != time_duration(0, 0, 0)) {
      nb.prev.neighbour = a;
      nb.prev.piece = a->getSchedule(ScheduleTypeEnum::cleanupSchedule);
      nb.prev.firstDur = cleanup;
      nb.prev.firstJson = testsupport::parseJson(R"({"from": "table"})");
    }
    if (setup != time_duration(0, 0, 0)) {
      nb.next.neighbour = b;
      nb.next.piece = b->getSchedule(ScheduleTypeEnum::setupSchedule);
      nb.next.secondDur = setup;
      nb.next.secondJson = testsupport::parseJson(R"({"to": "table"})");
    }
    return nb;
  }

  static time_duration none() { return time_duration(0, 0, 0); }

  // Members are destroyed in reverse order: the schedules a and b are released before the
  // operations they were made for, and the plant goes last.
  fakes::SwitchPlant plant;
  SwitchingOperation opA{"A"};
  SwitchingOperation opB{"B"};
  SwitchingOperation op{"op"};
  boost::shared_ptr<OperationSchedule> a;
  boost::shared_ptr<OperationSchedule> b;
};

// The plan's text is taken before, during and after the record's life: it must differ while the
// record lives and match again once the inner scope has ended.
TEST_F(ScheduleAutoRollbackTest, RebuildsTheNeighboursPiecesAtTheirAnchorsAndPutsTheOldOnesBack) {
  const std::string before = plant.planText("M1");
  // The old pieces are remembered by address, so that the search in the resource's list can tell
  // them from rebuilt pieces of the same kind.
  aps::Schedule* oldCleanup = a->getSchedule(ScheduleTypeEnum::cleanupSchedule);
  aps::Schedule* oldSetup = b->getSchedule(ScheduleTypeEnum::setupSchedule);
  {
    const auto record = Rollback::genBackup(around(minutes(30), minutes(20)), &op, aps::Resource::Max, false);
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->getNewCleanup());
    ASSERT_TRUE(record->getNewSetup());
    // The cleanup keeps its begin, the setup its end; Max of switch-over and
    // static duration.
    EXPECT_EQ("07:10:00-07:40:00", rollbackSpan(record->getNewCleanup()));
    // The cleanup lasts max(30, 10) minutes from 07:10, hence 07:40. The setup lasts max(20, 10)
    // minutes back from 12:10, hence 11:50.
    EXPECT_EQ("11:50:00-12:10:00", rollbackSpan(record->getNewSetup()));
    // The static duration stays at the neighbour's own ten minutes although the piece now takes
    // thirty.
    EXPECT_EQ(minutes(10), record->getNewCleanup()->getStaticDur());
    // Rebuilt pieces still belong to the neighbours, not to the operation being inserted.
    EXPECT_EQ(a, record->getNewCleanup()->getOperationSchedule());
    EXPECT_EQ(&opB, record->getNewSetup()->getOperation());
    EXPECT_EQ(testsupport::parseJson(R"({"from": "table"})"),
              static_cast<aps::WorkSchedule*>(record->getNewCleanup())->getExtra());
    EXPECT_EQ(testsupport::parseJson(R"({"to": "table"})"),
              static_cast<aps::WorkSchedule*>(record->getNewSetup())->getExtra());

    const auto& onPlan = plant.resources.at("M1")->getCurentSolution()->getAllSchedules();
    EXPECT_EQ(onPlan.end(), std::find(onPlan.begin(), onPlan.end(), oldCleanup));
    EXPECT_EQ(onPlan.end(), std::find(onPlan.begin(), onPlan.end(), oldSetup));
    EXPECT_NE(onPlan.end(), std::find(onPlan.begin(), onPlan.end(), record->getNewCleanup()));
    EXPECT_NE(before, plant.planText("M1"));
  }
  EXPECT_EQ(before, plant.planText("M1"));
}

TEST_F(ScheduleAutoRollbackTest, OnlyTheSidesWithANeighbourPieceAreRebuilt) {
  struct Case {
    const char* name;
    time_duration cleanup;
    time_duration setup;
    bool newCleanup;
    bool newSetup;
  };
  // Hides the fixture's function of the same name inside this test, so that the table can use a
  // plain value.
  const time_duration none(0, 0, 0);
  const std::vector<Case> cases = {
      {"previous only", minutes(30), none, true, false},
      {"next only", none, minutes(20), false, true},
      {"neither", none, none, false, false},
  };
  const std::string before = plant.planText("M1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const auto record = Rollback::genBackup(around(c.cleanup, c.setup), &op, aps::Resource::Max, false);
      // Even with nothing to rebuild a record comes back; a null result is kept for failure.
      ASSERT_TRUE(record);
      EXPECT_EQ(c.newCleanup, record->getNewCleanup() != nullptr);
      EXPECT_EQ(c.newSetup, record->getNewSetup() != nullptr);
      // One old piece is backed up for each side rebuilt, so the "neither" case expects zero.
      EXPECT_EQ((c.newCleanup ? 1u : 0u) + (c.newSetup ? 1u : 0u), record->getOldBackups().size());
    }
    EXPECT_EQ(before, plant.planText("M1"));
  }
}

// Handing the new pieces to a schedule changes who keeps them, not what is undone: the plan
// returns to its old text, yet the carried cleanup can still be read after the record is gone.
TEST_F(ScheduleAutoRollbackTest, CarriedPiecesMoveToTheScheduleAndTheOldOnesStillComeBack) {
  const std::string before = plant.planText("M1");
  const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
  {
    const auto record = Rollback::genBackup(around(minutes(30), minutes(20)), &op, aps::Resource::Max, false);
    ASSERT_TRUE(record);
    // Both pointers are fetched before the hand-over, because the record's list of new helpers is
    // empty afterwards.
    aps::Schedule* cleanup = record->getNewCleanup();
    aps::Schedule* setup = record->getNewSetup();
    record->setCarriedSchedule(s.get());
    EXPECT_EQ(cleanup, s->getCarriedCleanup().get());
    EXPECT_EQ(setup, s->getCarriedSetup().get());
    EXPECT_TRUE(record->getNewHelpers().empty());
  }
  EXPECT_EQ(before, plant.planText("M1"));
  EXPECT_EQ("07:10:00-07:40:00", rollbackSpan(s->getCarriedCleanup().get()));
}

// clear() gives up the undo, so the end of the scope no longer restores the old cleanup.
TEST_F(ScheduleAutoRollbackTest, AfterClearTheOldPiecesStayOff) {
  aps::Schedule* oldCleanup = a->getSchedule(ScheduleTypeEnum::cleanupSchedule);
  {
    const auto record = Rollback::genBackup(around(minutes(30), none()), &op, aps::Resource::Max, false);
    ASSERT_TRUE(record);
    record->clear();
  }
  const auto& onPlan = plant.resources.at("M1")->getCurentSolution()->getAllSchedules();
  EXPECT_EQ(onPlan.end(), std::find(onPlan.begin(), onPlan.end(), oldCleanup));
  // Two operations with three pieces each make six; without A's cleanup five remain, so the
  // rebuilt cleanup is off the plan as well.
  EXPECT_EQ(5u, onPlan.size());
}

// A failure on the second side must also undo the first. The setup would have to start at 07:10,
// while A's rebuilt cleanup runs from 07:10 to 07:40.
TEST_F(ScheduleAutoRollbackTest, ASetupThatCannotEndAtItsAnchorUndoesTheWholeRecord) {
  const std::string before = plant.planText("M1");
  // Compared with a later count instead of zero, so records alive elsewhere do not disturb the
  // check that the failed attempt leaves none behind.
  const auto live = aps::ObjectPool<Rollback>::liveCount();
  // Five hours before 12:10 runs into A's rebuilt cleanup.
  EXPECT_FALSE(Rollback::genBackup(around(minutes(30), hours(5)), &op, aps::Resource::Max, false));
  EXPECT_EQ(before, plant.planText("M1"));
  EXPECT_EQ(live, aps::ObjectPool<Rollback>::liveCount());
}

TEST_F(ScheduleAutoRollbackTest, AnUnchangedCleaningStaysMarkedAsCleaningInPlace) {
  auto* oldCleanup = a->getSchedule(ScheduleTypeEnum::cleanupSchedule);
  // Has to be set before genBackup, which carries the old piece's cleaning mark over to the new
  // one.
  oldCleanup->setExtra(testsupport::parseJson(R"({"cipInfo": {"type": "time"}})"));
  // Five minutes lie below the static ten, so Max leaves the cleanup at its old length and the
  // mark stays valid.
  const auto record = Rollback::genBackup(around(minutes(5), none()), &op, aps::Resource::Max, false);
  ASSERT_TRUE(record);
  const Json::Value extra = static_cast<aps::WorkSchedule*>(record->getNewCleanup())->getExtra();
  EXPECT_EQ(Json::Value("CIP"), extra["effective"]);
  EXPECT_EQ(Json::Value("table"), extra["from"]);
}

TEST_F(ScheduleAutoRollbackTest, AllowedTimesOfTheCleanupConfineTheRebuiltPiece) {
  auto nb = around(minutes(30), none());
  // Anchored at 07:10, the cleanup works only inside 08:00-09:00.
  nb.prev.firstRanges = boost::make_shared<std::vector<aps::TimeRange>>(1, aps::TimeRange{hours(8), hours(9)});
  {
    const auto record = Rollback::genBackup(nb, &op, aps::Resource::Max, false);
    ASSERT_TRUE(record);
    EXPECT_EQ(at(7, 10), record->getNewCleanup()->beginTime());
    // The piece begins at its anchor, 07:10, but its thirty minutes of work count from 08:00,
    // which gives 08:30.
    EXPECT_EQ(at(8, 30), record->getNewCleanup()->endTime());
  }
  // Ten minutes of allowed time after the anchor cannot hold it.
  nb.prev.firstRanges->front() = aps::TimeRange{hours(7), hours(7) + minutes(20)};
  EXPECT_FALSE(Rollback::genBackup(nb, &op, aps::Resource::Max, false));
}

// The next neighbour's setup now follows the inserted operation: it is the
// inserted operation's product that decides whether there is a switch-over.
TEST_F(ScheduleAutoRollbackTest, TheRebuiltSetupIsJudgedAgainstTheInsertedOperation) {
  opB.makes("P2");
  struct Case {
    const char* product;
    time_duration expected;
  };
  // P1 before P2 is a switch-over and takes max(20, 10) = 20 minutes. P2 before P2 is none, and
  // the setup shrinks to zero instead of falling back to the static ten.
  for (const Case& c : {Case{"P1", minutes(20)}, Case{"P2", time_duration(0, 0, 0)}}) {
    SCOPED_TRACE(c.product);
    op.makes(c.product);
    // The last argument is true here, unlike in the other tests; with it the products are
    // compared.
    const auto record = Rollback::genBackup(around(none(), minutes(20)), &op, aps::Resource::Max, true);
    ASSERT_TRUE(record);
    // With equal products the setup still exists as a piece of zero length, so the check is on its
    // duration and not on a null pointer.
    ASSERT_TRUE(record->getNewSetup());
    EXPECT_EQ(c.expected, record->getNewSetup()->getDur());
  }
}

}  // namespace
