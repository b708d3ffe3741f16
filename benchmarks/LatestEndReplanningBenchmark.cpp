// The QEB plug-in's backward re-planning ("autoAdjustThatOperationsSatisfy
// DeliveryByLatestEnd") after "solver4Rule" on synthetic plants
// (SyntheticPlant.h) of N operations over R resources. The plug-in is opened
// through the plug-in manager, as the program opens it; the two registers it
// fills hold its names only while this benchmark runs, so the other
// benchmarks of the process see the library's names alone. The plant's chain
// up to its solver runs outside the timing; the timing covers the module
// alone, console muted, root logger at INFO into an appender that only
// counts the ids of the module's success line.
//
// Counter "moved": operations re-placed per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include <boost/filesystem.hpp>
#include <json/value.h>
#include <log4cplus/appender.h>
#include <log4cplus/spi/loggingevent.h>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "libkestrel/module/Module.h"

#include "BenchInputFolders.h"
#include "PluginNames.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

const char kSucceeded[] = "贴最晚结束时间倒排成功工序:";

// Counts the ids of the module's success lines.
class MovedCounter : public log4cplus::Appender {
 public:
  ~MovedCounter() override { destructorImpl(); }
  void close() override {}
  std::uint64_t moved = 0;

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    const log4cplus::tstring& message = event.getMessage();
    if (message.rfind(kSucceeded, 0) == 0) moved += std::count(message.begin(), message.end(), ',');
  }
};

std::string latestEndFolder(int operations, int resources) {
  static bench::InputFolders<std::pair<int, int>> folders;
  return folders.folderFor({operations, resources}, "latest-end-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, resources);
  });
}

void BM_LatestEndReplanning(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  algorithm::initModule();
  const bench::PluginNames names(APS_QEB_PLUGIN, {aps::RegistersKey::MODULE, aps::RegistersKey::BATCH_LIMIT_RULE});
  const std::string folder = latestEndFolder(operations, resources);
  MovedCounter* counter = new MovedCounter();
  {
    const bench::QuietPlantRun quiet(folder, log4cplus::SharedAppenderPtr(counter));
    Json::Value module;
    module["autoAdjustThatOperationsSatisfyDeliveryByLatestEnd"] = Json::Value(Json::objectValue);
    bench::timeLastModule(
        state,
        [&] {
          bench::PlantChain chain = bench::plantChain(folder);
          chain.push_back(bench::makeModule(module));
          return chain;
        },
        [](const aps::ApsContext&, const bench::PlantChain&) { return std::uint64_t(0); });
    state.counters["moved"] = benchmark::Counter(static_cast<double>(counter->moved), benchmark::Counter::kIsRate);
  }
  state.SetComplexityN(operations);
}

BENCHMARK(BM_LatestEndReplanning)->Args({1000, 50})->Args({10000, 50})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
