// "resourceLedSchedulingSolver" on synthetic plants (SyntheticPlant.h) of N
// operations over R resources, all in the plant's group "G". The plant is
// read by its own "confLoader", "dataLoader" and "ruleLoader" outside the
// timing; the timing covers the solver's processSpec alone, console muted,
// root logger at INFO into a null appender (the run logs every step).
//
// Arguments: operations, resources, and the settings: 0 none, 1
// predecessors placed with an operation ("schedulingWithPrev"), 2 runs
// continued by the "sameProduct" continue value. Every step of a run places
// each remaining candidate of the resource tentatively, so the cost grows
// with the square of the operations per resource. Counter "placed":
// operations placed per second.
#include <benchmark/benchmark.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <tuple>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonFile.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

std::string resourceLedFolder(int operations, int resources) {
  static bench::InputFolders<std::pair<int, int>> folders;
  return folders.folderFor({operations, resources}, "resource-led-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, resources);
  });
}

// The plant's modules up to its solver, whose place the resource-led
// solver takes.
bench::PlantChain resourceLedChain(const std::string& folder, int settingsKind) {
  return bench::plantChain(folder, [&](Json::Value& module) {
    if (!module.isMember("solver4Rule")) return;
    Json::Value settings;
    settings["resourceGroup"] = "G";
    if (settingsKind == 1) settings["schedulingStrategy"].append("schedulingWithPrev");
    if (settingsKind == 2) settings["operationContinueRules"].append(Json::Value())["sameProduct"] = Json::objectValue;
    module = Json::Value();
    module["resourceLedSchedulingSolver"] = settings;
  });
}

void BM_ResourceLedSolver(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  const int settingsKind = static_cast<int>(state.range(2));
  algorithm::initModule();
  const std::string folder = resourceLedFolder(operations, resources);
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state, [&] { return resourceLedChain(folder, settingsKind); },
        [](const aps::ApsContext& context, const std::vector<boost::shared_ptr<libkestrel::Module>>&) {
          return bench::placedPieces(context);
        });
  }
  state.counters["placed"] = benchmark::Counter(static_cast<double>(placed) / static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void resourceLedPlants(benchmark::internal::Benchmark* benchmark) {
  for (int operations : {1000, 10000}) {
    for (int resources : {10, 50}) {
      for (int settingsKind : {0, 1, 2}) benchmark->Args({operations, resources, settingsKind});
    }
  }
}

BENCHMARK(BM_ResourceLedSolver)
    ->Apply(resourceLedPlants)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
