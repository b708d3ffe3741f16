// "LunMarProcessModule" on synthetic plants (SyntheticPlant.h) of N
// operations over ten resources, made a glass line: the fourth step of every
// work order is a coating operation (spec "膜系", tag "镀膜"), the seventh is
// tagged "夹层", the last "中空", and the last step of every fifth work order
// is also "已配对". The module replaces the plant's solver; "confLoader",
// "dataLoader" and "ruleLoader" run outside the timing, which covers the
// module's processSpec alone, console muted. The ordering "compareByTags"
// comes from the built plugins/libtorVen.so, opened through the program's
// library manager; its names are in the registers only while this benchmark
// runs (PluginNames.h).
//
// Counter "placed": backlog operations placed whole, per second.
//   scheduler_benchmarks --benchmark_filter='BM_LunMarProcess'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/obj/Operation.h"
#include "libkestrel/module/Module.h"

#include "BenchInputFolders.h"
#include "PluginNames.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

constexpr int kLineResources = 10;

std::string glassLineFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "lunmar-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, kLineResources);
    bench::rewriteInput(dir / "input" / "operation.json", [](Json::Value& records) {
      const std::string last = "S" + std::to_string(bench::SyntheticPlant::kSteps - 1);
      Json::ArrayIndex lastSteps = 0;
      for (Json::Value& record : records) {
        const std::string code = record["operationCode"].asString();
        if (code == "S3") {
          Json::Value film;
          film["strSpec"]["name"] = "膜系";
          film["strSpec"]["value"] = "low-e";
          record["specs"].append(film);
          record["tags"].append("镀膜");
        } else if (code == "S6") {
          record["tags"].append("夹层");
        } else if (code == last) {
          record["tags"].append("中空");
          if (lastSteps++ % 5 == 0) record["tags"].append("已配对");
        }
      }
    });
  });
}

void BM_LunMarProcess(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const bench::PluginNames names(APS_TORVEN_PLUGIN, bench::torVenKeys());
  const std::string folder = glassLineFolder(operations);
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state,
        [&] {
          return bench::plantChain(folder, [](Json::Value& module) {
            if (module.isMember("solver4Rule")) {
              module = Json::Value();
              module["LunMarProcessModule"] = Json::Value(Json::objectValue);
            }
          });
        },
        [](const aps::ApsContext& context, const std::vector<boost::shared_ptr<libkestrel::Module>>&) {
          std::uint64_t whole = 0;
          for (const auto& operation : context.backlogOperations) whole += operation->getLeftQuantity() <= 0.0 ? 1 : 0;
          return whole;
        });
  }
  const double perIteration = static_cast<double>(placed) / static_cast<double>(state.iterations());
  state.counters["placed"] = benchmark::Counter(perIteration, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_LunMarProcess)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

}  // namespace
