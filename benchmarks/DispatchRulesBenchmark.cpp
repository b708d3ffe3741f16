// The two dispatch questions a solver asks most: ordering the operations
// that wait (the kernel's selection sort with three ordering rules by name)
// and ranking one operation's candidate placements by "loadBalance", which
// walks the whole plan of each candidate's resource.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "RankedOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "testsupport/Random.h"
#include "testsupport/Times.h"

namespace {

using algorithmtest::RankedOperation;
using namespace testsupport::timenames;
typedef aps::CompareStrategy<aps::OperationCompareParameter> OrderingRule;

template <class Rule>
boost::shared_ptr<Rule> ruleNamed(const std::string& key, const std::string& name) {
  return aps::RegistersManager::createObj<boost::shared_ptr<Rule>>(key, R"({")" + name + R"(": {}})");
}

// `count` operations whose work orders share few due dates and product
// priorities, so each of the three rules decides part of the pairs.
void BM_SortOperationsByThreeRules(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  testsupport::Random random(11);
  std::vector<boost::shared_ptr<RankedOperation>> owned;
  std::list<aps::Operation*> waiting;
  for (int i = 0; i < count; ++i) {
    auto op = RankedOperation::make("OP" + std::to_string(i));
    aps::WorkOrder& order = op->giveWorkOrder();
    order.dueDate = testsupport::onDay(1 + random.below(30), 0);
    order.product->priority = random.below(5);
    op->priority = random.below(100);
    owned.push_back(op);
    waiting.push_back(op.get());
  }
  aps::DefaultOperationSelectStrategy selection;
  selection.strategies = {ruleNamed<OrderingRule>(aps::RegistersKey::OPERATION_COMPARE, "dueDateForWorkOrder"),
                          ruleNamed<OrderingRule>(aps::RegistersKey::OPERATION_COMPARE, "priorityForProduct"),
                          ruleNamed<OrderingRule>(aps::RegistersKey::OPERATION_COMPARE, "priorityForOperation")};
  const std::list<aps::PlanUnit*> planUnits;
  for (auto _ : state) {
    std::list<aps::Operation*> operations = waiting;
    aps::OperationSortParameter parameter(operations, planUnits);
    selection.sort(parameter);
    benchmark::DoNotOptimize(operations.front());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SortOperationsByThreeRules)->Arg(10000)->Unit(benchmark::kMillisecond);

// Two resources whose plans hold `planned` pieces between them, back to
// back; `candidates` placements alternate between the two and the best is
// found by one pass of the weighted ranking.
void BM_RankCandidatesByLoadBalance(benchmark::State& state) {
  const int planned = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  typedef objweave::EnumHelper<aps::ScheduleTypeEnum> TypeWord;
  std::vector<boost::shared_ptr<aps::Resource>> resources;
  for (const char* id : {"R1", "R2"}) {
    auto resource = boost::make_shared<aps::Resource>(false);
    resource->resourceId = id;
    resource->subTaskTypes = {TypeWord(aps::ScheduleTypeEnum::processSchedule)};
    resource->availableTimes = aps::Schedule::Block(testsupport::onDay(1, 0), testsupport::onDay(400, 0), 1);
    resource->init(true);
    resources.push_back(resource);
  }
  RankedOperation work("PLANNED");
  std::vector<boost::shared_ptr<aps::ProcessSchedule>> pieces;
  for (int i = 0; i < planned; ++i) {
    const ptime begin = testsupport::onDay(1, 0) + minutes(10 * (i / 2));
    auto piece = boost::make_shared<aps::ProcessSchedule>(minutes(10));
    piece->setTimeBlock(aps::Schedule::Block(begin, begin + minutes(10), 1));
    piece->setOperation(&work);
    resources[i % 2]->getCurentSolution()->addSchedule(piece.get(), true);
    pieces.push_back(piece);
  }
  RankedOperation op("OP");
  std::vector<boost::shared_ptr<aps::OperationSchedule>> candidates;
  for (int i = 0; i < count; ++i) {
    const boost::shared_ptr<aps::Resource>& resource = resources[i % 2];
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = resource->resourceId;
    auto placement = boost::make_shared<aps::OperationSchedule>(
        &op, boost::make_shared<aps::CandidateResources>(boost::make_shared<aps::CandidateResource>(record, resource),
                                                         std::vector<boost::shared_ptr<aps::CandidateResource>>()));
    candidates.push_back(placement);
  }
  aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> ranking;
  ranking.strategies = {ruleNamed<aps::ResourceCompareStrategy>(aps::RegistersKey::RESOURCE_COMPARE, "loadBalance")};
  for (auto _ : state) {
    const aps::OperationSchedule* best = candidates.front().get();
    for (const auto& candidate : candidates) {
      if (ranking.compare({candidate.get(), best}) == 0) best = candidate.get();
    }
    benchmark::DoNotOptimize(best);
  }
  state.SetItemsProcessed(state.iterations() * count);
  // Plans refer to their pieces: empty them before the pieces go.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    resources[i % 2]->getCurentSolution()->removeSchedule(pieces[i].get(), true);
  }
}
BENCHMARK(BM_RankCandidatesByLoadBalance)->Args({10000, 1000})->Unit(benchmark::kMillisecond);

}  // namespace
