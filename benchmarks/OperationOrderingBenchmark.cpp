// Sorting the waiting operations by the ordering rules that add a value up
// over the work order, the plan unit or the routing: 10^4 operations of 10^2
// work orders (four plan units of 25 operations each, chained along the
// routing, the first third of each chain placed and finished), through the
// kernel's selection sort, each rule alone and the eight as one list.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <list>
#include <string>
#include <vector>

#include "PlanUnitOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "testsupport/Random.h"
#include "testsupport/Times.h"

namespace {

using algorithmtest::PlanUnitOperation;
using namespace testsupport::timenames;
typedef aps::CompareStrategy<aps::OperationCompareParameter> OrderingRule;

const char* const kRules[] = {"urgencyForWorkOrder",      "prevBeginTime",         "leftCountForOperation",
                              "leftProcessDurForOperation", "spareTimeForWorkOrder", "minSlakeTimeForWorkOrder",
                              "leftDurForWorkOrder",      "prevFinishedProportion"};
constexpr int kRuleCount = sizeof(kRules) / sizeof(kRules[0]);

boost::shared_ptr<OrderingRule> ruleNamed(const std::string& name) {
  return aps::RegistersManager::createObj<boost::shared_ptr<OrderingRule>>(aps::RegistersKey::OPERATION_COMPARE,
                                                                           R"({")" + name + R"(": {}})");
}

// The plant: work orders with varied windows, operations with varied work.
struct Plant {
  static constexpr int kOrders = 100;
  static constexpr int kUnits = 4;
  static constexpr int kPerUnit = 25;

  Plant() : machine(boost::make_shared<aps::Resource>(false)) {
    machine->resourceId = "M1";
    machine->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    testsupport::Random random(41);
    for (int o = 0; o < kOrders; ++o) {
      auto order = boost::make_shared<aps::WorkOrder>();
      order->id = "WO" + std::to_string(o);
      order->earliestBeginTime = testsupport::onDay(1, 0);
      order->dueDate = testsupport::onDay(2 + random.below(30), 0);
      orders.push_back(order);
      for (int u = 0; u < kUnits; ++u) {
        auto unit = boost::make_shared<aps::PlanUnit>();
        unit->id = order->id + "-PU" + std::to_string(u);
        order->planUnits.push_back(unit);
        planUnits.push_back(unit.get());
        PlanUnitOperation* prev = nullptr;
        for (int i = 0; i < kPerUnit; ++i) {
          auto op = boost::make_shared<PlanUnitOperation>(unit->id + "-" + std::to_string(i));
          op->workOrder = order;
          op->planUnit = unit;
          op->work = minutes(10 + random.below(120));
          if (prev) op->prevs = boost::make_shared<std::vector<aps::Operation*>>(1, prev);
          if (i < kPerUnit / 3) {
            const ptime begin = testsupport::onDay(1, 0) + hours(i);
            op->schedule = boost::make_shared<aps::OperationSchedule>(op.get());
            auto piece = boost::make_shared<aps::ProcessSchedule>(op->work);
            piece->setTimeBlock(aps::Schedule::Block(begin, begin + op->work, 1));
            op->schedule->processSchedule(piece.get());
            op->schedule->assign2Resource(machine.get());
            op->addTag("finished");
          }
          waiting.push_back(op.get());
          unit->operations.push_back(op);
          prev = op.get();
        }
      }
    }
  }

  boost::shared_ptr<aps::Resource> machine;
  std::vector<boost::shared_ptr<aps::WorkOrder>> orders;
  std::list<aps::PlanUnit*> planUnits;
  std::list<aps::Operation*> waiting;
};

void sortWith(benchmark::State& state, const std::vector<boost::shared_ptr<OrderingRule>>& rules) {
  const Plant plant;
  aps::DefaultOperationSelectStrategy selection;
  selection.strategies = rules;
  for (auto _ : state) {
    std::list<aps::Operation*> operations = plant.waiting;
    aps::OperationSortParameter parameter(operations, plant.planUnits);
    selection.sort(parameter);
    benchmark::DoNotOptimize(operations.front());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(plant.waiting.size()));
}

// One rule alone; the argument is its place in kRules.
void BM_SortByAggregateRule(benchmark::State& state) {
  const char* name = kRules[state.range(0)];
  state.SetLabel(name);
  sortWith(state, {ruleNamed(name)});
}
BENCHMARK(BM_SortByAggregateRule)->DenseRange(0, kRuleCount - 1)->Unit(benchmark::kMillisecond);

// The eight rules as one list, in the order of kRules.
void BM_SortByAllAggregateRules(benchmark::State& state) {
  std::vector<boost::shared_ptr<OrderingRule>> rules;
  for (const char* name : kRules) rules.push_back(ruleNamed(name));
  sortWith(state, rules);
}
BENCHMARK(BM_SortByAllAggregateRules)->Unit(benchmark::kMillisecond);

}  // namespace
