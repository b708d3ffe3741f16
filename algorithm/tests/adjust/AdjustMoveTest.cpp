// The move engine of the adjustment module: which operations a move
// disturbs, the process starts that give them their order, and the plan the
// solver makes of them.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include "adjust/AdjustPlant.h"
#include "algorithm/module/PlanErasure.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "testsupport/LogCapture.h"

namespace algorithm_test {
namespace {

using algorithm::AdjustModule;
using algorithm::Adjustment4Operation;

// A side of a move: resource and anchor ("" for none); no resource means
// the side is absent.
struct AdjustMoveSide {
  const char* resource;
  // Not read when resource is null, so an absent side may leave it null too.
  const char* anchor;
};

// One move and what it must lead to: from, to and moved are turned into an Adjustment4Operation by
// move(), the three texts are expected values. Tests that check only one effect leave those texts
// empty.
struct AdjustMoveRow {
  const char* scene;
  AdjustMoveSide from;
  AdjustMoveSide to;
  std::vector<std::string> moved;
  // Source run first, then target run, when two resources are disturbed. These starts fix the
  // order for the solver; they are not promised places, so they can differ from onM1 and onM2.
  const char* run;      // what getAdjustOperations answers, "id HH:MM" with the prepared start
  const char* onM1;     // the plan after adjust
  const char* onM2;
};

// M1 holds A_0 B_0 C_0 D_0 from 08:00, M2 holds X_0 Y_0 from 08:00; A-D may
// run on either resource, X and Y only on M2.
class AdjustMove : public AdjustPlant {
 protected:
  // The calendars must exist before planAll, which plans onto them. M2's comes through a virtual
  // call, so a derived fixture can narrow it without repeating this set-up.
  void SetUp() override {
    AdjustPlant::SetUp();
    resource("M1", twoDays());
    resource("M2", m2Calendar());
  }
  virtual std::vector<Interval> m2Calendar() const { return twoDays(); }

  // `locked` and its part are locked once planned.
  void planAll(aps::ApsContext& context, const std::string& locked = "") {
    // A-D name M1 first and are expected there in this order, one hour each, which gives the 08:00
    // to 11:00 starts the tests count on.
    std::vector<PlannedOperation> operations;
    for (const char* id : {"A", "B", "C", "D"}) operations.push_back({id, {"M1", "M2"}});
    for (const char* id : {"X", "Y"}) operations.push_back({id, {"M2"}});
    plan(context, operations);
    if (locked.empty()) return;
    // Locking comes after planning, so the locked part already has its ordinary place. Both the
    // operation and its part get the status.
    find(context, locked)->setStatus(aps::Operation::StatusEnum::locked);
    find(context, locked + "_0")->setStatus(aps::Operation::StatusEnum::locked);
  }

  static boost::shared_ptr<Adjustment4Operation::Position> side(const aps::ApsContext& context,
                                                               const AdjustMoveSide& given) {
    // A null side is how a move says it has no source or no target; the early return also keeps
    // the anchor test below from touching a null pointer.
    if (!given.resource) return {};
    auto made = boost::make_shared<Adjustment4Operation::Position>();
    made->resourceId = resourceOf(context, given.resource);
    // An empty anchor leaves prevOperationId null, which means the start of the resource, not an
    // absent side.
    if (*given.anchor) made->prevOperationId = boost::make_shared<std::string>(given.anchor);
    return made;
  }

  // The move holds pointers into the given context, so it has to be built anew for each context
  // and must not outlive it.
  static Adjustment4Operation move(const aps::ApsContext& context, const AdjustMoveRow& row) {
    Adjustment4Operation made;
    made.from = side(context, row.from);
    made.to = side(context, row.to);
    for (const std::string& id : row.moved) made.operationIds.push_back(find(context, id));
    return made;
  }

  static std::string runText(const AdjustModule::Operations& run) {
    std::string text;
    for (const aps::Operation* operation : run) {
      // Reads the last-plan record, where preparing a run writes its starts, not the schedule. The
      // date is dropped and "08:00:00" is cut to "08:00".
      text += (text.empty() ? "" : " ") + operation->getId() + " " +
              boost::posix_time::to_simple_string(operation->getLastScheduledInfo()->processStart.time_of_day())
                  .substr(0, 5);
    }
    return text;
  }
};

const char* const kUnmovedM1 = "A_0 08:00 B_0 09:00 C_0 10:00 D_0 11:00";
const char* const kUnmovedM2 = "X_0 08:00 Y_0 09:00";

// Each row is checked twice: the run that getAdjustOperations prepares, then the plan that adjust
// makes of it.
TEST_F(AdjustMove, EachMoveReplansTheRunsItDisturbsInTheWantedOrder) {
  // In the row without a source, C_0 stands after B_0 on M1, so the source run begins at B_0,
  // prepared at 08:00. A_0 is outside that run and keeps 08:00, so B_0 is placed at 09:00 and D_0
  // moves up from 11:00 to 10:00. On M2 the run without an anchor counts from 00:00, yet C_0 is
  // placed at 08:00: the solver takes the order from the starts, not the hour.
  const AdjustMoveRow rows[] = {
      {"between resources", {"M1", "A_0"}, {"M2", "X_0"}, {"B_0"},
       "A_0 08:00 C_0 09:00 D_0 10:00 X_0 08:00 B_0 09:00 Y_0 10:00", "A_0 08:00 C_0 09:00 D_0 10:00",
       "X_0 08:00 B_0 09:00 Y_0 10:00"},
      {"later on one resource: from the source anchor", {"M1", "A_0"}, {"M1", "C_0"}, {"B_0"},
       "A_0 08:00 C_0 09:00 B_0 10:00 D_0 11:00", "A_0 08:00 C_0 09:00 B_0 10:00 D_0 11:00", kUnmovedM2},
      {"earlier on one resource: from the target anchor", {"M1", "C_0"}, {"M1", "A_0"}, {"D_0"},
       "A_0 08:00 D_0 09:00 B_0 10:00 C_0 11:00", "A_0 08:00 D_0 09:00 B_0 10:00 C_0 11:00", kUnmovedM2},
      {"to the start of its own resource", {"M1", "B_0"}, {"M1", ""}, {"C_0"},
       "C_0 00:00 A_0 01:00 B_0 02:00 D_0 03:00", "C_0 08:00 A_0 09:00 B_0 10:00 D_0 11:00", kUnmovedM2},
      {"equal anchors change nothing", {"M1", "A_0"}, {"M1", "A_0"}, {"B_0"}, "", kUnmovedM1, kUnmovedM2},
      {"no source: read off the plan", {nullptr, nullptr}, {"M2", ""}, {"C_0"},
       "B_0 08:00 D_0 09:00 C_0 00:00 X_0 01:00 Y_0 02:00", "A_0 08:00 B_0 09:00 D_0 10:00",
       "C_0 08:00 X_0 09:00 Y_0 10:00"},
      {"no target: the source run alone", {"M1", "A_0"}, {nullptr, nullptr}, {"B_0"},
       "A_0 08:00 C_0 09:00 D_0 10:00", kUnmovedM1, kUnmovedM2},
  };
  for (const AdjustMoveRow& row : rows) {
    SCOPED_TRACE(row.scene);
    const AdjustModule engine;
    {
      // Preparing a run writes starts into the operations, so it gets a context of its own and
      // adjust below begins from an untouched plan.
      aps::ApsContext context;
      planAll(context);
      std::set<aps::Operation*> adjusted;
      EXPECT_EQ(row.run, runText(engine.getAdjustOperations(move(context, row), &context, adjusted)));
    }
    aps::ApsContext context;
    planAll(context);
    const std::string dumpDir = context.dumpDir = "dump/adjust/";
    // True means no work was pushed out. It is expected for equal anchors too, where the run is
    // empty.
    EXPECT_TRUE(engine.adjust(move(context, row), &context));
    EXPECT_EQ(row.onM1, onResource(context, "M1"));
    EXPECT_EQ(row.onM2, onResource(context, "M2"));
    EXPECT_EQ(dumpDir, context.dumpDir);
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
    // Holds for every row, also where nothing was replanned: the tag and the target are set on the
    // moved operations themselves, not as a result of being placed.
    for (const std::string& id : row.moved) {
      const aps::Operation& moved = *find(context, id);
      EXPECT_TRUE(moved.getBreakLimitTags().count(utility::TimeSlot::frozen)) << id;
      // Without a target the recorded set must be empty, although B_0 still stands on M1 in that
      // row.
      const std::set<std::string> target = row.to.resource ? std::set<std::string>{row.to.resource}
                                                            : std::set<std::string>{};
      EXPECT_EQ(target, moved.getLastScheduledInfo()->resourceIds) << id;
    }
  }
}

TEST_F(AdjustMove, ABetweenResourcesMoveOfAWholeOperationPlacesANewPartOfIt) {
  aps::ApsContext context;
  planAll(context);
  // B_0 is handed back, so B is whole again: the target run gets a new part
  // of B carrying the move's target and tag.
  aps::Operation* whole = find(context, "B");
  aps::Operation* part = find(context, "B_0");
  algorithm::eraseFromResources({part});
  part->retrieve(true);
  // No source is given and B no longer has a placed part, so only M2's run is disturbed: the new
  // part of B, then X_0 and Y_0, three in all.
  Adjustment4Operation toM2;
  toM2.to = side(context, {"M2", ""});
  toM2.operationIds = {whole};
  std::set<aps::Operation*> adjusted;
  const AdjustModule engine;
  const AdjustModule::Operations run = engine.getAdjustOperations(toM2, &context, adjusted);
  ASSERT_EQ(3u, run.size());
  // The empty anchor puts the moved work at the head of the run. The run holds a part whose parent
  // is B, not B itself.
  EXPECT_EQ(whole, run.front()->getParentOperationPtr().get());
  EXPECT_EQ(aps::Operation::SUB_OPERATION, run.front()->getType());
  EXPECT_EQ(std::set<std::string>{"M2"}, run.front()->getLastScheduledInfo()->resourceIds);
  EXPECT_TRUE(run.front()->getBreakLimitTags().count(utility::TimeSlot::frozen));
}

TEST_F(AdjustMove, LockedWorkNoMoveNamesKeepsItsPlace) {
  // C_0 is in none of these runs and the solver has to plan around it. In the first row D_0 fills
  // the hour B_0 left at 09:00. In the second B_0 is prepared at 10:00, but C_0 holds that hour,
  // so B_0 lands at 11:00.
  const AdjustMoveRow rows[] = {
      {"source run", {"M1", "A_0"}, {"M2", ""}, {"B_0"}, "A_0 08:00 D_0 09:00 B_0 00:00 X_0 01:00 Y_0 02:00",
       "A_0 08:00 D_0 09:00 C_0 10:00", "B_0 08:00 X_0 09:00 Y_0 10:00"},
      {"between the anchors on one resource", {"M1", "C_0"}, {"M1", "A_0"}, {"D_0"}, "A_0 08:00 D_0 09:00 B_0 10:00",
       "A_0 08:00 D_0 09:00 C_0 10:00 B_0 11:00", kUnmovedM2},
      // X may run on M2 only: the solver takes it back there.
      {"target run", {"M2", ""}, {"M1", "A_0"}, {"X_0"}, "Y_0 00:00 A_0 08:00 X_0 09:00 B_0 10:00 D_0 11:00",
       kUnmovedM1, "Y_0 08:00 X_0 09:00"},
  };
  for (const AdjustMoveRow& row : rows) {
    SCOPED_TRACE(row.scene);
    const AdjustModule engine;
    {
      aps::ApsContext context;
      planAll(context, "C");
      std::set<aps::Operation*> adjusted;
      EXPECT_EQ(row.run, runText(engine.getAdjustOperations(move(context, row), &context, adjusted)));
    }
    aps::ApsContext context;
    planAll(context, "C");
    // Shows that the locks alone moved nothing, so a difference after adjust comes from the move.
    ASSERT_EQ(kUnmovedM1, onResource(context, "M1"));
    engine.adjust(move(context, row), &context);
    EXPECT_EQ(row.onM1, onResource(context, "M1"));
    EXPECT_EQ(row.onM2, onResource(context, "M2"));
  }
}

TEST_F(AdjustMove, PreparingARunGivesStartsAnHourApartAndKeepsThoseOfEarlierRuns) {
  aps::ApsContext context;
  planAll(context);
  aps::Operation* a = find(context, "A_0");
  aps::Operation* b = find(context, "B_0");
  aps::Operation* whole = find(context, "C");
  a->setStatus(aps::Operation::StatusEnum::planned);
  whole->setStatus(aps::Operation::StatusEnum::locked);
  const AdjustModule engine;
  testsupport::LogCapture log;

  std::set<aps::Operation*> adjusted;
  // With no begin there is nothing to count from, so the starts are cleared. The whole operation C
  // is reported as an error but still goes through the same preparation as the parts.
  engine.toBacklogs({a, b, whole}, boost::posix_time::ptime(boost::posix_time::not_a_date_time), adjusted);
  for (const aps::Operation* operation : {a, b, whole}) {
    EXPECT_TRUE(operation->getLastScheduledInfo()->processStart.is_not_a_date_time()) << operation->getId();
    EXPECT_TRUE(operation->getOutputStatus()) << operation->getId();
  }
  EXPECT_EQ(aps::Operation::StatusEnum::complete, a->getStatus()) << "planned reads as complete";
  EXPECT_EQ(aps::Operation::StatusEnum::locked, whole->getStatus());
  std::vector<std::string> errors;
  for (const auto& record : log.records()) {
    if (record.level == log4cplus::ERROR_LOG_LEVEL) errors.push_back(record.message);
  }
  EXPECT_EQ(std::vector<std::string>{"adjust operation:C must be sub operations, please check it!"}, errors);

  // B_0 counts as prepared by an earlier run, so its 05:00 is kept and the count goes on from
  // there: A_0 takes the begin, 08:00, and D_0 gets 05:00 plus one hour, 06:00, not 10:00.
  adjusted = {b};
  b->getLastScheduledInfo()->processStart = testsupport::onDay(1, 5);
  const AdjustModule::Operations run = engine.toBacklogs({a, b, find(context, "D_0")}, testsupport::onDay(1, 8), adjusted);
  EXPECT_EQ("A_0 08:00 B_0 05:00 D_0 06:00", runText(run));
  // The set is also an output: newly prepared operations join it, which is how a later run knows
  // which starts to keep.
  EXPECT_EQ((std::set<aps::Operation*>{a, b, find(context, "D_0")}), adjusted);
}

TEST_F(AdjustMove, AMoveWithinOneResourceIsLoggedWithItsRunLength) {
  aps::ApsContext context;
  planAll(context);
  const AdjustMoveRow row = {"", {"M1", "A_0"}, {"M1", "C_0"}, {"B_0"}, "", "", ""};
  // Opened after planAll and followed by getAdjustOperations alone, so the solver's own messages
  // do not mix with the two expected here.
  testsupport::LogCapture log;
  std::set<aps::Operation*> adjusted;
  AdjustModule().getAdjustOperations(move(context, row), &context, adjusted);
  std::vector<std::string> infos;
  for (const auto& record : log.records()) {
    if (record.level == log4cplus::INFO_LOG_LEVEL) infos.push_back(record.message);
  }
  // The 4 counts the whole run, A_0 C_0 B_0 D_0, not the single moved operation.
  EXPECT_EQ((std::vector<std::string>{"开始调整，当前工序数量:4", "结束调整"}), infos);
}

TEST_F(AdjustMove, AnUnplacedPartGetsAPlaceholderFromItsLastPlanAndEveryPlacementIsRecorded) {
  aps::ApsContext context;
  planAll(context);
  aps::Operation* b = find(context, "B_0");
  // Leaves B_0 without a schedule; the last plan set below, M2 from 14:00 to 15:00, is then the
  // source of its placeholder.
  algorithm::eraseFromResources({b});
  auto last = boost::make_shared<aps::IOperation::LastScheduleInfo>();
  last->processStart = testsupport::onDay(1, 14);
  last->processEnd = testsupport::onDay(1, 15);
  last->resourceIds = {"M2"};
  b->setLastScheduledInfo(last);
  const AdjustModule engine;
  engine.createProcessSchedule(&context);
  ASSERT_TRUE(b->getSchedule());
  EXPECT_TRUE(b->getSchedule()->getAssignedResources().empty()) << "in no resource's plan";
  EXPECT_EQ("M2", b->getSchedule()->mainResource()->resource()->resourceId);
  const aps::WorkSchedule* process = b->getSchedule()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  ASSERT_TRUE(process);
  EXPECT_EQ(testsupport::onDay(1, 14), process->beginTime());
  EXPECT_EQ(testsupport::onDay(1, 15), process->endTime());
  // The hour B_0 left at 09:00 stays open: creating placeholders does not plan anything.
  EXPECT_EQ("A_0 08:00 C_0 10:00 D_0 11:00", onResource(context, "M1"));

  // Overwrites the last plan from the current schedules. B_0's times survive by way of the
  // placeholder, but its M2 is lost, because resourceIds follows the resources really assigned.
  engine.setLastScheduledInfo(&context);
  EXPECT_EQ(testsupport::onDay(1, 14), b->getLastScheduledInfo()->processStart);
  EXPECT_TRUE(b->getLastScheduledInfo()->resourceIds.empty()) << "the placeholder stands on no resource";
  const aps::IOperation::LastScheduleInfo& a = *find(context, "A_0")->getLastScheduledInfo();
  EXPECT_EQ(testsupport::onDay(1, 8), a.processStart);
  EXPECT_EQ(testsupport::onDay(1, 9), a.processEnd);
  EXPECT_EQ(std::set<std::string>{"M1"}, a.resourceIds);
}

TEST_F(AdjustMove, PlacingOnACopyFromABeginLeavesTheContextsStrategiesAndBacklogAsThey) {
  aps::ApsContext context;
  planAll(context);
  aps::Operation* b = find(context, "B_0");
  algorithm::eraseFromResources({b});
  const boost::shared_ptr<aps::OperationAssignStrategy> strategy = context.schedulingParameter->assignStrategyForOperation;
  context.dumpDir = "dump/rest/";
  testing::internal::CaptureStdout();
  // M1 is free from 09:00 to 10:00 and again from 12:00, when D_0 ends. The begin rules out the
  // earlier gap, so B_0 lands at 12:00. The solver's printing is captured only to keep it out of
  // the test output.
  AdjustModule().assignOperations({b}, &context, testsupport::onDay(1, 12), 7);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ("M1 2021-Mar-04 12:00:00-13:00:00", placement(*b));
  EXPECT_TRUE(context.getBacklogOperations().empty());
  // The begin does stay behind in the context's scheduling parameter, unlike the strategy and the
  // dump directory, so a caller that needs the old one has to restore it.
  EXPECT_EQ(testsupport::onDay(1, 12), context.schedulingParameter->beginTime);
  EXPECT_EQ(strategy, context.schedulingParameter->assignStrategyForOperation);
  EXPECT_EQ("dump/rest/", context.dumpDir);
}

TEST_F(AdjustMove, AnAnchorThatNamesNothingFailsBeforeAnythingChanges) {
  aps::ApsContext context;
  planAll(context);
  // The source side is valid and only the target anchor is wrong, so both sides must be resolved
  // before the source run is touched.
  const AdjustMoveRow row = {"", {"M1", "A_0"}, {"M2", "nope"}, {"B_0"}, "", "", ""};
  std::set<aps::Operation*> adjusted;
  const AdjustModule engine;
  try {
    engine.adjust(move(context, row), &context);
    FAIL() << "no error";
  } catch (const objweave::ParseErrorException& error) {
    EXPECT_STREQ("to.prevOperationId can not find foreign obj nope", error.what());
  }
  EXPECT_EQ(kUnmovedM1, onResource(context, "M1"));
  // A move that goes through tags its operations as frozen; the missing tag shows that the anchors
  // are checked before that.
  EXPECT_FALSE(find(context, "B_0")->getBreakLimitTags().count(utility::TimeSlot::frozen));
}

// M2 is open two hours only: X_0 and Y_0 fill it.
class AdjustMoveOnAFullResource : public AdjustMove {
 protected:
  // Two hours for two one-hour parts: whatever moves in must push something out.
  std::vector<Interval> m2Calendar() const override {
    return {{testsupport::onDay(1, 8), testsupport::onDay(1, 10)}};
  }
};

TEST_F(AdjustMoveOnAFullResource, AMoveThatPushesWorkOutAnswersFalse) {
  aps::ApsContext context;
  planAll(context);
  ASSERT_EQ(kUnmovedM2, onResource(context, "M2"));
  const AdjustMoveRow row = {"", {"M1", "A_0"}, {"M2", ""}, {"B_0"}, "", "", ""};
  // False is not a rollback. B_0 and X_0 keep their new places, and Y_0, the last in the run,
  // still exists as an unplaced part carrying its reason; dealing with it is left to the caller.
  EXPECT_FALSE(AdjustModule().adjust(move(context, row), &context));
  EXPECT_EQ("B_0 08:00 X_0 09:00", onResource(context, "M2"));
  EXPECT_EQ("-", placement(*find(context, "Y_0")));
  EXPECT_FALSE(reasons(*find(context, "Y_0")).empty());
}

}  // namespace
}  // namespace algorithm_test
