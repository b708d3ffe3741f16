// "outsourceDetectModule" on the synthetic plant (SyntheticPlant.h, ten
// resources): the plant is read and solved by its own chain outside the
// timing; then, also untimed, every work order is made due a day after the
// horizon begins, so that most orders are late, and the odd-numbered
// resources are tagged "outsource", so the late last steps whose resource
// is one of them are candidates. The timing covers the module: the search for
// late last operations and every chain it re-places. Console bars are
// muted, the root logger writes into a null appender.
//
// Counters: "candidates" the late last operations that may go outside
// before the module, "late after" those still late afterwards.
//   scheduler_benchmarks --benchmark_filter='BM_OutsourceDetect/10000'
#include <benchmark/benchmark.h>
#include <log4cplus/logger.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "algorithm/InitModule.h"
#include "algorithm/module/OutsourceDetectModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "libkestrel/module/ModuleProcessor.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

constexpr int kOutsourceResources = 10;

std::string outsourceFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "outsource-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, kOutsourceResources);
  });
}

// Makes the orders due early, tags every other resource for outsourcing
// and counts the candidates.
class TagOddResources : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  void processSpec(aps::ApsContext* context) override {
    for (const boost::shared_ptr<aps::WorkOrder>& order : context->workOrders) {
      order->dueDate = context->beginTime() + boost::posix_time::hours(24);
    }
    for (std::size_t r = 1; r < context->resources.size(); r += 2) context->resources[r]->tags.insert("outsource");
    candidates += algorithm::OutsourceDetectModule().getReassignOperationsNew(*context).size();
  }
  std::uint64_t candidates = 0;
};

void BM_OutsourceDetect(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const std::string folder = outsourceFolder(operations);
  Json::Value settings;
  settings["outsourceDetectModule"] = Json::Value(Json::objectValue);
  std::uint64_t candidates = 0;
  std::uint64_t lateAfter = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    lateAfter = bench::timeLastModule(
        state,
        [&] {
          bench::PlantChain chain = bench::plantChain(folder);
          chain.push_back(boost::make_shared<TagOddResources>());
          chain.push_back(bench::makeModule(settings));
          return chain;
        },
        [&](const aps::ApsContext& context, const bench::PlantChain& chain) -> std::uint64_t {
          candidates += boost::dynamic_pointer_cast<TagOddResources>(chain[chain.size() - 2])->candidates;
          return algorithm::OutsourceDetectModule().getReassignOperationsNew(context).size();
        });
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["candidates"] = benchmark::Counter(static_cast<double>(candidates) / iterations);
  state.counters["late after"] = benchmark::Counter(static_cast<double>(lateAfter) / iterations);
  state.SetComplexityN(operations);
}

BENCHMARK(BM_OutsourceDetect)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
