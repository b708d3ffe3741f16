// The sheet-metal chain's middle pass: work finished before it was due is
// taken back, merged and marked for the backward pass; late work stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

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
    resource("R1", {{onDay(4, 0), onDay(11, 0)}});
  }

  void prepare(aps::ApsContext& context) {
    load(context, {op("A", on({"R1"})), op("B", on({"R1"}))}, {"A", "B"});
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
