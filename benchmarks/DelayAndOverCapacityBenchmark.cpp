// Two plan-adjustment modules on synthetic plants (SyntheticPlant.h) of N
// operations over 10 resources, each timed after the plant's own chain up to
// its solver has run untimed (bench::timeLastModule), console muted, root
// logger at INFO into a null appender.
//
// BM_DelayAnalysis: "delayAnalysisModule": every split undone, a backward
// and a forward plan of the whole backlog on clones, the windows written,
// each plan undone again. Counter "windows": operations given a window per
// second.
//
// BM_OverCapacityPass: one pass of "overCapacityProductionModule"
// ("maxProcessEfficiency" 1.1, "step" 0.1) on the plant with one more
// operation that never fits: every calendar slot raised, the backlog's
// pieces taken off, every plan's free time rebuilt and the backlog planned
// again. Counter "placed": pieces placed per second; "raise": the first
// resource's first slot efficiency afterwards (1.1 when the pass ran).
// BM_OverCapacityMostPasses: the most passes a configuration may ask for
// ("maxProcessEfficiency" 1.0001, "step" 0.000001: 100 passes) on the plant
// with the operation that never fits, so every pass runs. Counter "raise"
// as above (about 1.005 after the hundred passes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonFile.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

constexpr int kAdjustResources = 10;

// The synthetic plant, with one operation more when `withNeverFitting`: a
// step of work order W0 needing longer than the horizon on R0.
std::string adjustFolder(int operations, bool withNeverFitting) {
  static bench::InputFolders<std::pair<int, bool>> folders;
  return folders.folderFor({operations, withNeverFitting}, "plan-adjust-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, kAdjustResources);
    if (!withNeverFitting) return;
    const boost::filesystem::path input = dir / "input";
    std::string records = objweave::JsonFile::readText((input / "operation.json").string()).text;
    records.insert(records.rfind(']'),
                   R"(,{"operationId":"NEVER","operationCode":"N","workOrderId":"W0","planUnitId":"W0-U",)"
                   R"("quantity":1,"operationOnResource":[{"resourceId":"R0","resourceType":"mainResource",)"
                   R"("processDuration":{"taskDurationEffective":{"dur":"99999:00:00","quantity":1}}}]})");
    bench::writeText(input / "operation.json", records);
    std::string backlog = objweave::JsonFile::readText((input / "operationsNeedSchedule.json").string()).text;
    backlog.insert(backlog.rfind(']'), R"(,"NEVER")");
    bench::writeText(input / "operationsNeedSchedule.json", backlog);
  });
}

// The plant's chain up to its solver, then `last`.
bench::PlantChain adjustChain(const std::string& folder, const Json::Value& last) {
  bench::PlantChain chain = bench::plantChain(folder);
  chain.push_back(bench::makeModule(last));
  return chain;
}

void BM_DelayAnalysis(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const std::string folder = adjustFolder(operations, false);
  Json::Value last;
  last["delayAnalysisModule"] = Json::Value(Json::objectValue);
  std::uint64_t windows = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    windows = bench::timeLastModule(
        state, [&] { return adjustChain(folder, last); },
        [](const aps::ApsContext& context, const bench::PlantChain&) { return context.operations.size(); });
  }
  state.counters["windows"] = benchmark::Counter(static_cast<double>(windows) / static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OverCapacityPass(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const std::string folder = adjustFolder(operations, true);
  Json::Value last;
  last["overCapacityProductionModule"]["maxProcessEfficiency"] = 1.1;
  last["overCapacityProductionModule"]["step"] = 0.1;
  std::uint64_t placed = 0;
  double raise = 0.0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state, [&] { return adjustChain(folder, last); },
        [&raise](const aps::ApsContext& context, const bench::PlantChain&) {
          raise = context.resources.front()->availableTimes.time_slots_.front().efficiency;
          return bench::placedPieces(context);
        });
  }
  state.counters["raise"] = raise;
  state.counters["placed"] = benchmark::Counter(static_cast<double>(placed) / static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OverCapacityMostPasses(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const std::string folder = adjustFolder(operations, true);
  Json::Value last;
  last["overCapacityProductionModule"]["maxProcessEfficiency"] = 1.0001;
  last["overCapacityProductionModule"]["step"] = 0.000001;
  double raise = 0.0;
  {
    const bench::QuietPlantRun quiet(folder);
    bench::timeLastModule(
        state, [&] { return adjustChain(folder, last); },
        [&raise](const aps::ApsContext& context, const bench::PlantChain&) {
          raise = context.resources.front()->availableTimes.time_slots_.front().efficiency;
          return bench::placedPieces(context);
        });
  }
  state.counters["raise"] = raise;
}

BENCHMARK(BM_DelayAnalysis)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_OverCapacityPass)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_OverCapacityMostPasses)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

}  // namespace
