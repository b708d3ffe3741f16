// The capacity counters of the algorithm library on synthetic plants of N
// operations in ten-step routings over N/100 resources open around the
// clock: every fifth step's candidate carries the one-time tag, even steps
// produce and odd steps consume (storage tags and the sheet item), and the
// begin-time windows 06:00-10:00 and 14:00-18:00 concern every operation.
//
// BM_CounterProtocol/<counter>/<N>: the counter's own cost per placement.
// The plant is solved once without counters; each iteration then takes a
// fresh counter and, for every placement in plan order, asks testIncrease
// and commits it with increase, then withdraws them all, latest first.
// "placements" counts committed placements per second.
//
// BM_SolverWithCounter/<counter>/<N>: a whole "solver4Rule" run with the
// counter loaded from the input folder (counter 4 is none, the baseline),
// so the figure includes the searches the counter's refusals cause.
#include <benchmark/benchmark.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <iostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "BenchInputFolders.h"
#include "algorithm/calculator/SchedulePropertyCalculator.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/DataLoader.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/manager/CounterManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/ICounter.h"
#include "libkestrel/module/Module.h"

namespace {

// Both benchmarks draw on one generated plant folder per size, load it into a fresh context and
// plan it with the same solver settings. One then replays the finished plan against a single
// counter, while the other times the planning itself with the counter taking part. They share
// process-wide state: the calculator manager, the counter manager, the root logger, the console
// buffer and the working directory. The quieting step therefore runs before any solve, the counter
// manager is emptied before counters are loaded, and the working directory points at the plant
// folder while counters are created.
const boost::gregorian::date kCounterFirstDay(2026, 1, 1);
// 90 days from 2026-01-01 end at 2026-04-01 00:00, the same instant as the "endTime" in the solver
// settings. Change the two together, or the calendars and the planning horizon no longer match.
constexpr int kCounterDays = 90;

// Indexed by the benchmark's first argument. The same text is used in two ways: passed directly to
// the registry by the protocol benchmark, and wrapped in a JSON array as "counter<k>.json" for the
// solver benchmark.
const char* const kCounterSettings[] = {
    R"({"resourceLimitOneTime": {"resourceTags": ["T"]}})",
    R"({"inventoryCounter": {}})",
    R"({"inventoryBoundaries": {}})",
    R"({"operationBoundaryForBeginTime": {"beginTimeRanges": [{"timeBegin": "06:00:00", "timeEnd": "10:00:00"},
                                                              {"timeBegin": "14:00:00", "timeEnd": "18:00:00"}]}})",
};
// The first four names follow the order of kCounterSettings. The fifth has no settings entry, so
// index 4 may be used here but not there.
const char* const kCounterNames[] = {"resourceLimitOneTime", "inventoryCounter", "inventoryBoundaries",
                                     "operationBoundaryForBeginTime", "none"};

// The folder is written on the first call for a size and reused by later calls in the process.
// Sizes should be multiples of 100: resources are N/100 and orders N/10, so 1000 operations give
// 10 resources and 100 orders.
std::string counterPlantFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "counter-bench", [operations](const boost::filesystem::path& dir) {
    const boost::filesystem::path input = dir / "input";
    boost::filesystem::create_directories(input);
    // Below 100 operations this is 0, and the modulo that picks a candidate's resource would
    // divide by zero.
    const int resources = operations / 100;
    bench::writeText(input / "product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
    std::string orders = "[", records = "[", backlog = "[";
    for (int w = 0; w < operations / 10; ++w) {
      const std::string order = "W" + std::to_string(w);
      orders += (w ? "," : "") + std::string(R"({"id":")") + order +
                R"(","productId":"P1","planUnits":[{"planUnitId":"U"}]})";
      for (int s = 0; s < 10; ++s) {
        const std::string id = order + "-" + std::to_string(s);
        records += (w || s) ? "," : "";
        // The resource index (w * 7 + s * 3) % resources spreads the load: with 10 resources, step
        // 2 of order W1 gets (7 + 6) % 10 = 3, so R3. As 3 and 10 share no factor, the ten steps
        // of an order then fall on ten different resources.
        records += R"({"operationId":")" + id + R"(","operationCode":")" + id + R"(","workOrderId":")" + order +
                   R"(","planUnitId":"U","quantity":1,"tags":[)" + (s % 2 ? R"("C","中空配片")" : R"("P")") +
                   R"(],"operationOnResource":[{"resourceId":"R)" + std::to_string((w * 7 + s * 3) % resources) +
                   R"(","resourceType":"mainResource","tags":[)" + (s % 5 == 0 ? R"("T")" : "") +
                   R"(],"processDuration":{"taskDurationEffective":{"dur":"00:10:00","quantity":1}}}])";
        // The chain stays inside one order: step 0 names no predecessor and step 9 no successor.
        if (s > 0) records += R"(,"prevOperationId":")" + order + "-" + std::to_string(s - 1) + "\"";
        if (s < 9) records += R"(,"nextOperationId":")" + order + "-" + std::to_string(s + 1) + "\"";
        records += "}";
        backlog += ((w || s) ? ",\"" : "\"") + id + "\"";
      }
    }
    bench::writeText(input / "workorder.json", orders + "]");
    bench::writeText(input / "operation.json", records + "]");
    bench::writeText(input / "operationsNeedSchedule.json", backlog + "]");
    // The resources are built with their calendars after loading; the file
    // only names them, as every candidate must name one of the file.
    std::string named;
    for (int r = 0; r < resources; ++r) {
      named += (r ? "," : "") + std::string(R"({"resourceId": "R)") + std::to_string(r) +
               R"(", "subTaskTypes": ["processSchedule"], "availableTimes": [], "fixedSchedules": []})";
    }
    bench::writeText(input / "resource.json", R"({"singleResources": [)" + named + "]}");
    // Both storages serve the same pair of tags, and their limits grow with the plant. At 1000
    // operations each has a maxResourceCount of 50, while 500 operations carry "P" and 500 carry
    // "C".
    bench::writeText(input / "maxInventory.json",
                     R"([{"resourceCode": "S1", "maxResourceCount": )" + std::to_string(operations / 20) +
                         R"(, "maxQuantity": 1, "prevOperationTag": "P", "nextOperationTag": "C"},
                          {"resourceCode": "S2", "maxResourceCount": )" +
                         std::to_string(operations / 20) +
                         R"(, "maxQuantity": 1, "prevOperationTag": "P", "nextOperationTag": "C"}])");
    for (int c = 0; c < 4; ++c) {
      bench::writeText(input / ("counter" + std::to_string(c) + ".json"), std::string("[") + kCounterSettings[c] + "]");
    }
  });
}

// The id must equal the "R<index>" written into the operation records and resource.json. The
// calendar is a single unbroken slot over the whole horizon, set before init is called.
boost::shared_ptr<aps::Resource> counterPlantResource(int index) {
  auto made = boost::make_shared<aps::Resource>(false);
  made->resourceId = "R" + std::to_string(index);
  made->resourceCode = made->resourceId;
  made->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
  const boost::posix_time::ptime first(kCounterFirstDay);
  made->availableTimes = aps::Resource::Block({utility::TimeSlotWithEfficiency(
      first, first + boost::gregorian::days(kCounterDays), 1, true, 1.0, boost::shared_ptr<std::string>(),
      boost::posix_time::time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>())});
  made->init(true);
  return made;
}

// With no put area set, every character written reaches overflow. Returning it reports success, so
// the stream using this buffer doesn't go into a failed state.
struct CounterBenchNull : std::streambuf {
  int overflow(int c) override { return c; }
};

// A loaded plant, with `counterFile` (or none) loaded into the manager.
aps::ApsContext* loadCounterPlant(int operations, const std::string& counterFile) {
  algorithm::DataLoader::Data4Bind input;
  input.inputFolder = (boost::filesystem::path(counterPlantFolder(operations)) / "input").string();
  // "absent.json" is a name the generated folder doesn't contain. It goes with the skipped
  // loadSpecCapability call below.
  input.operationBoundaryFileName = counterFile.empty() ? "absent.json" : counterFile;
  auto* context = new aps::ApsContext();
  algorithm::DataLoader loader(input);
  loader.processSpec(context);
  // The swap comes before processOperation, so the operations are loaded against resources that
  // have calendars and not against the bare ones from the file.
  context->resources.clear();
  for (int r = 0; r < operations / 100; ++r) context->resources.push_back(counterPlantResource(r));
  loader.processOperation(context);
  // The manager is a singleton that outlives each context, so counters from an earlier run are
  // dropped here. Doing this after loadSpecCapability would discard the ones just loaded.
  kernel::CounterManager::instance().resetCounters({}, nullptr);
  if (!counterFile.empty()) loader.loadSpecCapability(context);
  return context;
}

void solveCounterPlant(aps::ApsContext* context) {
  static const std::string settings =
      R"({"solver4Rule": {"schedulingParameter": {"sortStrategyForResource": {"strategies": []},
          "sortStrategyForOperation": {"strategies": []}, "assignStrategyForOperation": {"EarliestAvailable": {}},
          "beginTime": "2026-01-01 00:00:00", "endTime": "2026-04-01 00:00:00"}}})";
  const auto solver = boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(
      aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(aps::RegistersKey::MODULE, settings));
  CounterBenchNull muted;
  // The old buffer is put back before `muted` goes out of scope; otherwise std::cout would keep a
  // pointer to a destroyed object.
  std::streambuf* console = std::cout.rdbuf(&muted);
  solver->processSpec(context);
  std::cout.rdbuf(console);
}

// Besides silencing the log, this installs the property calculator, so it has to come before a
// solve. Existing appenders are removed first, so repeated calls don't pile up null appenders.
void quietCounterBench() {
  aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<algorithm::SchedulePropertyCalculator>();
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  root.removeAllAppenders();
  root.addAppender(log4cplus::SharedAppenderPtr(new log4cplus::NullAppender()));
  root.setLogLevel(log4cplus::WARN_LOG_LEVEL);
}

void BM_CounterProtocol(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int operations = static_cast<int>(state.range(1));
  quietCounterBench();
  std::unique_ptr<aps::ApsContext> context(loadCounterPlant(operations, ""));
  solveCounterPlant(context.get());
  // Holds raw schedule pointers, so the context must live until the last iteration is over.
  std::vector<std::pair<const aps::OperationSchedule*, kernel::ICounter::Block>> placements;
  for (aps::Operation* operation : context->getAllOperations()) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule || schedule->getAssignedResources().empty()) continue;
    const aps::WorkSchedule* process = schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    placements.emplace_back(schedule.get(), kernel::ICounter::Block(process->beginTime(), process->endTime(), 1));
  }
  const std::string settings = kCounterSettings[kind];
  const boost::filesystem::path before = boost::filesystem::current_path();
  boost::filesystem::current_path(counterPlantFolder(operations));  // "input/maxInventory.json"
  std::uint64_t committed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto counter =
        aps::RegistersManager::createObj<boost::shared_ptr<kernel::ICounter>>(aps::RegistersKey::COUNTERS, settings);
    state.ResumeTiming();
    for (const auto& placement : placements) {
      if (counter->testIncrease(placement.first, placement.second)) {
        counter->increase(placement.first, placement.second);
        ++committed;
      }
    }
    for (auto placement = placements.rbegin(); placement != placements.rend(); ++placement) {
      counter->decrease(placement->first, placement->second);
    }
  }
  boost::filesystem::current_path(before);
  // `committed` sums over all iterations and is divided by the measured time. Refused placements
  // are left out here, whereas the label gives the number asked per iteration.
  state.counters["placements"] = benchmark::Counter(static_cast<double>(committed), benchmark::Counter::kIsRate);
  state.SetLabel(std::string(kCounterNames[kind]) + ", " + std::to_string(placements.size()) + " placements");
}

void BM_SolverWithCounter(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int operations = static_cast<int>(state.range(1));
  quietCounterBench();
  const boost::filesystem::path before = boost::filesystem::current_path();
  boost::filesystem::current_path(counterPlantFolder(operations));
  std::uint64_t placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Kind 4 passes an empty name, which leaves the manager without counters.
    std::unique_ptr<aps::ApsContext> context(
        loadCounterPlant(operations, kind < 4 ? "counter" + std::to_string(kind) + ".json" : ""));
    state.ResumeTiming();
    solveCounterPlant(context.get());
    state.PauseTiming();
    for (aps::Operation* operation : context->getAllOperations()) {
      const auto& schedule = operation->getSchedule();
      if (schedule && !schedule->getAssignedResources().empty()) ++placed;
    }
    kernel::CounterManager::instance().resetCounters({}, nullptr);
    // Released by hand while the timer is paused. Left to the end of the loop body, the context
    // would be destroyed after ResumeTiming and its teardown would count as solving time.
    context.reset();
    state.ResumeTiming();
  }
  boost::filesystem::current_path(before);
  state.counters["placements"] = benchmark::Counter(static_cast<double>(placed), benchmark::Counter::kIsRate);
  state.SetLabel(kCounterNames[kind]);
}

// The argument order {kind, operations} is what both benchmarks read back as range(0) and
// range(1).
void counterPlants(benchmark::internal::Benchmark* benchmark, int kinds) {
  for (int kind = 0; kind < kinds; ++kind) {
    for (int operations : {1000, 10000}) benchmark->Args({kind, operations});
  }
}

// Four kinds only: this benchmark reads kCounterSettings[kind], which has no entry for "none".
BENCHMARK(BM_CounterProtocol)
    ->Apply([](benchmark::internal::Benchmark* b) { counterPlants(b, 4); })
    ->Unit(benchmark::kMillisecond);
// The fifth kind is the run without a counter. The iteration count is fixed at one, so each figure
// comes from a single whole solve.
BENCHMARK(BM_SolverWithCounter)
    ->Apply([](benchmark::internal::Benchmark* b) { counterPlants(b, 5); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
