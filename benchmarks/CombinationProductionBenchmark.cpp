// Combination production on plants of furnace work (CombinationPlant.h): N
// operations in five-step routings, F furnaces (and as many machines), C
// combinations of two tempers each. The plant is read by its own
// "confLoader", "dataLoader" and "ruleLoader" outside the timing; console
// muted, root logger at INFO into a null appender.
//
// - BM_CombinationPreProcess times "preProcess4CombinationProduction"
//   before the solve: reading the file and routing the combinations in
//   place of their members, linear in operations plus members.
// - BM_GroupScheduleDetective times "groupScheduleDetectiveModule" after a
//   first solve (untimed): finding the runs on the furnaces, taking the plan
//   down and its three solver passes, which dominate.
//
// Counter "combinations": combination records the module left per run.
#include <benchmark/benchmark.h>
#include <json/value.h>

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "BenchInputFolders.h"
#include "CombinationPlant.h"
#include "QuietPlantRun.h"
#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/Module.h"

namespace {

std::string combinationFolder(int operations, int furnaces, int combinations) {
  static bench::InputFolders<std::tuple<int, int, int>> folders;
  return folders.folderFor({operations, furnaces, combinations}, "combination-bench",
                           [&](const boost::filesystem::path& dir) {
                             bench::CombinationPlant::write(dir, operations, furnaces, combinations);
                           });
}

// The plant's chain with the solver replaced by the pre-processing.
bench::PlantChain preProcessChain(const std::string& folder) {
  return bench::plantChain(folder, [](Json::Value& module) {
    if (!module.isMember("solver4Rule")) return;
    module = Json::Value();
    module["preProcess4CombinationProduction"] = Json::Value(Json::objectValue);
  });
}

// The plant's chain up to its solver, then the detection.
bench::PlantChain detectionChain(const std::string& folder) {
  bench::PlantChain chain = bench::plantChain(folder);
  Json::Value module;
  module["groupScheduleDetectiveModule"]["maxGroupDur"] = "08:00:00";
  chain.push_back(bench::makeModule(module));
  return chain;
}

template <class MakeChain>
void runCombinationBenchmark(benchmark::State& state, MakeChain makeChain) {
  const int operations = static_cast<int>(state.range(0));
  const int furnaces = static_cast<int>(state.range(1));
  const int combinations = static_cast<int>(state.range(2));
  algorithm::initModule();
  const std::string folder = combinationFolder(operations, furnaces, combinations);
  std::uint64_t made = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    made = bench::timeLastModule(
        state, [&] { return makeChain(folder); },
        [](const aps::ApsContext& context, const bench::PlantChain&) {
          return static_cast<std::uint64_t>(context.combinationInfos.size());
        });
  }
  state.counters["combinations"] = static_cast<double>(made) / static_cast<double>(state.iterations());
}

void BM_CombinationPreProcess(benchmark::State& state) { runCombinationBenchmark(state, preProcessChain); }
void BM_GroupScheduleDetective(benchmark::State& state) { runCombinationBenchmark(state, detectionChain); }

void combinationPlants(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1000, 20, 100});
  benchmark->Args({10000, 20, 1000});
}

BENCHMARK(BM_CombinationPreProcess)->Apply(combinationPlants)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GroupScheduleDetective)->Apply(combinationPlants)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
