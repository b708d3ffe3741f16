// "overCapacityProductionModule": passes of raised calendar efficiency while
// a backlog operation with candidates stays unplaced, bounded by
// "maxProcessEfficiency", and by an unchanged outcome when "step" cannot
// reach the bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "PlanChecker.h"
#include "SolverPlant.h"
#include "algorithm/module/ApsResultDumper.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/OverCapacityProductionModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/Solution.h"
#include "kernel/utility/JsonValueBuilder.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using algorithm::OverCapacityProductionModule;
using testsupport::at;
using testsupport::onDay;

struct Outcome {
  int passes = 0;
  std::vector<double> efficiencies;  // every slot of every resource
};

class OverCapacity : public SolverPlant {
 protected:
  void plan(aps::ApsContext& context, const std::vector<std::string>& records,
            const std::vector<std::string>& backlog) {
    load(context, records, backlog);
    const auto solver =
        module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                             kSolverParameter + "}");
    context.schedulingParameter = solver->getSchedulingParameter();
    testing::internal::CaptureStdout();
    solver->processSpec(&context);
    testing::internal::GetCapturedStdout();
  }

  // Runs the module and counts its passes by the solver runs it logged.
  static Outcome run(const std::string& settings, aps::ApsContext& context) {
    Outcome outcome;
    {
      testsupport::LogCapture log;
      testing::internal::CaptureStdout();
      module<OverCapacityProductionModule>("overCapacityProductionModule", settings)->process(&context);
      testing::internal::GetCapturedStdout();
      for (const testsupport::LogCapture::Record& record : log.records()) {
        outcome.passes += record.message.rfind("xxxxxxxxx:", 0) == 0;
      }
    }
    for (const auto& resource : context.resources) {
      for (const auto& slot : resource->availableTimes.time_slots_) outcome.efficiencies.push_back(slot.efficiency);
    }
    return outcome;
  }

  static std::vector<std::string> ids(const std::vector<const aps::Operation*>& operations) {
    std::vector<std::string> out;
    for (const aps::Operation* operation : operations) out.push_back(operation->getId());
    return out;
  }
};

TEST_F(OverCapacity, PassesRunWhileTheBoundAllowsAndRaisesCompound) {
  // X needs 100 hours on a resource open 2 hours: it never fits.
  struct Row {
    const char* settings;
    int passes;
    double factor;
  };
  const Row rows[] = {
      {R"({"maxProcessEfficiency": 1.5, "step": 0.1})", 5, 1.1 * 1.2 * 1.3 * 1.4 * 1.5},
      {R"({"maxProcessEfficiency": 1.3, "step": 0.1})", 3, 1.1 * 1.2 * 1.3},
      {R"({"step": 0.1})", 0, 1.0},
      {R"({"maxProcessEfficiency": 0.9})", 0, 1.0},
      {R"({"maxProcessEfficiency": 1.5, "step": 0.0})", 1, 1.0},
      {R"({"maxProcessEfficiency": 1.5})", 1, 1.0},
      {R"({"maxProcessEfficiency": 1.5, "step": -0.5})", 1, 0.5},
      {R"({"maxProcessEfficiency": 1.5, "step": -1.0})", 0, 1.0},
  };
  resource("M1", {{at(8), at(10)}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    aps::ApsContext context;
    plan(context, {op("A", on({"M1"})), op("X", on({"M1"}, "100:00:00"))}, {"A", "X"});
    ASSERT_EQ("-", placement(*find(context, "X")));
    const Outcome outcome = run(row.settings, context);
    EXPECT_EQ(row.passes, outcome.passes);
    ASSERT_EQ(1u, outcome.efficiencies.size());
    EXPECT_NEAR(row.factor, outcome.efficiencies.front(), 1e-12);
    EXPECT_NE("-", placement(*find(context, "A"))) << "placed again in every pass";
    EXPECT_EQ("-", placement(*find(context, "X")));
    EXPECT_EQ(1u, context.resources.front()->getCurentSolution()->getAllSchedules().size());
  }
  EXPECT_NEAR(3.6036, rows[0].factor, 1e-12);
}

TEST_F(OverCapacity, NothingChangesWhenNothingBlocks) {
  resource("M1", {{at(8), at(10)}});
  aps::ApsContext context;
  // E has no candidate resource, so it can never be placed and never blocks.
  plan(context, {op("A", on({"M1"})), op("E", R"("operationOnResource": [])")}, {"A", "E"});
  const Outcome outcome = run(R"({"maxProcessEfficiency": 1.5, "step": 0.1})", context);
  EXPECT_EQ(0, outcome.passes);
  EXPECT_EQ(std::vector<double>{1.0}, outcome.efficiencies);
  EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "A")));
}

TEST_F(OverCapacity, TheRaisePlacesWorkOnIdleResourcesAndFrozenSlotsCloseInTheFirstPass) {
  // Y needs 2:06 on M2, open 2 hours and idle: M2 works variable hours (its
  // slots' efficiency counts), so Y fits from the first pass on (2 hours at
  // 1.1 hold 2:12 of work). M1's second slot is frozen.
  resource("M1", {{at(8), at(10)}, {at(10), at(12)}});
  resource("M2", {{at(8), at(10)}});
  aps::ApsContext context;
  plan(context, {op("A", on({"M1"})), op("Y", on({"M2"}, "02:06:00"))}, {"A", "Y"});
  ASSERT_EQ("-", placement(*find(context, "Y")));
  context.resources.at(1)->variableWorkingHours = true;
  auto& frozen = context.resources.front()->availableTimes.time_slots_.at(1);
  frozen.tags.set(utility::TimeSlot::frozen);

  const Outcome outcome = run(R"({"maxProcessEfficiency": 1.5, "step": 0.1})", context);
  EXPECT_EQ(1, outcome.passes);
  EXPECT_EQ(0u, placement(*find(context, "Y")).rfind("M2 2021-Mar-04 08:00:00-", 0)) << placement(*find(context, "Y"));
  const auto& slots = context.resources.front()->availableTimes.time_slots_;
  ASSERT_EQ(2u, slots.size());
  EXPECT_TRUE(slots[0].valid);
  EXPECT_FALSE(slots[1].valid) << "a frozen slot is unusable";
  EXPECT_TRUE(slots[1].tags.test(utility::TimeSlot::frozen));
}

// A plant read by the chain's own modules: PRESS holds the frozen piece
// T_1 of the backlog operation T; F needs more than the whole week. The
// calculators the configuration installs are given back afterwards.
class OverCapacityChain : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    savedProperty_ = aps::CalculatorMgr::instance().propertyCalculator;
    savedSwitching_ = aps::CalculatorMgr::instance().switchingTimeCalculator;
  }
  void TearDown() override {
    aps::CalculatorMgr::instance().propertyCalculator = savedProperty_;
    aps::CalculatorMgr::instance().switchingTimeCalculator = savedSwitching_;
    TempDirTest::TearDown();
  }

 private:
  boost::shared_ptr<aps::PropertyCalculator> savedProperty_;
  boost::shared_ptr<aps::ISwitchingTimeCalculator> savedSwitching_;
};

TEST_F(OverCapacityChain, FrozenPiecesKeepTheirPlacesThroughEveryPass) {
  boost::filesystem::create_directories("input");
  writeFile("input/product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
  writeFile("input/workorder.json", R"([{"id": "W1", "productId": "P1", "planUnits": [{"planUnitId": "U1"}]}])");
  const std::string record = R"("workOrderId": "W1", "planUnitId": "U1", "quantity": 10, "operationOnResource":
      [{"resourceId": "PRESS", "processDuration": {"fixedDur": ")";
  writeFile("input/operation.json",
            "[{\"operationId\": \"T\", \"operationCode\": \"T\", " + record + R"(02:00:00"}}]},
              {"operationId": "T_1", "operationCode": "T", "parentId": "T", )" + record + R"(02:00:00"}}]},
              {"operationId": "F", "operationCode": "F", )" + record + R"(60:00:00"}}]},
              {"operationId": "G", "operationCode": "G", )" + record + R"(03:00:00"}}]}])");
  writeFile("input/operationsNeedSchedule.json", R"(["T", "F", "G"])");
  writeFile("input/resource.json", R"({"singleResources": [{"resourceId": "PRESS", "resourceCode": "PRESS",
      "subTaskTypes": ["processSchedule"],
      "fixedSchedules": [{"processSchedule": {"operationId": "T_1",
          "occupyTime": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 10:00:00"}]}}],
      "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"},
                         {"timeBegin": "2026-01-06 08:00:00", "timeEnd": "2026-01-06 16:00:00"}]}]})");
  const std::vector<std::string> chain = {
      R"({"confLoader": {"scheduleDirection": "Positive", "operationAssignStrategy": "EarliestAvailable",
          "resourceSelectionStrategy": [{"earliestAvailable": {}}], "beginTime": "2026-01-05 00:00:00",
          "endTime": "2026-01-10 00:00:00", "inputFolder": "./input", "outputFolder": "./output"}})",
      R"({"dataLoader": {"inputFolder": "./input"}})",
      R"({"solver4Rule": {}})",
      R"({"overCapacityProductionModule": {"maxProcessEfficiency": 1.2, "step": 0.1}})"};
  aps::ApsContext context;
  testing::internal::CaptureStdout();
  for (const std::string& settings : chain) {
    aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(aps::RegistersKey::MODULE, settings)
        ->process(&context);
  }
  testing::internal::GetCapturedStdout();

  std::vector<std::string> pieces;
  for (const aps::Operation* operation : context.getAllOperations()) {
    if (operation->getType() != aps::Operation::SUB_OPERATION || !operation->getSchedule()) continue;
    if (operation->getSchedule()->getAssignedResources().empty()) continue;
    pieces.push_back(operation->getId() + " " +
                     boost::posix_time::to_simple_string(operation->getSchedule()->beginTime()));
  }
  EXPECT_EQ((std::vector<std::string>{"T_1 2026-Jan-05 08:00:00", "G_0 2026-Jan-05 10:00:00"}), pieces);
  EXPECT_EQ(2u, context.resources.front()->getCurentSolution()->getAllSchedules().size()) << "each placed once";

  aps::JsonValueBuilder result;
  result.beginObject();
  result.key("operations");
  algorithm::ApsResultDumper::writeOperations(context, result);
  result.endObject();
  plancheck::PlanInput input = plancheck::readPlanInput("input");
  EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(result.take(), input));
}

}  // namespace
}  // namespace algorithm_test
