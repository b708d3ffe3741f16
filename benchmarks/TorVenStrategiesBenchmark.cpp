// "solver4Rule" on the synthetic plant (SyntheticPlant.h) ordering and
// choosing with the TorVen plug-in's strategies against built-in ones, with
// and without "alwaysReSortOperations". The plug-in is the built
// plugins/libtorVen.so, opened through the program's library manager; its
// names are in the registers only while one of these benchmarks runs, so
// the other benchmarks of the binary see the registers as the libraries
// made them. The plant is given what the strategies read: one operation in
// seven is tagged "rush", work orders carry a numeric "width" and one of
// three types, and one resource in three is tagged "fast". Read by its own
// "confLoader", "dataLoader" and "ruleLoader" outside the timing; the timing
// covers the solver's processSpec alone.
//
// Arguments: operations, the strategies (0: built-in "valueForSpec",
// "dueDateForWorkOrder" and "earliestAvailable"; 1: TorVen's
// "compareByTags", "sizeForSpec", "compareByDemandType",
// "dueDateForWorkOrder", then "compareByResourceTag", "compareForContinue"
// and "earliestAvailable"), and the re-sort flag. Compare the pairs that
// differ in the strategies only, e.g.
//   scheduler_benchmarks --benchmark_filter='BM_TorVenStrategies/10000/'
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <json/reader.h>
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

constexpr int kMachines = 10;

Json::Value parsedRules(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

std::string torVenFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "torven-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, kMachines);
    bench::rewriteInput(dir / "input" / "workorder.json", [](Json::Value& orders) {
      static const char* const kTypes[] = {"stock", "order", "sample"};
      for (Json::ArrayIndex w = 0; w < orders.size(); ++w) {
        orders[w]["type"] = kTypes[w % 3];
        Json::Value width;
        width["numSpec"]["name"] = "width";
        width["numSpec"]["value"] = static_cast<int>(10 + (w * 37) % 90);
        orders[w]["spec"].append(width);
      }
    });
    bench::rewriteInput(dir / "input" / "operation.json", [](Json::Value& operations) {
      for (Json::ArrayIndex o = 0; o < operations.size(); o += 7) operations[o]["tags"].append("rush");
    });
    bench::rewriteInput(dir / "input" / "resource.json", [](Json::Value& resources) {
      Json::Value& singles = resources["singleResources"];
      for (Json::ArrayIndex r = 0; r < singles.size(); r += 3) singles[r]["tags"].append("fast");
    });
  });
}

const char* const kOperationRules[] = {
    R"([{"valueForSpec":{"spec":{"name":"width"}}},{"dueDateForWorkOrder":{}}])",
    R"([{"compareByTags":{"tags":["rush"]}},{"sizeForSpec":{"spec":{"name":"width"}}},
        {"compareByDemandType":{"typesOrder":["order","stock"]}},{"dueDateForWorkOrder":{}}])",
};
const char* const kResourceRules[] = {
    R"([{"earliestAvailable":{}}])",
    R"([{"compareByResourceTag":{"tag":"fast"}},
        {"compareForContinue":{"continueProperties":[{"WOProperty":{"name":"productCode"}}]}},
        {"earliestAvailable":{}}])",
};

void BM_TorVenStrategies(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int strategies = static_cast<int>(state.range(1));
  const bool reSort = state.range(2) != 0;
  algorithm::initModule();
  const bench::PluginNames names(APS_TORVEN_PLUGIN, bench::torVenKeys());
  const std::string folder = torVenFolder(operations);
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state,
        [&] {
          return bench::plantChain(folder, [&](Json::Value& module) {
            if (module.isMember("confLoader")) {
              module["confLoader"]["operatorSortStrategy"] = parsedRules(kOperationRules[strategies]);
              module["confLoader"]["resourceSelectionStrategy"] = parsedRules(kResourceRules[strategies]);
            }
            if (module.isMember("solver4Rule")) module["solver4Rule"]["alwaysReSortOperations"] = reSort;
          });
        },
        [](const aps::ApsContext&, const std::vector<boost::shared_ptr<libkestrel::Module>>& chain) {
          return boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(chain.back())->getPlacementCount();
        });
  }
  const double perIteration = static_cast<double>(placed) / static_cast<double>(state.iterations());
  state.counters["placements"] = benchmark::Counter(perIteration, benchmark::Counter::kIsIterationInvariantRate);
}

void torVenPlants(benchmark::internal::Benchmark* benchmark) {
  for (int operations : {1000, 10000}) {
    for (int strategies : {0, 1}) {
      for (int reSort : {0, 1}) benchmark->Args({operations, strategies, reSort});
    }
  }
}

BENCHMARK(BM_TorVenStrategies)->Apply(torVenPlants)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

}  // namespace
