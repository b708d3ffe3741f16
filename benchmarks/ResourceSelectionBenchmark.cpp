// The neighbourhood rules of resource selection on a long plan: each value
// locates the candidate in the plan of its resource by bisection over the
// plan's own entries, so the cost per candidate should grow with the
// logarithm of the plan, not with its length ("sameProductFirst" with a
// range also walks the entries within that range).
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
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
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "testsupport/Random.h"
#include "testsupport/Times.h"

namespace {

using algorithmtest::RankedOperation;
using namespace testsupport::timenames;

// One resource whose plan holds `planned` ten-minute pieces back to back,
// each of its own operation in one of a hundred sale orders and products,
// and `count` candidates at random places along the plan.
class NeighbourPlan {
 public:
  NeighbourPlan(int planned, int count) : resource_(boost::make_shared<aps::Resource>(false)) {
    typedef objweave::EnumHelper<aps::ScheduleTypeEnum> TypeWord;
    resource_->resourceId = "R1";
    resource_->subTaskTypes = {TypeWord(aps::ScheduleTypeEnum::processSchedule)};
    resource_->availableTimes = aps::Schedule::Block(testsupport::onDay(1, 0), testsupport::onDay(400, 0), 1);
    resource_->init(true);
    testsupport::Random random(17);
    const ptime start = testsupport::onDay(1, 0);
    for (int i = 0; i < planned; ++i) {
      const ptime begin = start + minutes(10 * i);
      auto piece = boost::make_shared<aps::ProcessSchedule>(minutes(10));
      piece->setTimeBlock(aps::Schedule::Block(begin, begin + minutes(10), 1));
      piece->setOperation(ordered("P" + std::to_string(i), random.below(100)));
      resource_->getCurentSolution()->addSchedule(piece.get(), true);
      pieces_.push_back(piece);
    }
    for (int i = 0; i < count; ++i) {
      auto record = boost::make_shared<aps::CandidateResourceImpl>();
      record->resourceId = resource_->resourceId;
      auto placement = boost::make_shared<aps::OperationSchedule>(
          ordered("C" + std::to_string(i), random.below(100)),
          boost::make_shared<aps::CandidateResources>(boost::make_shared<aps::CandidateResource>(record, resource_),
                                                      std::vector<boost::shared_ptr<aps::CandidateResource>>()));
      const ptime begin = start + minutes(random.below(10 * planned));
      auto piece = boost::make_shared<aps::ProcessSchedule>(minutes(10));
      piece->setTimeBlock(aps::Schedule::Block(begin, begin + minutes(10), 1));
      placement->processSchedule(piece.get());
      candidates.push_back(placement);
    }
  }

  // Plans refer to their pieces: empty them before the pieces go.
  ~NeighbourPlan() {
    for (const auto& piece : pieces_) resource_->getCurentSolution()->removeSchedule(piece.get(), true);
  }

  std::vector<boost::shared_ptr<aps::OperationSchedule>> candidates;

 private:
  aps::Operation* ordered(const std::string& id, int code) {
    auto op = RankedOperation::make(id);
    aps::WorkOrder& order = op->giveWorkOrder();
    order.saleOrderCode = "S" + std::to_string(code);
    order.product->productId = "M" + std::to_string(code);
    operations_.push_back(op);
    return op.get();
  }

  boost::shared_ptr<aps::Resource> resource_;
  std::vector<boost::shared_ptr<RankedOperation>> operations_;
  std::vector<boost::shared_ptr<aps::ProcessSchedule>> pieces_;
};

void valueEveryCandidate(benchmark::State& state, const std::string& rule) {
  const NeighbourPlan plan(static_cast<int>(state.range(0)), 1000);
  const auto strategy =
      aps::RegistersManager::createObj<boost::shared_ptr<aps::ResourceCompareStrategy>>(
          aps::RegistersKey::RESOURCE_COMPARE, rule);
  for (auto _ : state) {
    double sum = 0.0;
    for (const auto& candidate : plan.candidates) sum += strategy->getValue({candidate.get()});
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(plan.candidates.size()));
}

void BM_SameOrderFirst(benchmark::State& state) { valueEveryCandidate(state, R"({"sameOrderFirst": {}})"); }
void BM_SameProductFirst(benchmark::State& state) { valueEveryCandidate(state, R"({"sameProductFirst": {}})"); }
// Two hours either side: about 25 entries walked per candidate.
void BM_SameProductFirstWithinRange(benchmark::State& state) {
  valueEveryCandidate(state, R"({"sameProductFirst": {"searchRangeOnResource": "02:00:00"}})");
}

BENCHMARK(BM_SameOrderFirst)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameProductFirst)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameProductFirstWithinRange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
