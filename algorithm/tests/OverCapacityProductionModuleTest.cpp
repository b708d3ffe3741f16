// "overCapacityProductionModule": passes of raised calendar efficiency while
// a backlog operation with candidates stays unplaced, bounded by
// "maxProcessEfficiency"; a pass never leaves the plan worse than it found
// it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FrozenPiecePlant.h"
#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/OverCapacityProductionModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Solution.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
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
      {R"({"maxProcessEfficiency": 1.1, "step": 0.1})", 1, 1.1},
      // 1.4 - 1.0 and 1.2 - 1.0 fall just below 0.4 and 0.2 in binary: the
      // bound still allows those passes.
      {R"({"maxProcessEfficiency": 1.4, "step": 0.2})", 2, 1.2 * 1.4},
      {R"({"maxProcessEfficiency": 1.2, "step": 0.2})", 1, 1.2},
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

// A configuration that cannot raise (a "step" of zero or below lowers or
// keeps the capacity; a "maxProcessEfficiency" below 1 + "step" allows no
// pass) is refused while "conf.json" is read, naming the key. So is one
// that allows too many passes (each re-plans the whole backlog) or whose
// compounded raises would plan work in next to no time.
TEST_F(OverCapacity, BindingRefusesSettingsThatCannotRaiseOrRaiseWithoutBound) {
  struct Row {
    const char* settings;
    const char* error;  // "" when the configuration is taken
  };
  const Row rows[] = {
      {R"({"maxProcessEfficiency": 1.5, "step": -0.1})",
       "conf.json.modules.1.step -0.1 cannot raise: each pass multiplies a slot's efficiency by 1 plus the steps "
       "added so far, so a \"step\" of 0 or below keeps or lowers the capacity; give a \"step\" above 0"},
      {R"({"maxProcessEfficiency": 0.5, "step": -0.6})",
       "conf.json.modules.1.step -0.6 cannot raise: each pass multiplies a slot's efficiency by 1 plus the steps "
       "added so far, so a \"step\" of 0 or below keeps or lowers the capacity; give a \"step\" above 0"},
      {R"({"maxProcessEfficiency": 1000, "step": 0})",
       "conf.json.modules.1.step 0 cannot raise: each pass multiplies a slot's efficiency by 1 plus the steps "
       "added so far, so a \"step\" of 0 or below keeps or lowers the capacity; give a \"step\" above 0"},
      {R"({"maxProcessEfficiency": 1.5})",
       "conf.json.modules.1.step 0 cannot raise: each pass multiplies a slot's efficiency by 1 plus the steps "
       "added so far, so a \"step\" of 0 or below keeps or lowers the capacity; give a \"step\" above 0"},
      {R"({})",
       "conf.json.modules.1.step 0 cannot raise: each pass multiplies a slot's efficiency by 1 plus the steps "
       "added so far, so a \"step\" of 0 or below keeps or lowers the capacity; give a \"step\" above 0"},
      {R"({"step": 0.1})",
       "conf.json.modules.1.maxProcessEfficiency 1 with \"step\" 0.1 allows no pass: the first would raise a "
       "slot's efficiency 1.1-fold, more than \"maxProcessEfficiency\"; give at least 1 + \"step\""},
      {R"({"maxProcessEfficiency": 0.5, "step": 0.1})",
       "conf.json.modules.1.maxProcessEfficiency 0.5 with \"step\" 0.1 allows no pass: the first would raise a "
       "slot's efficiency 1.1-fold, more than \"maxProcessEfficiency\"; give at least 1 + \"step\""},
      {R"({"maxProcessEfficiency": 10, "step": 1})",
       "conf.json.modules.1.step 1 with \"maxProcessEfficiency\" 10 allows 9 passes whose raises compound to "
       "3.6288e+06 times a slot's efficiency, more than 1000: work would be planned in next to no time; raise less "
       "per pass or lower \"maxProcessEfficiency\""},
      {R"({"maxProcessEfficiency": 100, "step": 0.00001})",
       "conf.json.modules.1.step 1e-05 with \"maxProcessEfficiency\" 100 allows more than 100 passes, each a whole "
       "re-plan of the backlog: raise more per pass or lower \"maxProcessEfficiency\""},
      {R"({"maxProcessEfficiency": 1.0001, "step": 0.000001})", ""},  // 100 passes, raised 1.005-fold
      {R"({"maxProcessEfficiency": 1.0002, "step": 0.000001})",
       "conf.json.modules.1.step 1e-06 with \"maxProcessEfficiency\" 1.0002 allows more than 100 passes, each a "
       "whole re-plan of the backlog: raise more per pass or lower \"maxProcessEfficiency\""},
      {R"({"maxProcessEfficiency": 6, "step": 1})", ""},  // 2 x 3 x 4 x 5 x 6 = 720
      {R"({"maxProcessEfficiency": 7, "step": 1})",
       "conf.json.modules.1.step 1 with \"maxProcessEfficiency\" 7 allows 6 passes whose raises compound to 5040 "
       "times a slot's efficiency, more than 1000: work would be planned in next to no time; raise less per pass or "
       "lower \"maxProcessEfficiency\""},
      {R"({"maxProcessEfficiency": 1.1, "step": 0.1})", ""},  // one pass
      // 1 + "step" exactly, though the difference to 1 falls below "step"
      // in binary.
      {R"({"maxProcessEfficiency": 1.2, "step": 0.2})", ""},
      {R"({"maxProcessEfficiency": 1.4, "step": 0.4})", ""},
      {R"({"maxProcessEfficiency": 1.15, "step": 0.15})", ""},
      {R"({"maxProcessEfficiency": 1.3, "step": 0.3})", ""},
      {R"({"maxProcessEfficiency": 1.199, "step": 0.2})",
       "conf.json.modules.1.maxProcessEfficiency 1.199 with \"step\" 0.2 allows no pass: the first would raise a "
       "slot's efficiency 1.2-fold, more than \"maxProcessEfficiency\"; give at least 1 + \"step\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    writeFile("conf.json", std::string(R"({"modules": [{"confLoader": {"outputFolder": "out"}}, )") +
                               R"({"overCapacityProductionModule": )" + row.settings + "}]}");
    const testsupport::Thrown thrown = testsupport::thrownBy([] {
      libkestrel::ModuleExecutor executor(aps::RegistersManager::getRegister(aps::RegistersKey::MODULE), "conf.json",
                                          true);
    });
    EXPECT_EQ(row.error, thrown.what);
    if (*row.error) {
      EXPECT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type;
    }
  }
}

// The plan found came from another order than the one the module's rule
// solver follows (a planner's, or an earlier step's): B and C fill M1 and A
// waits. The pass re-plans A first, which leaves no room for B and C and so
// places less: it is undone, calendars included, and the plan stays as
// found.
TEST_F(OverCapacity, APassThatPlacesLessLeavesThePlanAsItFoundIt) {
  resource("M1", {{at(8), at(12)}});
  aps::ApsContext context;
  plan(context, {op("A", on({"M1"}, "03:00:00")), op("B", on({"M1"}, "02:00:00")), op("C", on({"M1"}, "02:00:00"))},
       {"B", "C", "A"});
  context.backlogOperations.sort([](const auto& a, const auto& b) { return a->getId() < b->getId(); });
  const std::vector<std::string> found = {placement(*find(context, "A")), placement(*find(context, "B")),
                                          placement(*find(context, "C"))};
  ASSERT_EQ((std::vector<std::string>{"-", "M1 2021-Mar-04 08:00:00-10:00:00", "M1 2021-Mar-04 10:00:00-12:00:00"}),
            found);
  const std::vector<std::string> reasonsOfA = reasons(*find(context, "A"));
  ASSERT_FALSE(reasonsOfA.empty());

  const Outcome outcome = run(R"({"maxProcessEfficiency": 1.5, "step": 0.1})", context);
  EXPECT_EQ(1, outcome.passes);
  EXPECT_EQ(std::vector<double>{1.0}, outcome.efficiencies);
  EXPECT_EQ(found, (std::vector<std::string>{placement(*find(context, "A")), placement(*find(context, "B")),
                                             placement(*find(context, "C"))}));
  EXPECT_EQ(reasonsOfA, reasons(*find(context, "A")));
  EXPECT_TRUE(reasons(*find(context, "B")).empty());
  EXPECT_TRUE(reasons(*find(context, "C")).empty());
  EXPECT_EQ(2u, context.resources.front()->getCurentSolution()->getAllSchedules().size());
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

// Raised 1000-fold, a cut of 4 seconds would take 4 milliseconds: the result,
// written to the second, would show all three cuts placed without time. The
// pass is undone and the plan keeps the two cuts that fit and the third's
// reason.
TEST_F(OverCapacity, NoRaiseTakesAPieceBelowASecond) {
  resource("M1", {{at(8), at(8, 0, 10)}});
  aps::ApsContext context;
  plan(context, {op("A", on({"M1"}, "00:00:04")), op("B", on({"M1"}, "00:00:04")), op("C", on({"M1"}, "00:00:04"))},
       {"A", "B", "C"});
  context.resources.front()->variableWorkingHours = true;
  ASSERT_EQ("-", placement(*find(context, "C")));
  const std::vector<std::string> reasonsOfC = reasons(*find(context, "C"));
  ASSERT_FALSE(reasonsOfC.empty());

  const Outcome outcome = run(R"({"maxProcessEfficiency": 1000, "step": 999})", context);
  EXPECT_EQ(1, outcome.passes);
  EXPECT_EQ(std::vector<double>{1.0}, outcome.efficiencies);
  EXPECT_EQ("M1 2021-Mar-04 08:00:00-08:00:04", placement(*find(context, "A")));
  EXPECT_EQ("M1 2021-Mar-04 08:00:04-08:00:08", placement(*find(context, "B")));
  EXPECT_EQ("-", placement(*find(context, "C")));
  EXPECT_EQ(reasonsOfC, reasons(*find(context, "C")));
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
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

TEST_F(FrozenPiecePlant, OverCapacityPassesKeepFrozenPiecesWhereTheyAre) {
  aps::ApsContext context;
  run(context, {R"({"overCapacityProductionModule": {"maxProcessEfficiency": 1.2, "step": 0.1}})"});
  EXPECT_EQ((std::vector<std::string>{"T_1 2026-Jan-05 08:00:00", "G_0 2026-Jan-05 10:00:00"}), placedPieces(context));
  EXPECT_EQ(2u, context.resources.front()->getCurentSolution()->getAllSchedules().size()) << "each placed once";
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

}  // namespace
}  // namespace algorithm_test
