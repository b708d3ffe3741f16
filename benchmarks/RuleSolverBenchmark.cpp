// A whole "solver4Rule" run on synthetic plants: N operations in routings of
// ten steps (one work order each), every step with one main candidate among
// R resources whose calendars are two eight-hour shifts a day. The plant is
// loaded by the data loader outside the timing; the timing covers
// processSpec alone, with the console bar muted and the root logger at INFO
// into a null appender, so the placement log is built as in production.
//
// Counters: "placements" per second, and "peakKiBPerOp", the process's peak
// resident size over N. The peak covers everything the process did before,
// so run one plant per process for that figure, e.g.
//   scheduler_benchmarks --benchmark_filter='BM_RuleSolver/10000/50$'
#include <benchmark/benchmark.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>
#include <sys/resource.h>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <fstream>
#include <iostream>
#include <map>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "algorithm/calculator/SchedulePropertyCalculator.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/DataLoader.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/Resource.h"
#include "libkestrel/module/Module.h"
#include "libkestrel/time/TimeFormat.h"

#include "BenchInputFolders.h"

namespace {

constexpr int kSteps = 10;
const boost::gregorian::date kFirstDay(2026, 1, 1);

using bench::writeText;

typedef bench::InputFolders<std::pair<int, int>> SolverFolders;

// 10 minutes each, 16 working hours a day, plus room for routing waits.
int days(int operations, int resources) { return operations / resources / 96 * 2 + 30; }

std::string solverInputFolder(int operations, int resources) {
  static SolverFolders folders;
  std::string& folder = folders.byKey[{operations, resources}];
  if (!folder.empty()) return folder;
  const boost::filesystem::path dir =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("solver-bench-%%%%%%%%");
  boost::filesystem::create_directories(dir);
  writeText(dir / "product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
  std::string orders = "[";
  std::string records = "[";
  std::string backlog = "[";
  for (int w = 0; w < operations / kSteps; ++w) {
    const std::string order = "W" + std::to_string(w);
    orders += (w ? ",{\"id\":\"" : "{\"id\":\"") + order + R"(","productId":"P1","planUnits":[{"planUnitId":"U"}]})";
    for (int s = 0; s < kSteps; ++s) {
      const std::string id = order + "-" + std::to_string(s);
      const int resource = (w * 7 + s * 3) % resources;
      records += (w || s) ? "," : "";
      records +=
          R"({"operationId":")" + id + R"(","operationCode":")" + id + R"(","workOrderId":")" + order +
          R"(","planUnitId":"U","quantity":1,"operationOnResource":[{"resourceId":"R)" + std::to_string(resource) +
          R"(","resourceType":"mainResource","processDuration":{"taskDurationEffective":{"dur":"00:10:00","quantity":1}}}])";
      if (s > 0) records += R"(,"prevOperationId":")" + order + "-" + std::to_string(s - 1) + "\"";
      if (s + 1 < kSteps) records += R"(,"nextOperationId":")" + order + "-" + std::to_string(s + 1) + "\"";
      records += "}";
      backlog += ((w || s) ? ",\"" : "\"") + id + "\"";
    }
  }
  writeText(dir / "workorder.json", orders + "]");
  writeText(dir / "operation.json", records + "]");
  writeText(dir / "operationsNeedSchedule.json", backlog + "]");
  // Two eight-hour shifts every day, enough days for the plant's work plus
  // its routing delays.
  std::string calendar = "[";
  for (int d = 0; d < days(operations, resources); ++d) {
    const boost::posix_time::ptime day(kFirstDay + boost::gregorian::days(d));
    for (int shift : {6, 14}) {
      calendar += (calendar.size() > 1 ? "," : "") + std::string(R"({"timeBegin":")") +
                  libkestrel::time2str(day + boost::posix_time::hours(shift)) + R"(","timeEnd":")" +
                  libkestrel::time2str(day + boost::posix_time::hours(shift + 8)) + "\"}";
    }
  }
  calendar += "]";
  std::string resourceList = R"({"singleResources":[)";
  for (int r = 0; r < resources; ++r) {
    resourceList += (r ? "," : "") + std::string(R"({"resourceId":"R)") + std::to_string(r) + R"(","resourceCode":"R)" +
                    std::to_string(r) + R"(","subTaskTypes":["processSchedule"],"fixedSchedules":[],)" +
                    R"("availableTimes":)" + calendar + "}";
  }
  writeText(dir / "resource.json", resourceList + "]}");
  folder = dir.string();
  return folder;
}

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

void BM_RuleSolver(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<algorithm::SchedulePropertyCalculator>();
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  root.removeAllAppenders();
  root.addAppender(log4cplus::SharedAppenderPtr(new log4cplus::NullAppender()));
  root.setLogLevel(log4cplus::INFO_LOG_LEVEL);
  const std::string endTime =
      libkestrel::time2str(boost::posix_time::ptime(kFirstDay + boost::gregorian::days(days(operations, resources))));
  const std::string settings =
      R"({"solver4Rule": {"schedulingParameter": {"sortStrategyForResource": {"strategies": []},
          "sortStrategyForOperation": {"strategies": []}, "assignStrategyForOperation": {"EarliestAvailable": {}},
          "beginTime": "2026-01-01 00:00:00", "endTime": ")" +
      endTime + R"("}}})";
  algorithm::DataLoader::Data4Bind input;
  input.inputFolder = solverInputFolder(operations, resources);

  NullBuffer muted;
  std::uint64_t placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* context = new aps::ApsContext();
    algorithm::DataLoader loader(input);
    loader.processSpec(context);
    loader.processOperation(context);
    const auto solver = boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(
        aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(aps::RegistersKey::MODULE, settings));
    std::streambuf* console = std::cout.rdbuf(&muted);
    state.ResumeTiming();
    solver->processSpec(context);
    state.PauseTiming();
    std::cout.rdbuf(console);
    placed += solver->getPlacementCount();
    delete context;
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["placements"] =
      benchmark::Counter(static_cast<double>(placed) / static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peakKiBPerOp"] = static_cast<double>(usage.ru_maxrss) / operations;
  state.SetComplexityN(operations);
}

void plants(benchmark::internal::Benchmark* benchmark) {
  for (int operations : {1000, 10000, 100000}) {
    for (int resources : {10, 50, 200}) benchmark->Args({operations, resources});
  }
}

BENCHMARK(BM_RuleSolver)->Apply(plants)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
