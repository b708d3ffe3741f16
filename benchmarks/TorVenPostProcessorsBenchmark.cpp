// "solver4Rule" on the synthetic plant (SyntheticPlant.h) with an assign
// helper that splits and runs one of the TorVen plug-in's post-processors
// before committing, against the same helper without one. The plug-in is
// the built plugins/libtorVen.so, opened through the program's library
// manager; its names are in the registers only while one of these
// benchmarks runs (PluginNames.h). The plant is given what the steps read:
// work orders alternate between the types "CORE" and "TRIM", two neighbours
// share a customer order, every resource carries the tag "pair" on one line,
// and the first operations of two neighbouring work orders form a group.
// Read by its own "confLoader", "dataLoader" and "ruleLoader" outside the
// timing; the timing covers the solver's processSpec alone.
//
// Arguments: operations and the step (0: none; 1: "combinationSchedule";
// 2: "continuousScheduleForWorkOrderType"), e.g.
//   scheduler_benchmarks --benchmark_filter='BM_TorVenPostProcessors/10000/'
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <json/value.h>
#include <json/writer.h>

#include "algorithm/InitModule.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonFile.h"

#include "BenchInputFolders.h"
#include "PluginNames.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

constexpr int kPairedMachines = 10;

std::string pairedFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "torven-post-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, kPairedMachines);
    bench::rewriteInput(dir / "input" / "workorder.json", [](Json::Value& orders) {
      for (Json::ArrayIndex w = 0; w < orders.size(); ++w) {
        orders[w]["type"] = w % 2 == 0 ? "CORE" : "TRIM";
        orders[w]["customerOrderId"] = "C" + std::to_string(w / 2);
      }
    });
    bench::rewriteInput(dir / "input" / "resource.json", [](Json::Value& resources) {
      for (Json::Value& single : resources["singleResources"]) {
        single["tags"].append("pair");
        single["line"] = "L";
      }
    });
  });
}

// The step's settings; the groups pair the first operations of neighbouring
// work orders.
Json::Value stepOf(int step, const std::string& folder) {
  Json::Value settings(Json::objectValue);
  if (step == 1) {
    const Json::Value orders = objweave::JsonFile::read(folder + "/input/workorder.json").value;
    Json::Value& groups = settings["combinationSchedule"]["operations"];
    groups = Json::Value(Json::arrayValue);
    for (Json::ArrayIndex w = 0; w + 1 < orders.size(); w += 2) {
      Json::Value group(Json::arrayValue);
      group.append(orders[w]["id"].asString() + "-0");
      group.append(orders[w + 1]["id"].asString() + "-0");
      groups.append(group);
    }
    settings["combinationSchedule"]["resourceTag"] = "pair";
  } else if (step == 2) {
    Json::Value sequence(Json::arrayValue);
    sequence.append("CORE");
    sequence.append("TRIM");
    settings["continuousScheduleForWorkOrderType"]["workOrderTypes"].append(sequence);
  }
  return settings;
}

void BM_TorVenPostProcessors(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int step = static_cast<int>(state.range(1));
  algorithm::initModule();
  const bench::PluginNames names(APS_TORVEN_PLUGIN, bench::torVenKeys());
  const std::string folder = pairedFolder(operations);
  Json::Value steps(Json::arrayValue);
  if (step != 0) steps.append(stepOf(step, folder));
  Json::Value commit(Json::objectValue);
  commit["makeEffective"] = Json::Value(Json::objectValue);
  steps.append(commit);
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state,
        [&] {
          return bench::plantChain(folder, [&](Json::Value& module) {
            if (module.isMember("solver4Rule")) {
              module["solver4Rule"]["assignHelper"]["withSplit"]["postProcessors"] = steps;
            }
          });
        },
        [](const aps::ApsContext&, const std::vector<boost::shared_ptr<libkestrel::Module>>& chain) {
          return boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(chain.back())->getPlacementCount();
        });
  }
  const double perIteration = static_cast<double>(placed) / static_cast<double>(state.iterations());
  state.counters["placements"] = benchmark::Counter(perIteration, benchmark::Counter::kIsIterationInvariantRate);
}

void pairedPlants(benchmark::internal::Benchmark* benchmark) {
  for (int step : {0, 1, 2}) benchmark->Args({10000, step});
}

BENCHMARK(BM_TorVenPostProcessors)
    ->Apply(pairedPlants)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
