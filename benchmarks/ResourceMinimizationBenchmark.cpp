// One attempt of "resourceMinimizationModule" on the synthetic plant
// (SyntheticPlant.h, ten resources): the plant is read and solved by its own
// chain outside the timing; then, also untimed, every operation's latest
// end is moved to the horizon's end and every resource but R0 is marked a
// tool resource, so that R0 is the one candidate. The timing covers the
// module's attempt: taking the backlog's pieces down, re-planning with
// "solver4Rule", the on-time share before and after and, when it dropped,
// taking the chain's pieces down and putting the saved ones back. Console
// bars are muted, the root logger writes into a null appender.
//
// Counters: "kept out" is 1 when the attempt kept R0 out of service, 0 when
// it put the plan back.
//   scheduler_benchmarks --benchmark_filter='BM_ResourceMinimizationAttempt/10000'
#include <benchmark/benchmark.h>
#include <log4cplus/logger.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include <json/value.h>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "libkestrel/module/ModuleProcessor.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

constexpr int kMinimizationResources = 10;

std::string minimizationFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "minimization-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, kMinimizationResources);
  });
}

// Leaves the first resource the only candidate of an attempt: no late work
// anywhere, every other resource a tool resource (the plant's candidates
// name their own kind, so placement does not change).
class OneCandidate : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  void processSpec(aps::ApsContext* context) override {
    for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
      operation->setLatestEnd(context->endTime());
      for (const boost::shared_ptr<aps::Operation>& part : operation->getSplittedOperations()) {
        part->setLatestEnd(context->endTime());
      }
    }
    for (std::size_t r = 1; r < context->resources.size(); ++r) {
      context->resources[r]->resourceType = aps::ResourceTypeEnum::toolResource;
    }
  }
};

void BM_ResourceMinimizationAttempt(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm::initModule();
  const std::string folder = minimizationFolder(operations);
  Json::Value settings;
  Json::Value step(Json::objectValue);
  step["solver4Rule"] = Json::Value(Json::objectValue);
  settings["resourceMinimizationModule"]["chainedModules"]["modules"].append(step);
  std::uint64_t keptOut = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    keptOut = bench::timeLastModule(
        state,
        [&] {
          bench::PlantChain chain = bench::plantChain(folder);
          chain.push_back(boost::make_shared<OneCandidate>());
          chain.push_back(bench::makeModule(settings));
          return chain;
        },
        [](const aps::ApsContext& context, const bench::PlantChain&) -> std::uint64_t {
          return context.resources.front()->available ? 0 : 1;
        });
  }
  state.counters["kept out"] =
      benchmark::Counter(static_cast<double>(keptOut) / static_cast<double>(state.iterations()));
  state.SetComplexityN(operations);
}

BENCHMARK(BM_ResourceMinimizationAttempt)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
