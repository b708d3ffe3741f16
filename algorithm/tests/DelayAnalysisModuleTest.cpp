// "delayAnalysisModule": latest ends from a backward plan, earliest starts
// from a forward plan (both read from the neighbours' placed pieces), every
// split undone, and the shared strategies left with the direction of the
// last plan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "FrozenPiecePlant.h"
#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/DelayAnalysisModule.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "libkestrel/module/ChainedModule.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using algorithm::DelayAnalysisModule;
using testsupport::at;
using testsupport::onDay;

// Records the direction the shared ordering strategy holds when the chain
// reaches it.
class DirectionProbe : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  void processSpec(aps::ApsContext* context) override {
    seen = *context->schedulingParameter->sortStrategyForOperation->direction;
  }
  aps::DirectionEnum::Type seen = aps::DirectionEnum::Reverse;
};

// One resource open on the first two days of the week-long horizon
// (2021-03-04 to 2021-03-11); A feeds B, C and D stand alone with input
// windows inside and outside the horizon.
class DelayAnalysis : public SolverPlant {
 protected:
  void SetUp() override {
    SolverPlant::SetUp();
    resource("M1", {{at(8), at(18)}, {onDay(2, 8), onDay(2, 18)}});
  }

  void prepare(aps::ApsContext& context) {
    load(context,
         {op("A", on({"M1"}, "02:00:00") + R"(, "nextOperationId": "B")"),
          op("B", on({"M1"}) + R"(, "prevOperationId": "A")"),
          op("C", on({"M1"}) + R"(, "earliestBeginTime": "2021-03-05 09:00:00",
                                   "latestEndTime": "2021-03-06 12:00:00")"),
          op("D", on({"M1"}) + R"(, "earliestBeginTime": "2021-03-01 00:00:00",
                                   "latestEndTime": "2021-03-20 00:00:00")")},
         {"A", "B", "C", "D"});
    context.schedulingParameter =
        module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                             kSolverParameter + "}")
            ->getSchedulingParameter();
  }

  static std::string window(const aps::Operation& operation) {
    return boost::posix_time::to_simple_string(operation.getEarliestStart()) + " / " +
           boost::posix_time::to_simple_string(operation.getLatestEnd());
  }
};

TEST_F(DelayAnalysis, WindowsComeFromBothPlansAndNoSplitIsLeft) {
  aps::ApsContext context;
  prepare(context);
  const std::list<boost::shared_ptr<aps::Operation>> backlog = context.backlogOperations;
  testing::internal::CaptureStdout();
  module<DelayAnalysisModule>("delayAnalysisModule", "{}")->process(&context);
  testing::internal::GetCapturedStdout();

  EXPECT_EQ("2021-Mar-05 09:00:00 / 2021-Mar-06 12:00:00", window(*find(context, "C")))
      << "the input window inside the horizon stands";
  EXPECT_EQ("2021-Mar-04 00:00:00 / 2021-Mar-11 00:00:00", window(*find(context, "D")))
      << "the horizon cuts an input window that is wider";
  // The backward plan puts B in M1's last open hour, 03-05 17:00-18:00;
  // the forward plan puts A first, 03-04 08:00-10:00. Both plans place the
  // operations through split pieces.
  EXPECT_EQ("2021-Mar-04 00:00:00 / 2021-Mar-05 17:00:00", window(*find(context, "A")))
      << "A may end no later than B begins in the backward plan";
  EXPECT_EQ("2021-Mar-04 10:00:00 / 2021-Mar-11 00:00:00", window(*find(context, "B")))
      << "B may start no earlier than A ends in the forward plan";

  EXPECT_EQ(backlog, context.backlogOperations);
  std::vector<std::string> listed;
  for (const aps::Operation* operation : context.getOperations()) {
    listed.push_back(operation->getId());
    EXPECT_TRUE(operation->getSplittedOperations().empty()) << operation->getId();
    EXPECT_EQ(1.0, operation->getLeftQuantity()) << operation->getId();
  }
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "D"}), listed);
  EXPECT_TRUE(context.resources.front()->getCurentSolution()->getAllSchedules().empty())
      << "both plans are taken back";
}

TEST_F(DelayAnalysis, AnEmptyPlantGetsBothPlansAndNoWindow) {
  aps::ApsContext context;
  load(context, {}, {});
  context.schedulingParameter =
      module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                           kSolverParameter + "}")
          ->getSchedulingParameter();
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(module<DelayAnalysisModule>("delayAnalysisModule", "{}")->process(&context));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(context.operations.empty());
}

// Kept on purpose: the clones share the strategy objects, so a later step
// of the chain finds them set for forward planning, whatever the context's
// own direction says.
TEST_F(DelayAnalysis, LaterStepsFindTheSharedStrategiesPlanningForwards) {
  aps::ApsContext context;
  prepare(context);
  context.schedulingParameter->setDirection(aps::DirectionEnum::Reverse);
  libkestrel::ChainedModule chain;
  chain.addModule(module<DelayAnalysisModule>("delayAnalysisModule", "{}"));
  const auto probe = boost::make_shared<DirectionProbe>();
  chain.addModule(probe);
  testing::internal::CaptureStdout();
  chain.process(&context);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(aps::DirectionEnum::Positive, probe->seen);
  EXPECT_EQ(aps::DirectionEnum::Reverse, *context.schedulingParameter->scheduleDirection)
      << "the context's own direction is not touched";
}

TEST_F(FrozenPiecePlant, DelayAnalysisLeavesFrozenPiecesForTheNextSolve) {
  aps::ApsContext context;
  run(context, {R"({"delayAnalysisModule": {}})"});
  EXPECT_EQ(std::vector<std::string>{"T_1 2026-Jan-05 08:00:00"}, placedPieces(context));
  runModules(context, {R"({"solver4Rule": {}})"});
  EXPECT_EQ((std::vector<std::string>{"T_1 2026-Jan-05 08:00:00", "G_0 2026-Jan-05 10:00:00"}), placedPieces(context));
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

}  // namespace
}  // namespace algorithm_test
