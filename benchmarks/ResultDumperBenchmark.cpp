// The result writer runs once at the end of every run over the whole plan;
// it must stay linear in operations, whatever share of them combination
// runs make (the run lookup goes through an index, not a walk per
// operation). Sizes: n operations in n/10 work orders of one plan unit each,
// every operation split into one placed piece, n/100 combination runs of
// two members each, split in two.
#include <benchmark/benchmark.h>

#include <string>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "HandPlan.h"
#include "algorithm/kpi/KPIForOverDelivery.h"
#include "algorithm/module/ApsResultDumper.h"
#include "kernel/utility/DataDumper.h"
#include "testsupport/Times.h"

namespace {

constexpr int kOperationsPerOrder = 10;

// Fills `plan` with n operations as the header says. Plans are built inside
// each benchmark call, so their pooled schedules go back to the pools
// before those are destroyed at exit.
void build(algorithm_test::HandPlan& plan, int operations) {
  const int orders = operations / kOperationsPerOrder;
  int runs = 0;
  for (int w = 0; w < orders; ++w) {
    const std::string order = "W" + std::to_string(w);
    const auto unit = plan.unit(plan.order(order, testsupport::onDay(3, 0)), "U");
    for (int s = 0; s < kOperationsPerOrder; ++s) {
      const std::string id = order + "-" + std::to_string(s);
      const auto op = plan.operation(unit, id, 5);
      plan.placedPiece(op, id + "_0", 5, testsupport::at(8), testsupport::at(9), boost::posix_time::minutes(10),
                       boost::posix_time::minutes(5));
    }
    // Every fifth order's first two operations are made by one run.
    if (w % 5 == 0 && runs < operations / 100) {
      const auto run = algorithm_test::HandRun::make("RUN" + std::to_string(runs++), 10, {order + "-0", order + "-1"});
      run->addPiece(run->getId() + "_0", 6);
      run->addPiece(run->getId() + "_1", 4);
      plan.combination(run);
    }
  }
}

// A folder of its own for the result files, removed afterwards.
struct OutputFolder {
  OutputFolder()
      : path((boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("result-bench-%%%%%%%%"))
                 .string()) {}
  ~OutputFolder() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

void BM_ResultDumper(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm_test::HandPlan plan;
  build(plan, operations);
  const OutputFolder folder;
  aps::ApsContext& context = plan.context;
  context.dataDumper = boost::make_shared<aps::DataDumper>(folder.path);
  algorithm::ApsResultDumper::Data4Bind settings;
  settings.resultFile = "result.json";
  const algorithm::ApsResultDumper writer(settings);
  for (auto _ : state) writer.dumpStardardResult(&context);
  state.SetComplexityN(operations);
}

void BM_ResultKpi(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm_test::HandPlan plan;
  build(plan, operations);
  aps::ApsContext& context = plan.context;
  const algorithm::ApsResultDumper writer;
  for (auto _ : state) benchmark::DoNotOptimize(writer.getKpi(&context));
  state.SetComplexityN(operations);
}

void BM_OnTimeDelivery(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  algorithm_test::HandPlan plan;
  build(plan, operations);
  const aps::ApsContext& context = plan.context;
  const algorithm::KPIForOverDelivery kpi;
  for (auto _ : state) benchmark::DoNotOptimize(kpi.get(algorithm::KPIForContext::Parameter{&context}));
  state.SetComplexityN(operations);
}

#define RESULT_SIZES ->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ResultDumper) RESULT_SIZES;
BENCHMARK(BM_ResultKpi) RESULT_SIZES;
BENCHMARK(BM_OnTimeDelivery) RESULT_SIZES;

}  // namespace
