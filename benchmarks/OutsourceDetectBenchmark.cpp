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
//
// BM_OutsourceGeneratedPlant runs it on the soak generator's plants
// (arguments: operations, seed) with the outsourcing resource and the too
// short horizon forced on, beside the frozen pieces the generator draws:
// the plant's own chain up to "solver4Rule" untimed, then the module timed.
// Its cost grows with the chains it re-places, each pass looking at the
// chain's operations and what their placements touch, not at the plant:
// four times the operations should cost about four times the time. These
// plants put no resource on a line, so the group-line rule asked for each
// candidate passes at once; on a plant with lines it walks the candidate's
// whole group (UsabilityRule4GroupLine.h). The
// counters add "peakKiB", the process's peak resident size; run one size
// per process for a true peak, e.g.
//   scheduler_benchmarks --benchmark_filter='BM_OutsourceGeneratedPlant/20000/'
#include <sys/resource.h>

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
#include "PlantGenerator.h"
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

std::string generatedFolder(int operations, int seed) {
  static bench::InputFolders<std::pair<int, int>> folders;
  return folders.folderFor({operations, seed}, "outsource-generated", [&](const boost::filesystem::path& dir) {
    plancheck::PlantOptions options;
    options.operations = operations;
    options.outsourcing = true;
    options.tightHorizon = true;
    // The plants the figures were first taken on.
    options.resourceShapes = false;
    plancheck::generatePlant(static_cast<unsigned>(seed), dir.string(), options);
  });
}

// The late last operations that may go outside, counted before the module.
class CountCandidates : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  void processSpec(aps::ApsContext* context) override {
    candidates += algorithm::OutsourceDetectModule().getReassignOperationsNew(*context).size();
  }
  std::uint64_t candidates = 0;
};

void BM_OutsourceGeneratedPlant(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int seed = static_cast<int>(state.range(1));
  algorithm::initModule();
  const std::string folder = generatedFolder(operations, seed);
  Json::Value settings;
  settings["outsourceDetectModule"] = Json::Value(Json::objectValue);
  std::uint64_t candidates = 0;
  std::uint64_t lateAfter = 0;
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    lateAfter = bench::timeLastModule(
        state,
        [&] {
          bench::PlantChain chain = bench::plantChain(folder);
          chain.push_back(boost::make_shared<CountCandidates>());
          chain.push_back(bench::makeModule(settings));
          return chain;
        },
        [&](const aps::ApsContext& context, const bench::PlantChain& chain) -> std::uint64_t {
          candidates += boost::dynamic_pointer_cast<CountCandidates>(chain[chain.size() - 2])->candidates;
          placed += bench::placedPieces(context);
          return algorithm::OutsourceDetectModule().getReassignOperationsNew(context).size();
        });
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["candidates"] = benchmark::Counter(static_cast<double>(candidates) / iterations);
  state.counters["late after"] = benchmark::Counter(static_cast<double>(lateAfter) / iterations);
  state.counters["placed pieces"] = benchmark::Counter(static_cast<double>(placed) / iterations);
  state.counters["peakKiB"] = static_cast<double>(usage.ru_maxrss);
  state.SetComplexityN(operations);
}

BENCHMARK(BM_OutsourceGeneratedPlant)
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
