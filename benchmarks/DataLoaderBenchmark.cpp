// The data loader reads a whole plant before anything is planned; each of
// its steps must stay linear so that loading never dominates a large run.
// Sizes: n operations in n/10 work orders (ten-step routings, each step
// naming the next), a backlog of n ids.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

#include <boost/filesystem.hpp>

#include "algorithm/module/DataLoader.h"
#include "kernel/obj/RoutingCycleCheck.h"
#include "algorithm/module/TimeBoundaryUpdateModule.h"
#include "kernel/kernel/ApsContext.h"

#include "BenchInputFolders.h"

namespace {

// Sizes are divided by this to get the number of orders, so a size that is no multiple of ten
// loses its remainder: 1005 would give 100 orders and 1000 operations.
constexpr int kStepsPerOrder = 10;

using bench::writeText;

typedef bench::InputFolders<int> Folders;

// Writes the plant once per size and returns the same folder from then on, because the benchmark
// library may call a benchmark several times while it settles the iteration count. The cached name
// stays empty until the last file is written, so a call that throws halfway is not taken for a
// finished plant later.
std::string inputFolder(int operations) {
  static Folders folders;
  std::string& folder = folders.byKey[operations];
  if (!folder.empty()) return folder;
  const boost::filesystem::path dir =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("loader-bench-%%%%%%%%");
  boost::filesystem::create_directories(dir);
  writeText(dir / "product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
  const int orders = operations / kStepsPerOrder;
  std::string workOrders = "[";
  std::string records = "[";
  std::string backlog = "[";
  for (int w = 0; w < orders; ++w) {
    const std::string order = "W" + std::to_string(w);
    workOrders += (w ? ",{\"id\":\"" : "{\"id\":\"") + order +
                  R"(","productId":"P1","dueDate":"2026-02-01 00:00:00","planUnits":[{"planUnitId":"U"}]})";
    for (int s = 0; s < kStepsPerOrder; ++s) {
      const std::string id = order + "-" + std::to_string(s);
      records += (w || s) ? "," : "";
      records += R"({"operationId":")" + id + R"(","operationCode":")" + id + R"(","workOrderId":")" + order +
                 R"(","planUnitId":"U","quantity":5)";
      // Links W0-0 to W0-1 and so on up to W0-9, which gets no successor, so each chain ends
      // inside its own order.
      if (s + 1 < kStepsPerOrder) records += R"(,"nextOperationId":")" + order + "-" + std::to_string(s + 1) + "\"";
      records += "}";
      backlog += ((w || s) ? ",\"" : "\"") + id + "\"";
    }
  }
  writeText(dir / "workorder.json", workOrders + "]");
  writeText(dir / "operation.json", records + "]");
  writeText(dir / "operationsNeedSchedule.json", backlog + "]");
  folder = dir.string();
  return folder;
}

algorithm::DataLoader loaderFor(int operations) {
  algorithm::DataLoader::Data4Bind settings;
  settings.inputFolder = inputFolder(operations);
  return algorithm::DataLoader(settings);
}

enum class Stop { atStart, beforeOperations, beforeSubOperations, beforeBacklog, beforeTimeBoundary };

// Brings an empty context to the state the timed step starts from, running the loading steps in
// their order. Stop::beforeTimeBoundary has no test here: it passes every return and so gets the
// backlog as well. A new stop needs its return ahead of the first step it leaves out.
void loadUpTo(const algorithm::DataLoader& loader, aps::ApsContext& context, Stop stop) {
  if (stop == Stop::atStart) return;
  loader.loadProduct(&context);
  loader.loadWorkOrder(&context);
  loader.loadOrignalOrders(&context);
  if (stop == Stop::beforeOperations) return;
  loader.loadOperation(&context);
  if (stop == Stop::beforeSubOperations) return;
  loader.processSubOperations(&context);
  if (stop == Stop::beforeBacklog) return;
  loader.loadBacklogOperations(&context);
}

// Times `step` alone. Each iteration gets a new context, since a step changes the one it works on
// and a second run would start from a filled one; the loader and its input folder serve all
// iterations.
template <class Step>
void runStep(benchmark::State& state, Stop stop, Step step) {
  const int operations = static_cast<int>(state.range(0));
  const algorithm::DataLoader loader = loaderFor(operations);
  for (auto _ : state) {
    state.PauseTiming();
    // On the heap so that the delete can sit in the paused stretch; a local would be destroyed
    // after ResumeTiming and add its teardown to the result.
    auto* context = new aps::ApsContext();
    loadUpTo(loader, *context, stop);
    state.ResumeTiming();
    step(loader, *context);
    state.PauseTiming();
    delete context;
    state.ResumeTiming();
  }
  state.SetComplexityN(operations);
}

void BM_LoadOrders(benchmark::State& state) {
  runStep(state, Stop::atStart, [](const algorithm::DataLoader& loader, aps::ApsContext& context) {
    loader.loadProduct(&context);
    loader.loadWorkOrder(&context);
  });
}

void BM_LoadOperations(benchmark::State& state) {
  runStep(state, Stop::beforeOperations,
          [](const algorithm::DataLoader& loader, aps::ApsContext& context) { loader.loadOperation(&context); });
}

// Needs only the loaded operations, not the loader. The routings are straight chains of ten, so
// this measures the case where no cycle exists.
void BM_RoutingCycleCheck(benchmark::State& state) {
  runStep(state, Stop::beforeSubOperations, [](const algorithm::DataLoader&, aps::ApsContext& context) {
    aps::checkRoutingCycles(context.operations);
  });
}

void BM_SubOperations(benchmark::State& state) {
  runStep(state, Stop::beforeSubOperations, [](const algorithm::DataLoader& loader, aps::ApsContext& context) {
    loader.processSubOperations(&context);
  });
}

void BM_Backlog(benchmark::State& state) {
  runStep(state, Stop::beforeBacklog, [](const algorithm::DataLoader& loader, aps::ApsContext& context) {
    loader.loadBacklogOperations(&context);
  });
}

// The module is constructed inside the timed step, once per iteration. No resources are loaded
// before it.
void BM_TimeBoundaryUpdate(benchmark::State& state) {
  runStep(state, Stop::beforeTimeBoundary, [](const algorithm::DataLoader&, aps::ApsContext& context) {
    algorithm::TimeBoundaryUpdateModule().processSpec(&context);
  });
}

// Starts with "->" because it is pasted behind BENCHMARK(...). It gives 1000, 10000 and 100000
// operations, all multiples of kStepsPerOrder. The linear fit uses the N set in runStep; it fails
// nothing by itself, and growth beyond linear shows as a larger RMS.
#define LOADER_SIZES ->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_LoadOrders) LOADER_SIZES;
BENCHMARK(BM_LoadOperations) LOADER_SIZES;
BENCHMARK(BM_RoutingCycleCheck) LOADER_SIZES;
BENCHMARK(BM_SubOperations) LOADER_SIZES;
BENCHMARK(BM_Backlog) LOADER_SIZES;
BENCHMARK(BM_TimeBoundaryUpdate) LOADER_SIZES;

}  // namespace
