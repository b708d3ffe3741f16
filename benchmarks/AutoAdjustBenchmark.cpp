// The optimiser base's `autoAdjust` on synthetic plants (SyntheticPlant.h)
// of N operations over R resources, planned by the plant's own chain up to
// its solver outside the timing. One iteration re-plans copies of a group of
// placed operations on copies of the plans (the live plan stays as it is,
// so every iteration starts from the same plan): the operations of the
// first G / 10 work orders, or with G = 0 every placed operation of the
// plant. The plant's start-to-start links are made finish-to-start.
// The timing covers `autoAdjust` alone; the copies are released untimed.
// Console muted, root logger at INFO into a null appender.
//
// Counter "copies": operations copied and re-planned per second.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <json/value.h>
#include <json/writer.h>

#include "algorithm/InitModule.h"
#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/IEvaluationFunction.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonFile.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

// The base re-plans; nothing here scores.
class AutoAdjustBenchOptimizer : public algorithm::OptimizerBase {
 public:
  struct NoScore : aps::IEvaluationFunction {
    double getScore(const aps::Operation*, const aps::ApsContext*) const override { return 0.0; }
  };
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override {
    return boost::make_shared<NoScore>();
  }
};

std::string autoAdjustFolder(int operations, int resources) {
  static bench::InputFolders<std::pair<int, int>> folders;
  return folders.folderFor({operations, resources}, "auto-adjust-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, resources);
    // Finish-to-start links only: a start-to-start successor may begin
    // before its predecessor ends, which the check of a re-planned group
    // (end by the successors' begin) refuses.
    const boost::filesystem::path records = dir / "input" / "operation.json";
    std::string text = objweave::JsonFile::readText(records.string()).text;
    const std::string startToStart = R"("connType":"SS")";
    for (auto at = text.find(startToStart); at != std::string::npos; at = text.find(startToStart, at)) {
      text.replace(at, startToStart.size(), R"("connType":"ES")");
    }
    bench::writeText(records, text);
  });
}

// The placed operations of the first `orders` work orders (ids "W<k>-"),
// every one of them when `orders` is 0, in operation-list order. Whole work
// orders, so that no copy is checked against a live successor.
algorithm::OptimizerBase::OperationList autoAdjustGroup(const aps::ApsContext& context, int orders) {
  algorithm::OptimizerBase::OperationList group;
  for (aps::Operation* operation : context.getAllOperations()) {
    if (!operation->getSchedule()) continue;
    const std::string& id = operation->getId();
    if (orders != 0 && std::stoi(id.substr(1, id.find('-') - 1)) >= orders) continue;
    group.push_back(operation->shared_from_this());
  }
  return group;
}

void BM_AutoAdjust(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  const int orders = static_cast<int>(state.range(2)) / bench::SyntheticPlant::kSteps;
  algorithm::initModule();
  const std::string folder = autoAdjustFolder(operations, resources);
  std::uint64_t copied = 0;
  try {
    const bench::QuietPlantRun quiet(folder);
    aps::ApsContext context;
    bench::runPlantChain(folder, context);
    const algorithm::OptimizerBase::OperationList group = autoAdjustGroup(context, orders);
    AutoAdjustBenchOptimizer optimizer;
    for (auto _ : state) {
      algorithm::OptimizerBase::OperationsWithScore record;
      if (!optimizer.autoAdjust(group, &context, record)) {
        state.SkipWithError("the group could not be re-planned");
        break;
      }
      state.PauseTiming();
      copied += record.operations.size();
      record = algorithm::OptimizerBase::OperationsWithScore();
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.counters["copies"] = benchmark::Counter(static_cast<double>(copied) / static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void autoAdjustPlants(benchmark::internal::Benchmark* benchmark) {
  for (int operations : {1000, 10000}) {
    for (int group : {100, 0}) benchmark->Args({operations, 10, group});
  }
}

BENCHMARK(BM_AutoAdjust)->Apply(autoAdjustPlants)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
