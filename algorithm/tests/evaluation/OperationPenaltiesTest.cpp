// The scores the optimisers move operations by (gap after the routing,
// lateness, changeover, idle resource, early stock), created by their
// registered names and asked for their unweighted score in small hand-built
// plans: the worked examples, the cases each kind does not measure, and the
// special time values that must never make a broken placement the best.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScoredPlan.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/MultipleResource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/SwitchDur.h"

namespace {

using evaluationtest::ScoredPlan;
using testsupport::onDay;
using namespace testsupport::timenames;
typedef std::function<const aps::Operation*(ScoredPlan&)> PenaltyScene;

const double kPenaltyLowest = std::numeric_limits<double>::lowest();

boost::shared_ptr<algorithm::EvaluationFunctionWithWeight> penaltyNamed(const std::string& name,
                                                                        const std::string& settings) {
  return aps::RegistersManager::createObj<boost::shared_ptr<algorithm::EvaluationFunctionWithWeight>>(
      aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY, "{\"" + name + "\": " + settings + "}");
}

aps::Schedule::Block penaltyBlock(ptime begin, ptime end) {
  return aps::Schedule::Block({utility::TimeSlotWithEfficiency(begin, end, 1, true, 1.0,
                                                               boost::shared_ptr<std::string>(), end - begin,
                                                               boost::shared_ptr<utility::TimeSlot>())});
}

// An operation of its own work order (due at `due`) in the plan.
boost::shared_ptr<evaluationtest::ScoredOperation> penaltyOperation(ScoredPlan& plan, const std::string& id,
                                                                    ptime due = onDay(20, 0)) {
  const auto order = plan.order("WO-" + id, aps::Product::TypeEnum::FinishedProduct);
  order->dueDate = due;
  return plan.operation(id, plan.unit(order));
}

// Places `op` on `main` with process [begin, end), a setup piece of `setup`
// before it and a cleanup piece of `cleanup` after it (none for zero), all
// entered into main's plan.
void placeWithSwitches(ScoredPlan& plan, const boost::shared_ptr<aps::Operation>& op,
                       const boost::shared_ptr<aps::Resource>& main, ptime begin, ptime end, time_duration setup,
                       time_duration cleanup) {
  const auto placement = plan.place(op, main, begin, end, {}, false);
  if (!setup.is_zero()) {
    auto piece = aps::TBQ_SharedNew<aps::SetupSchedule>(setup);
    piece->setTimeBlock(penaltyBlock(begin - setup, begin));
    placement->setupSchedule(piece.get());
  }
  if (!cleanup.is_zero()) {
    auto piece = aps::TBQ_SharedNew<aps::CleanupSchedule>(cleanup);
    piece->setTimeBlock(penaltyBlock(end, end + cleanup));
    placement->cleanupSchedule(piece.get());
  }
  main->getCurentSolution()->addSchedule(placement.get(), true);
}

// A resource taking setup, process and cleanup pieces, with a changeover
// table unless `withTable` is false.
boost::shared_ptr<aps::Resource> switchingResource(ScoredPlan& plan, bool withTable = true) {
  const auto made = plan.resource("M1");
  for (aps::ScheduleTypeEnum::Type type :
       {aps::ScheduleTypeEnum::setupSchedule, aps::ScheduleTypeEnum::cleanupSchedule}) {
    made->subTaskTypes.insert(objweave::EnumHelper<aps::ScheduleTypeEnum>(type));
  }
  if (withTable) made->switchDur = boost::make_shared<aps::SwitchDur>(false);
  return made;
}

// The scored operation with its own setup and cleanup, between a
// predecessor ending with `prevCleanup` and a successor starting with
// `nextSetup` on the same resource.
PenaltyScene switchScene(time_duration setup, time_duration cleanup, time_duration prevCleanup,
                         time_duration nextSetup, bool withTable = true) {
  return [=](ScoredPlan& plan) -> const aps::Operation* {
    const auto machine = switchingResource(plan, withTable);
    placeWithSwitches(plan, penaltyOperation(plan, "PREV"), machine, onDay(1, 6), onDay(1, 7), minutes(0),
                      prevCleanup);
    const auto op = penaltyOperation(plan, "OP");
    placeWithSwitches(plan, op, machine, onDay(1, 9), onDay(1, 10), setup, cleanup);
    placeWithSwitches(plan, penaltyOperation(plan, "NEXT"), machine, onDay(1, 12), onDay(1, 13), nextSetup,
                      minutes(0));
    return op.get();
  };
}

// The scored operation placed at 09:30 behind a routing predecessor (a split
// piece, as solvers place them, on another resource) whose placement lets it begin `wait` earlier; no
// predecessor with `linked` false.
PenaltyScene gapScene(time_duration wait, bool linked = true) {
  return [=](ScoredPlan& plan) -> const aps::Operation* {
    const auto prev = plan.piece(penaltyOperation(plan, "PREV"), "PREV-1");
    plan.place(prev, plan.resource("M1"), onDay(1, 6), onDay(1, 8));
    const auto op = penaltyOperation(plan, "OP");
    const ptime begin = onDay(1, 9) + minutes(30);
    const auto placement = plan.place(op, plan.resource("M2"), begin, begin + hours(1));
    if (linked) op->setPrev4Routing(prev.get());
    // what the search's refresh of the forward properties writes
    placement->getSchedule(aps::ScheduleTypeEnum::processSchedule)->setEarlistBeginTime(begin - wait);
    return op.get();
  };
}

// The scored operation ending at `end`, due at `due`, its own latest end at
// `latestEnd`.
PenaltyScene lateScene(ptime end, ptime due, ptime latestEnd = onDay(20, 0)) {
  return [=](ScoredPlan& plan) -> const aps::Operation* {
    const auto op = penaltyOperation(plan, "OP", due);
    plan.place(op, plan.resource("M1"), end - hours(1), end);
    op->setLatestEnd(latestEnd);
    return op.get();
  };
}

// The scored operation beginning `idle` after the end of the operation
// before it on a resource of kind `kind` (0 single, 2 multiple), marked
// "infinity" when `infinite`.
PenaltyScene idleScene(time_duration idle, int kind = 0, bool infinite = false) {
  return [=](ScoredPlan& plan) -> const aps::Operation* {
    boost::shared_ptr<aps::Resource> machine;
    if (kind == 2) {
      machine = boost::make_shared<aps::MultipleResource>();
      machine->resourceId = "M1";
      machine->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
      machine->availableTimes = penaltyBlock(onDay(-30, 0), onDay(60, 0));
      machine->init(true);
      plan.context.resources.push_back(machine);
    } else {
      machine = plan.resource("M1");
    }
    machine->setIsInfinity(infinite);
    plan.place(penaltyOperation(plan, "PREV"), machine, onDay(1, 6), onDay(1, 8));
    const auto op = penaltyOperation(plan, "OP");
    plan.place(op, machine, onDay(1, 8) + idle, onDay(1, 9) + idle);
    return op.get();
  };
}

// The scored operation whose saved placement ends at `savedEnd`, due at
// `due`; its current placement ends on the due date.
PenaltyScene stockScene(ptime savedEnd, ptime due) {
  return [=](ScoredPlan& plan) -> const aps::Operation* {
    const auto op = penaltyOperation(plan, "OP", due);
    const auto machine = plan.resource("M1");
    const auto saved = plan.place(op, machine, savedEnd - hours(1), savedEnd, {}, false);
    op->setOrignalSchedule(saved);
    plan.place(op, machine, due - hours(1), due);
    return op.get();
  };
}

PenaltyScene unplacedScene() {
  return [](ScoredPlan& plan) -> const aps::Operation* { return penaltyOperation(plan, "OP").get(); };
}

// An operation of no work order (no plan unit), placed, saved.
PenaltyScene orderlessScene() {
  return [](ScoredPlan& plan) -> const aps::Operation* {
    const auto op = plan.operation("OP");
    op->setOrignalSchedule(plan.place(op, plan.resource("M1"), onDay(1, 8), onDay(1, 9)));
    op->setLatestEnd(onDay(1, 0));
    return op.get();
  };
}

TEST(OperationPenalties, EachKindMeasuresItsOwnPenalty) {
  struct Case {
    const char* what;
    const char* kind;
    const char* settings;
    PenaltyScene scene;
    double expected;
  };
  const char* const gap = "evaluationFunctionForHasGapWithPrevOperation";
  const char* const due = "evaluationFunctionForDueDate";
  const char* const change = "evaluationFunctionForSwitchTask";
  const char* const idle = "evaluationFunctionForWaitingMaterial";
  const char* const stock = "evaluationFunctionForInventory";
  const ptime notADate(boost::posix_time::not_a_date_time);
  const std::vector<Case> cases = {
      {"90 min after the routing allows", gap, "{}", gapScene(minutes(90)), -5400.0},
      {"half a second after", gap, "{}", gapScene(milliseconds(500)), 0.0},
      {"no routing predecessor", gap, "{}", gapScene(minutes(90), false), 1.0},
      {"an unbounded wait counts its raw seconds", gap, "{}", gapScene(time_duration(boost::posix_time::pos_infin)),
       -9223372036854.0},
      {"unplaced, asked directly", gap, "{}", unplacedScene(), -1036800.0},

      {"by day: 23:59 on the due day", due, R"({"kpiForDay": true})", lateScene(onDay(2, 23, 59), onDay(2, 12)), 0.0},
      {"by day: 00:01 on the next day", due, R"({"kpiForDay": true})", lateScene(onDay(3, 0, 1), onDay(2, 12)), -1.0},
      {"by day: two days late", due, R"({"kpiForDay": true})", lateScene(onDay(4, 9), onDay(2, 12)), -2.0},
      {"by day: no due date", due, R"({"kpiForDay": true})", lateScene(onDay(4, 9), notADate), 0.0},
      {"by seconds: 1 min past the latest end", due, "{}", lateScene(onDay(2, 12, 1), onDay(1, 0), onDay(2, 12)),
       -60.0},
      {"by seconds: 500 ms past", due, "{}",
       lateScene(onDay(2, 12) + milliseconds(500), onDay(1, 0), onDay(2, 12)), 0.0},
      {"by seconds: in time", due, "{}", lateScene(onDay(2, 11), onDay(1, 0), onDay(2, 12)), 0.0},
      {"by seconds: a latest end that is no time", due, "{}", lateScene(onDay(2, 11), onDay(1, 0), notADate),
       kPenaltyLowest},
      {"unplaced", due, "{}", unplacedScene(), kPenaltyLowest},
      {"no work order", due, R"({"kpiForDay": true})", orderlessScene(), 0.0},
      {"no work order, by seconds", due, "{}", orderlessScene(), 0.0},

      {"10 + 5 own, 20 next, 3 before", change, "{}", switchScene(minutes(10), minutes(5), minutes(3), minutes(20)),
       -2280.0},
      {"neighbours without switch pieces", change, "{}", switchScene(minutes(10), minutes(5), minutes(0), minutes(0)),
       -900.0},
      {"no changeover table", change, "{}",
       switchScene(minutes(10), minutes(5), minutes(3), minutes(20), false), 0.0},
      {"unplaced", change, "{}", unplacedScene(), 0.0},

      {"45 min idle on a single resource", idle, "{}", idleScene(minutes(45)), -2700.0},
      {"no idle time", idle, "{}", idleScene(minutes(0)), 0.0},
      {"a multiple resource", idle, "{}", idleScene(minutes(45), 2), 0.0},
      {"an \"infinity\" resource", idle, "{}", idleScene(minutes(45), 0, true), 0.0},
      {"unplaced", idle, "{}", unplacedScene(), kPenaltyLowest},

      {"saved end a day before the due date", stock, "{}", stockScene(onDay(1, 20), onDay(2, 8)), 1000.0},
      {"saved end on the due date", stock, "{}", stockScene(onDay(2, 7), onDay(2, 8)), 0.0},
      {"saved end after the due date", stock, "{}", stockScene(onDay(3, 7), onDay(2, 8)), 0.0},
      {"tolerance 2, three days early", stock, R"({"toleranceDays": 2, "defaultCost": 50})",
       stockScene(onDay(1, 23), onDay(4, 1)), 50.0},
      {"tolerance 2, two days early", stock, R"({"toleranceDays": 2, "defaultCost": 50})",
       stockScene(onDay(2, 1), onDay(4, 23)), 0.0},
      {"no due date counts as early", stock, "{}", stockScene(onDay(2, 7), notADate), 1000.0},
      {"no saved placement", stock, "{}", lateScene(onDay(1, 9), onDay(9, 0)), 0.0},
      {"no work order", stock, "{}", orderlessScene(), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.what);
    ScoredPlan plan;
    const aps::Operation* op = c.scene(plan);
    const auto function = penaltyNamed(c.kind, c.settings);
    EXPECT_EQ(c.expected, function->getScoreWithoutWeight(op, &plan.context));
  }
}

}  // namespace
