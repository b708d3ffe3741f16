// Each optimiser of the local search on synthetic plants (SyntheticPlant.h)
// solved by the plant's own chain ("solver4Rule"), the result writer left
// out. One iteration is one `optimize` of the operation in the middle of the
// first resource's sequence, as the search hands it a member: the resource
// limited to its plan and the checkpoints saved beforehand (untimed), the
// search's mean taken by the optimiser's own kind of score. Trials re-plan
// through the adjustment engine; a kept trial stays for the next iteration.
// The inventory-limit optimiser's score, which only a customer plug-in
// registers, is stood in for by minus the hours an operation ends before
// its work order is due.
//
// Counters: "trials" and "kept" per call, "sequence" (operations on the
// resource).
//
// Only `optimize` is timed; its CPU figure is the whole process's, the
// pool's workers included. Measure pinned to one core (taskset -c N) with
// --benchmark_repetitions=3 or more and compare the least figures of each
// size.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <json/value.h>
#include <json/writer.h>
#include <log4cplus/spi/loggingevent.h>

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"
#include "algorithm/InitModule.h"
#include "algorithm/localOptimizer/MainResourcesLimit.h"
#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"
#include "algorithm/registers/OptimizerModules.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/IEvaluationFunctionWithWeight.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonDecodeBinder.h"
#include "objweave/JsonFile.h"

namespace {

// Minus the whole hours from an operation's end to its work order's due date.
class BenchHeldStockScore : public aps::IEvaluationFunctionWithWeight {
 public:
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext*) const override {
    const boost::shared_ptr<aps::WorkOrder> order = operation->getWorkOrder();
    const boost::posix_time::time_duration held = order->dueDate - operation->getSchedule()->endTime();
    return held.is_special() || held.is_negative() ? 0.0 : -static_cast<double>(held.hours());
  }
};

std::string optimizerKindsFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "optimizer-kinds-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, 50);
  });
}

void optimizeOnSyntheticPlant(benchmark::State& state, const char* optimizer, const char* score) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const std::string folder = optimizerKindsFolder(operations);
  objweave::ClassRegister& scores =
      aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY);
  const auto restoreScores = scores.backup();
  scores.regClassWithFactory("evaluationFunctionForInventoryLimit",
                             new objweave::ObjFactoryT<BenchHeldStockScore>(Json::Value()));
  // Trials and kept trials, from their INFO lines.
  bench::LogPrefixCounter* counter =
      new bench::LogPrefixCounter({LOG4CPLUS_TEXT("当前调整任务:"), LOG4CPLUS_TEXT("局部优化原始评分为:")});
  const log4cplus::SharedAppenderPtr appender(counter);
  std::size_t sequence = 0;
  try {
    const bench::QuietPlantRun quiet(folder, appender);
    aps::ApsContext context;
    bench::runPlantChain(folder, context);
    objweave::JsonDecodeBinder decoder;
    const boost::shared_ptr<algorithm::OptimizerBase> mover(
        aps::Singleton<algorithm::OptimizerModules>::instance().createObj<algorithm::OptimizerBase>(
            optimizer, Json::Value(Json::objectValue), &decoder));
    const auto mean = aps::RegistersManager::createObj<boost::shared_ptr<aps::IEvaluationFunction>>(
        aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY, std::string("{\"") + score + "\": {}}");
    mover->init(&context);
    aps::Resource* resource = context.resources.front().get();
    for (aps::Operation* operation : context.getSubOperations()) {
      const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
      if (schedule && schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule)) {
        schedule->updateForwardProperties();
      }
    }
    double best = mean->getScoreMean(context.getOriginalSubOperations(), &context);
    counter->reset();
    for (auto _ : state) {
      state.PauseTiming();
      {
        const algorithm::MainResourcesLimit limit(resource);
        const algorithm::OptimizerBase::OperationWithContainer located =
            mover->getOperationInfo(resource->getOperations(boost::shared_ptr<std::string>(), true).front());
        sequence = located.operations->size();
        aps::Operation* middle = (*located.operations)[sequence / 2].get();
        state.ResumeTiming();
        benchmark::DoNotOptimize(mover->optimize(middle, &context, mean.get(), best));
        state.PauseTiming();
      }
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["trials"] = static_cast<double>(counter->count(0)) / calls;
  state.counters["kept"] = static_cast<double>(counter->count(1)) / calls;
  state.counters["sequence"] = static_cast<double>(sequence);
}

void BM_OptimizerForDueDate(benchmark::State& state) {
  optimizeOnSyntheticPlant(state, "optimizerForDueDate", "evaluationFunctionForDueDate");
}
void BM_OptimizerForHasGapWithPrevOperation(benchmark::State& state) {
  optimizeOnSyntheticPlant(state, "optimizerForHasGapWithPrevOperation",
                           "evaluationFunctionForHasGapWithPrevOperation");
}
void BM_OptimizerForSwitchTask(benchmark::State& state) {
  optimizeOnSyntheticPlant(state, "optimizerForSwitchTask", "evaluationFunctionForSwitchTask");
}
void BM_OptimizerForWaitingMaterial(benchmark::State& state) {
  optimizeOnSyntheticPlant(state, "optimizerForWaitingMaterial", "evaluationFunctionForWaitingMaterial");
}
void BM_OptimizerForInventoryLimit(benchmark::State& state) {
  optimizeOnSyntheticPlant(state, "optimizerForInventoryLimit", "evaluationFunctionForInventoryLimit");
}

BENCHMARK(BM_OptimizerForDueDate)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_OptimizerForHasGapWithPrevOperation)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_OptimizerForSwitchTask)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_OptimizerForWaitingMaterial)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_OptimizerForInventoryLimit)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime();

}  // namespace
