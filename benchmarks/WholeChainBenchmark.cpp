// The whole program's work on synthetic plants (SyntheticPlant.h): the
// "Module" register's executor builds the chain from the plant's "conf.json"
// and runs it with the plant's folder as working directory, as the program
// does; only the status file and the logging set-up of main are left out.
// The root logger is at INFO into an appender that drops every line, so the
// log texts are built as in production, and the console bar is muted.
//
// Counters:
// - "placed": operations that the result reports placed (demand less the
//   uncovered ones), per second of the whole run;
// - "peakKiBPerOp": the process's peak resident size when the chain ends,
//   over N. The peak covers everything the process did before (writing the
//   plant included), so only one plant per process gives a true figure, e.g.
//     scheduler_benchmarks --benchmark_filter='BM_WholeChain/10000/50/'
// - "s_build" and "s_<module>": seconds spent building the chain and in each
//   module of it, per run, to tell where the time goes.
#include <benchmark/benchmark.h>
#include <log4cplus/appender.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>

#include <boost/filesystem.hpp>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "objweave/JsonFile.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

typedef std::chrono::steady_clock Clock;

// Drops every line like a null appender, but notes when the chain announces
// the start and the end of each module, which is the only place the
// executor tells its steps apart.
class ModuleClock : public log4cplus::Appender {
 public:
  ~ModuleClock() override { destructorImpl(); }
  void close() override {}

  // Seconds per module name over all runs since the last take().
  std::map<std::string, double> take() { return std::move(seconds_); }

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    static const std::string kStart = "Start module ";
    static const std::string kEnd = "End module ";
    const log4cplus::tstring& message = event.getMessage();
    if (message.compare(0, kStart.size(), kStart) == 0) {
      started_ = Clock::now();
    } else if (message.compare(0, kEnd.size(), kEnd) == 0) {
      seconds_[message.substr(kEnd.size())] += std::chrono::duration<double>(Clock::now() - started_).count();
    }
  }

 private:
  Clock::time_point started_;
  std::map<std::string, double> seconds_;
};

std::string plantFolder(int operations, int resources) {
  static bench::InputFolders<std::pair<int, int>> folders;
  return folders.folderFor({operations, resources}, "chain-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, resources);
  });
}

long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Operations placed according to the result the run wrote.
long long placedInResult(const std::string& path) {
  const objweave::JsonFile result = objweave::JsonFile::read(path);
  if (!result.parsed()) throw std::runtime_error("can not read " + path + " " + result.messages);
  const Json::Value& kpi = result.value["kpi"];
  return kpi["demandSum"].asInt64() - kpi["uncoverInfo"]["count"].asInt64();
}

void BM_WholeChain(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  algorithm::initModule();
  objweave::ClassRegister* modules = aps::RegistersManager::getRegister(aps::RegistersKey::MODULE);
  if (modules == nullptr) {
    state.SkipWithError("no \"Module\" register");
    return;
  }
  const std::string folder = plantFolder(operations, resources);
  auto* clock = new ModuleClock();
  const log4cplus::SharedAppenderPtr held(clock);
  long long placed = 0;
  double buildSeconds = 0;
  long peakKiB = 0;
  try {
    const bench::QuietPlantRun quiet(folder, held);
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      libkestrel::ModuleExecutor executor(modules, "conf.json", true);
      buildSeconds += std::chrono::duration<double>(Clock::now() - start).count();
      executor.process<aps::ApsContext>();
      state.PauseTiming();
      // Before the result is read back: that tree is the benchmark's, not the chain's.
      peakKiB = std::max(peakKiB, peakResidentKiB());
      placed += placedInResult("output/result.json");
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }

  const double runs = static_cast<double>(state.iterations());
  state.counters["placed"] = benchmark::Counter(static_cast<double>(placed) / runs,
                                                benchmark::Counter::kIsIterationInvariantRate);
  state.counters["placedShare"] = static_cast<double>(placed) / runs / operations;
  state.counters["peakKiBPerOp"] = static_cast<double>(peakKiB) / operations;
  state.counters["s_build"] = buildSeconds / runs;
  for (const auto& module : clock->take()) state.counters["s_" + module.first] = module.second / runs;
  state.SetComplexityN(operations);
}

void chainPlants(benchmark::internal::Benchmark* benchmark) {
  for (int operations : {1000, 10000, 100000}) {
    for (int resources : {10, 50, 200}) benchmark->Args({operations, resources});
  }
}

BENCHMARK(BM_WholeChain)->Apply(chainPlants)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
