// The sheet-metal chain's middle pass: work finished before it was due is
// taken back, merged and marked for the backward pass; late work stays. The
// whole chain: early work moves towards its due date, and every step it
// leaves placed follows its placed predecessors.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include "FrozenPiecePlant.h"
#include "HandPlan.h"
#include "SolverPlant.h"
#include "algorithm/module/SolverForQEBSheetMetal.h"
#include "algorithm/module/SolverForResetThatOperationsOverDelivery.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using boost::posix_time::ptime;
using testsupport::at;

// A work order due at 12:00 with one operation O (latest end 16:00).
class OverDeliveryReset : public testing::Test {
 protected:
  OverDeliveryReset() {
    second->resourceId = "M2";
    unit = plan.unit(plan.order("W1", at(12, 0)), "U1");
    o = plan.operation(unit, "O", 10);
    o->setLatestEnd(at(16, 0));
  }

  // A part of O placed from begin to end on `resource` (M1 by default).
  boost::shared_ptr<aps::Operation> part(const std::string& id, ptime begin, ptime end, bool onSecond = false) {
    const boost::shared_ptr<fakes::HandSplitOperation> piece = o->addChild(id, 5);
    piece->setPlanUnit(unit);
    boost::shared_ptr<aps::OperationSchedule> schedule = plan.placement(piece.get(), begin, end, !onSecond);
    if (onSecond) {
      schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
          piece.get(), aps::TBQ_SharedNew<aps::CandidateResources>(
                           fakes::candidateOn(second), std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
      aps::ProcessSchedule* process = schedule->processSchedule(end - begin);
      process->setTimeBlock(aps::Schedule::Block(begin, end, 1));
      process->assign2Resource(second.get());
    }
    piece->setSchedule(schedule);
    return piece;
  }

  void reset() { algorithm::SolverForResetThatOperationsOverDelivery().processSpec(&plan.context); }

  HandPlan plan;
  boost::shared_ptr<aps::Resource> second = boost::make_shared<aps::Resource>(false);
  boost::shared_ptr<aps::PlanUnit> unit;
  boost::shared_ptr<fakes::HandSplitOperation> o;
};

TEST_F(OverDeliveryReset, EarlyPartsAreTakenBackAndMarked) {
  const auto first = part("O-1", at(8, 0), at(9, 0));
  const auto later = part("O-2", at(10, 0), at(11, 0), true);
  reset();
  ASSERT_EQ(1u, plan.context.backlogOperations.size());
  EXPECT_EQ(o, plan.context.backlogOperations.front());
  EXPECT_TRUE(o->getSplittedOperations().empty()) << "parts merged back";
  EXPECT_FALSE(first->getSchedule());
  EXPECT_FALSE(later->getSchedule());
  EXPECT_EQ(aps::Operation::StatusEnum::complete, o->getStatus());
  ASSERT_TRUE(o->getLastScheduledInfo());
  EXPECT_EQ(at(10, 0), o->getLastScheduledInfo()->processStart);
  EXPECT_EQ((std::set<std::string>{"M1", "M2"}), o->getLastScheduledInfo()->resourceIds);
}

TEST_F(OverDeliveryReset, WhatEndsAtOrAfterItsDueDateStays) {
  part("O-1", at(8, 0), at(9, 0));
  const auto late = part("O-2", at(11, 0), at(12, 0));
  reset();
  EXPECT_TRUE(plan.context.backlogOperations.empty());
  EXPECT_TRUE(late->getSchedule()) << "a part ending exactly at the due date keeps the operation";
  EXPECT_EQ(2u, o->getSplittedOperations().size());
}

TEST_F(OverDeliveryReset, UnsplitOrPartlyUnplacedOperationsAreResetToo) {
  reset();
  ASSERT_EQ(1u, plan.context.backlogOperations.size());
  EXPECT_EQ(at(16, 0), o->getLastScheduledInfo()->processStart) << "never split: its latest end";
  EXPECT_TRUE(o->getLastScheduledInfo()->resourceIds.empty());

  // A part without schedule is merged back with the placed ones.
  plan.context.backlogOperations = {o};
  part("O-1", at(8, 0), at(9, 0));
  const auto unplaced = o->addChild("O-2", 5);
  unplaced->setPlanUnit(unit);
  reset();
  ASSERT_EQ(1u, plan.context.backlogOperations.size());
  EXPECT_TRUE(o->getSplittedOperations().empty());
  EXPECT_EQ(at(8, 0), o->getLastScheduledInfo()->processStart);
  EXPECT_EQ(std::set<std::string>{"M1"}, o->getLastScheduledInfo()->resourceIds);
}

// A plant of one resource open all week and two one-hour operations of W1
// planned forwards from the week's start.
class SheetMetalRun : public SolverPlant {
 protected:
  void SetUp() override {
    SolverPlant::SetUp();
    addResources();
  }

  virtual void addResources() { resource("R1", {{onDay(4, 0), onDay(11, 0)}}); }

  void prepare(aps::ApsContext& context) {
    load(context, {op("A", on({"R1"})), op("B", on({"R1"}))}, {"A", "B"});
    planForwardsOverTheWeek(context);
  }

  static void planForwardsOverTheWeek(aps::ApsContext& context) {
    context.schedulingParameter =
        module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                             kSolverParameter + "}")
            ->getSchedulingParameter();
  }

  static boost::posix_time::ptime onDay(int day, int hour) {
    return boost::posix_time::ptime(boost::gregorian::date(2021, 3, day), boost::posix_time::hours(hour));
  }

  static void run(aps::ApsContext& context) {
    const std::list<boost::shared_ptr<aps::Operation>> backlog = context.backlogOperations;
    testing::internal::CaptureStdout();
    algorithm::SolverForQEBSheetMetal().process(&context);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(backlog, context.backlogOperations) << "the passes work on clones";
  }
};

TEST_F(SheetMetalRun, EarlyWorkIsPlacedAgainBackwardsAndWorkEndingAtItsDueDateStays) {
  // Forwards A takes 00:00-01:00 and B 01:00-02:00 on the 4th. Backwards
  // the latest last start goes first, so B takes the horizon's last hour.
  struct Case {
    boost::posix_time::ptime due;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {onDay(6, 0), "R1 2021-Mar-10 22:00:00-23:00:00 | R1 2021-Mar-10 23:00:00-00:00:00"},
      {onDay(4, 1), "R1 2021-Mar-04 00:00:00-01:00:00 | R1 2021-Mar-04 01:00:00-02:00:00"},
  };
  for (const Case& c : cases) {
    aps::ApsContext context;
    prepare(context);
    context.workOrders.front()->dueDate = c.due;
    run(context);
    EXPECT_EQ(c.expected, placement(*find(context, "A")) + " | " + placement(*find(context, "B")));
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

// W1 is due at 12:00 on the 5th; R1 and R2 are open 08:00-16:00 on the 4th
// and the 5th. Four linked steps S0 -> S1 -> S2 -> S3 take 4, 4, 4 and 6
// hours. Forwards S0 and S1 fill the 4th, S2 the 5th's morning on R1, ending
// at the due date, so it stays; S3 finds no time after S2, and the reset
// hands it to the backward pass with S0 and S1.
class SheetMetalRouting : public SheetMetalRun {
 protected:
  void addResources() override {
    const std::vector<Interval> twoDays = {{onDay(4, 8), onDay(4, 16)}, {onDay(5, 8), onDay(5, 16)}};
    resource("R1", twoDays);
    resource("R2", twoDays);
  }
};

TEST_F(SheetMetalRouting, EveryPlacedStepFollowsItsPredecessorsOrWaitsForThem) {
  struct Case {
    const char* name;
    const char* s1On;
    bool withX;  // X: three hours on R2, from 12:00 to 16:00 on the 4th, linked to nothing
    std::vector<std::string> placements;  // of S0, S1, S2, S3 (and X)
    std::vector<std::vector<std::string>> reasons;
  };
  const std::vector<Case> cases = {
      // Backwards S3 would take R1 from 10:00 on the 4th, before S2, and
      // leave S0 and S1 no room.
      {"the last step has no time after the late step",
       "R1",
       false,
       {"R1 2021-Mar-04 08:00:00-12:00:00", "R1 2021-Mar-04 12:00:00-16:00:00", "R1 2021-Mar-05 08:00:00-12:00:00",
        "-"},
       {{}, {}, {}, {"TIME_NOT_FOUND:CR1,"}}},
      // Forwards X goes to the 5th's morning, before the due date, and is
      // reset with S0 and S1. Backwards it keeps to its latest end, 16:00 on
      // the 4th, and takes R2 from 13:00; S1 moves to 09:00 and S0 finds no
      // room before it: S1, S2 and S3 wait for S0.
      {"a step the backward pass cannot place again",
       "R2",
       true,
       {"-", "-", "-", "-", "R2 2021-Mar-04 13:00:00-16:00:00"},
       {{"TIME_NOT_FOUND:CR1,"},
        {"PREVIOUS_OR_NEXT_UN_SCHEDULED:"},
        {"PREVIOUS_OR_NEXT_UN_SCHEDULED:"},
        {"TIME_NOT_FOUND:CR1,", "PREVIOUS_OR_NEXT_UN_SCHEDULED:"},
        {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> records = {
        op("S0", on({"R1"}, "04:00:00") + R"(, "nextOperationId": "S1")"),
        op("S1", on({c.s1On}, "04:00:00") + R"(, "prevOperationId": "S0", "nextOperationId": "S2")"),
        op("S2", on({"R1"}, "04:00:00") + R"(, "prevOperationId": "S1", "nextOperationId": "S3")"),
        op("S3", on({"R1"}, "06:00:00") + R"(, "prevOperationId": "S2")")};
    std::vector<std::string> ids = {"S0", "S1", "S2", "S3"};
    if (c.withX) {
      records.push_back(op("X", on({"R2"}, "03:00:00") + R"(, "earliestBeginTime": "2021-03-04 12:00:00",)" +
                               R"( "latestEndTime": "2021-03-04 16:00:00")"));
      ids.push_back("X");
    }
    aps::ApsContext context;
    load(context, records, ids);
    planForwardsOverTheWeek(context);
    context.workOrders.front()->dueDate = onDay(5, 12);
    run(context);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const aps::Operation& operation = *find(context, ids[i]);
      EXPECT_EQ(c.placements[i], placement(operation)) << ids[i];
      EXPECT_EQ(c.reasons[i], reasons(operation)) << ids[i];
    }
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

// W1 has no due date, so T is reset; its frozen piece T_1 is not part of
// what goes back: it stays on PRESS and the sheet-metal chain plans the rest.
TEST_F(FrozenPiecePlant, TheResetAndTheSheetMetalChainLeaveFrozenPartsWhereTheyAre) {
  for (const char* module : {R"({"resetThatOperationsOverDelivery": {}})", R"({"solverForQEBSheetMetal": {}})"}) {
    SCOPED_TRACE(module);
    aps::ApsContext context;
    run(context, {module});
    const std::vector<std::string> pieces = placedPieces(context);
    EXPECT_NE(pieces.end(), std::find(pieces.begin(), pieces.end(), "T_1 2026-Jan-05 08:00:00"));
    for (const aps::Operation* operation : context.getAllOperations()) {
      EXPECT_TRUE(operation->getCancelledOperations().empty()) << operation->getId();
    }
    const std::vector<std::string> violations = checkPlan(context);
    EXPECT_TRUE(std::none_of(violations.begin(), violations.end(),
                             [](const std::string& line) { return line.find("frozen") != std::string::npos; }))
        << ::testing::PrintToString(violations);
  }
}

}  // namespace
}  // namespace algorithm_test
