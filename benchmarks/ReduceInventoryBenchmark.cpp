// "reduceInventoryModule" on synthetic plants (SyntheticPlant.h) of N
// operations over ten resources, planned forwards by the plant's own chain
// outside the timing. The last step of every work order is tagged "中空" and
// the module selects by that tag, so one operation per work order (the
// piece of the step before it, N / 10 in all) is moved back, each by a
// solve of its own; the continue and adjust stages find no insulating line
// first on a resource and no "GH" line. The timing covers the module's
// processSpec alone, console muted, root logger at INFO into a null
// appender.
//
// Counter "moved": operations moved back per second.
//   scheduler_benchmarks --benchmark_filter='BM_ReduceInventory'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonFile.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

constexpr int kReduceResources = 10;

std::string reduceFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "reduce-inventory-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, kReduceResources);
    const boost::filesystem::path records = dir / "input" / "operation.json";
    std::string text = objweave::JsonFile::readText(records.string()).text;
    const std::string last = "\"operationCode\":\"S" + std::to_string(bench::SyntheticPlant::kSteps - 1) + "\",";
    const std::string tagged = last + "\"tags\":[\"中空\"],";
    for (auto at = text.find(last); at != std::string::npos; at = text.find(last, at + tagged.size())) {
      text.replace(at, last.size(), tagged);
    }
    bench::writeText(records, text);
  });
}

bench::PlantChain reduceChain(const std::string& folder) {
  bench::PlantChain chain = bench::plantChain(folder);
  Json::Value module;
  module["reduceInventoryModule"]["operationTags"].append("中空");
  chain.push_back(bench::makeModule(module));
  return chain;
}

// Operations the module moved: they alone get the open latest end.
std::uint64_t movedBack(const aps::ApsContext& context) {
  const boost::posix_time::ptime open = boost::posix_time::time_from_string("9999-12-31 23:59:59");
  std::uint64_t moved = 0;
  for (aps::Operation* operation : context.getAllOperations()) moved += operation->getLatestEnd() == open;
  return moved;
}

void BM_ReduceInventory(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const std::string folder = reduceFolder(operations);
  std::uint64_t moved = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    moved = bench::timeLastModule(
        state, [&] { return reduceChain(folder); },
        [](const aps::ApsContext& context, const bench::PlantChain&) { return movedBack(context); });
  }
  state.counters["moved"] = benchmark::Counter(static_cast<double>(moved) / static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsIterationInvariantRate);
  state.SetComplexityN(operations);
}

BENCHMARK(BM_ReduceInventory)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
