// "localOptimizer" on synthetic plants (SyntheticPlant.h) solved by the
// plant's own chain ("solver4Rule"), the result writer left out.
//
// BM_LocalSearchIteration times one draw of the search: every placed split
// operation scored on the process-wide pool, the lowest groups kept and one
// drawn. BM_LocalSearchRun times the whole module: 10 members in a row
// without gain end it; one optimiser walks back, then forward, two trials
// each way, every trial re-planned by the adjustment engine and judged by
// the plan's mean. The scores are the residence time's, the same for search
// and optimiser: the plant's products have no base residence time, so every
// operation scores the same and every trial is rolled back, the search's
// costly road. Counters: "trials" and "members" (per
// run), "candidates" (scored per draw) and "lowest" (kept for the draw),
// "threads" (the pool's workers).
//
// Only the module's own run is timed (the plant's chain runs untimed before
// it); its CPU figure is the whole process's, the pool's workers included.
// Measure pinned to one core (taskset -c N) with --benchmark_repetitions=3 or
// more and compare the least figures of each size.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>
#include <json/writer.h>
#include <log4cplus/spi/loggingevent.h>

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"
#include "algorithm/InitModule.h"
#include "algorithm/localOptimizer/LocalOptimizer.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForResidenceTime.h"
#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"
#include "algorithm/module/LocalOptimizerModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/json/JsonHelpers.h"
#include "libkestrel/module/Module.h"
#include "libkestrel/utility/Roulette.h"
#include "objweave/JsonFile.h"
#include "testsupport/Binding.h"

namespace {

const char* const kLocalSearchScore = "{}";

// Walks back, then forward, scoring by residence time.
class LocalSearchBenchOptimizer : public algorithm::OptimizerBase {
 public:
  bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                double& best) const override {
    return optimizerPrevThenNext(operation, context, best, evaluation);
  }
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override {
    return boost::make_shared<algorithm::EvaluationFunctionForResidenceTime>();
  }
};

objweave::ClassRegister& localSearchBenchOptimizers() {
  static objweave::ClassRegister classes;
  if (classes.getTable().empty()) classes.regClass<LocalSearchBenchOptimizer>("benchOptimizer");
  return classes;
}

std::string localSearchBenchFolder(int operations, int resources) {
  static bench::InputFolders<std::pair<int, int>> folders;
  return folders.folderFor({operations, resources}, "local-search-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, resources);
  });
}

Json::Value localSearchSettings() {
  Json::Value optimizer = libkestrel::Str2Json(kLocalSearchScore);
  optimizer["maxSearchCount"] = 2;
  Json::Value settings(Json::objectValue);
  settings["optimizers"].append(Json::Value(Json::objectValue))["benchOptimizer"] = optimizer;
  settings["stopCountWithoutBatterSolutions"] = 10;
  settings["evaluationFunctions"].append(Json::Value(Json::objectValue))["residenceTime"] =
      libkestrel::Str2Json(kLocalSearchScore);
  return settings;
}

void BM_LocalSearchIteration(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const std::string folder = localSearchBenchFolder(operations, 50);
  const bench::QuietPlantRun quiet(folder);
  try {
    aps::ApsContext context;
    bench::runPlantChain(folder, context);
    algorithm::LocalOptimizer search;
    testsupport::decodeInto(localSearchSettings(), search, false, &localSearchBenchOptimizers());
    const std::vector<aps::Operation*> candidates = context.getSubOperations();
    libkestrel::Roulette roulette(0);
    for (auto _ : state) {
      benchmark::DoNotOptimize(search.getMinScoreOperation(candidates, &context, {}, {}, roulette));
    }
    state.counters["candidates"] = static_cast<double>(candidates.size());
    state.counters["lowest"] = static_cast<double>(search.getKMinScoreOperations(candidates, &context, {}).size());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.counters["threads"] = std::max(1u, std::thread::hardware_concurrency());
}

void BM_LocalSearchRun(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const std::string folder = localSearchBenchFolder(operations, 50);
  // Trials and members of a run, from their INFO lines.
  bench::LogPrefixCounter* counter =
      new bench::LogPrefixCounter({LOG4CPLUS_TEXT("当前调整任务:"), LOG4CPLUS_TEXT("第[")});
  const log4cplus::SharedAppenderPtr appender(counter);
  {
    const bench::QuietPlantRun quiet(folder, appender);
    bench::timeLastModule(
        state,
        [&] {
          const auto module = boost::make_shared<algorithm::LocalOptimizerModule>();
          testsupport::decodeInto(localSearchSettings(), *module, false, &localSearchBenchOptimizers());
          bench::PlantChain chain = bench::plantChain(folder);
          chain.push_back(module);
          return chain;
        },
        [](const aps::ApsContext&, const std::vector<boost::shared_ptr<libkestrel::Module>>&) { return 0; });
  }
  state.counters["trials"] = static_cast<double>(counter->count(0)) / static_cast<double>(state.iterations());
  state.counters["members"] = static_cast<double>(counter->count(1)) / static_cast<double>(state.iterations());
  state.counters["threads"] = std::max(1u, std::thread::hardware_concurrency());
}

BENCHMARK(BM_LocalSearchIteration)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalSearchRun)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
