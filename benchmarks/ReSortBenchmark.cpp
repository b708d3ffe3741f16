// "solver4Rule" on generated job shops with and without
// "alwaysReSortOperations": the synthetic plant (SyntheticPlant.h) over ten
// resources is a job shop, since each work order's ten steps visit every
// resource once. The plant is read by its own "confLoader", "dataLoader" and
// "ruleLoader" outside the timing; the timing covers the solver's
// processSpec alone, console bar muted, root logger at INFO into a null
// appender.
//
// Arguments: operations, the ordering rules (0: the plant's own
// "dueDateForWorkOrder"; 1: "minSlakeTimeForWorkOrder",
// "leftCountForOperation", "dueDateForWorkOrder", whose first two change as
// operations are placed; 2: "leftDurForWorkOrder", "prevBeginTime",
// "dueDateForWorkOrder", whose middle one leaves operations unranked until
// their predecessors are placed and so is re-sorted whole), and the re-sort
// flag. Compare the pairs that differ in the flag only, e.g.
//   scheduler_benchmarks --benchmark_filter='BM_ReSortJobShop/10000/0/'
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

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "algorithm/InitModule.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonFile.h"

#include "BenchInputFolders.h"
#include "JobShopPlant.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

constexpr int kJobShopMachines = 10;

const char* const kJobShopRules[] = {
    R"([{"dueDateForWorkOrder":{}}])",
    R"([{"minSlakeTimeForWorkOrder":{}},{"leftCountForOperation":{}},{"dueDateForWorkOrder":{}}])",
    R"([{"leftDurForWorkOrder":{}},{"prevBeginTime":{}},{"dueDateForWorkOrder":{}}])",
};

std::string jobShopFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "resort-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, kJobShopMachines);
  });
}

// The plant's modules up to the solver, the solver configured with the
// rules and the flag of the run.
bench::PlantChain jobShopChain(const std::string& folder, int rules, bool reSort) {
  Json::Value ruleList;
  Json::Reader().parse(std::string(kJobShopRules[rules]), ruleList);
  return bench::plantChain(folder, [&](Json::Value& module) {
    if (module.isMember("confLoader")) module["confLoader"]["operatorSortStrategy"] = ruleList;
    if (module.isMember("solver4Rule")) module["solver4Rule"]["alwaysReSortOperations"] = reSort;
  });
}

void BM_ReSortJobShop(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int rules = static_cast<int>(state.range(1));
  const bool reSort = state.range(2) != 0;
  algorithm::initModule();
  const std::string folder = jobShopFolder(operations);
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state, [&] { return jobShopChain(folder, rules, reSort); },
        [](const aps::ApsContext&, const std::vector<boost::shared_ptr<libkestrel::Module>>& chain) {
          return boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(chain.back())->getPlacementCount();
        });
  }
  state.counters["placements"] = benchmark::Counter(static_cast<double>(placed) / static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
  state.SetComplexityN(operations);
}

void jobShops(benchmark::internal::Benchmark* benchmark) {
  for (int operations : {1000, 10000}) {
    for (int rules : {0, 1, 2}) {
      for (int reSort : {0, 1}) benchmark->Args({operations, rules, reSort});
    }
  }
}

BENCHMARK(BM_ReSortJobShop)->Apply(jobShops)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

// A random job shop (JobShopPlant.h) re-sorted after every placement by
// "leftProcessDurForOperation", whose value is the work order's work still to
// plan: once with all jobs in one work order, as the plant is written, and
// once with each job its own work order. The same operations give the same
// number of placements, so the pair shows what the size of a work order
// costs the re-sort. Arguments: jobs, machines, one shared work order.
//   scheduler_benchmarks --benchmark_filter='BM_ReSortWorkOrders/30/20/'
std::string workOrdersFolder(int jobs, int machines, bool shared) {
  static bench::InputFolders<std::tuple<int, int, bool>> folders;
  return folders.folderFor({jobs, machines, shared}, "resort-orders", [&](const boost::filesystem::path& dir) {
    bench::JobShopPlant::write(dir, jobs, machines, 7);
    if (shared) return;
    // Each job's plan unit "J<j>-U" becomes the only one of work order "J<j>".
    const boost::filesystem::path input = dir / "input";
    std::string orders;
    for (int j = 0; j < jobs; ++j) {
      const std::string job = "J" + std::to_string(j);
      orders += std::string(j ? "," : "") + R"({"id":")" + job + R"(","productId":"PART","planUnits":[{"planUnitId":")" +
                job + R"(-U"}]})";
    }
    bench::writeText(input / "workorder.json", "[" + orders + "]");
    bench::rewriteInput(input / "operation.json", [](Json::Value& records) {
      for (Json::Value& record : records) {
        const std::string unit = record["planUnitId"].asString();
        record["workOrderId"] = unit.substr(0, unit.size() - 2);
      }
    });
  });
}

void BM_ReSortWorkOrders(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const int machines = static_cast<int>(state.range(1));
  const bool shared = state.range(2) != 0;
  algorithm::initModule();
  const std::string folder = workOrdersFolder(jobs, machines, shared);
  Json::Value ruleList;
  Json::Reader().parse(std::string(R"([{"leftProcessDurForOperation":{}}])"), ruleList);
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state,
        [&] {
          return bench::plantChain(folder, [&](Json::Value& module) {
            if (module.isMember("confLoader")) module["confLoader"]["operatorSortStrategy"] = ruleList;
          });
        },
        [](const aps::ApsContext&, const std::vector<boost::shared_ptr<libkestrel::Module>>& chain) {
          return boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(chain.back())->getPlacementCount();
        });
  }
  state.counters["placements"] = benchmark::Counter(static_cast<double>(placed) / static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ReSortWorkOrders)
    ->Args({30, 20, 0})
    ->Args({30, 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
