#pragma once

#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/ModuleExecutor.h"

namespace bench {

// A benchmark's stay in a plant folder. The modules read and write relative
// to the working directory and print progress that would drown the figures:
// while the object lives, the working directory is the folder, standard
// output goes nowhere and the root log writes only to `appender` (nowhere by
// default). All three are put back at its end.
class QuietPlantRun {
 public:
  explicit QuietPlantRun(const std::string& folder, log4cplus::SharedAppenderPtr appender =
                                                        log4cplus::SharedAppenderPtr(new log4cplus::NullAppender()))
      : before_(boost::filesystem::current_path()) {
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    root.removeAllAppenders();
    root.addAppender(appender);
    root.setLogLevel(log4cplus::INFO_LOG_LEVEL);
    boost::filesystem::current_path(folder);
    console_ = std::cout.rdbuf(&muted_);
  }
  ~QuietPlantRun() {
    std::cout.rdbuf(console_);
    boost::filesystem::current_path(before_);
    log4cplus::Logger::getRoot().removeAllAppenders();
  }
  QuietPlantRun(const QuietPlantRun&) = delete;
  QuietPlantRun& operator=(const QuietPlantRun&) = delete;

 private:
  struct Muted : std::streambuf {
    int overflow(int c) override { return c; }
  };

  boost::filesystem::path before_;
  Muted muted_;
  std::streambuf* console_ = nullptr;
};

// Runs the folder's "conf.json" once per iteration, the whole chain timed;
// a failing run ends the benchmark with its message.
inline void runWholeChain(benchmark::State& state) {
  objweave::ClassRegister* modules = aps::RegistersManager::getRegister(aps::RegistersKey::MODULE);
  if (modules == nullptr) {
    state.SkipWithError("no \"Module\" register");
    return;
  }
  try {
    for (auto _ : state) {
      libkestrel::ModuleExecutor executor(modules, "conf.json", true);
      executor.process<aps::ApsContext>();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// Times only the last module of the chains `makeChain()` gives, one chain and
// one fresh context per iteration, the modules before it run untimed. Answers
// the sum of `count(context, chain)` over the iterations; a failing run ends
// the benchmark with its message.
template <class MakeChain, class Count>
std::uint64_t timeLastModule(benchmark::State& state, MakeChain makeChain, Count count) {
  std::uint64_t total = 0;
  try {
    for (auto _ : state) {
      state.PauseTiming();
      const auto chain = makeChain();
      auto context = std::make_unique<aps::ApsContext>();
      for (std::size_t m = 0; m + 1 < chain.size(); ++m) chain[m]->processImp(context.get());
      state.ResumeTiming();
      chain.back()->processImp(context.get());
      state.PauseTiming();
      total += count(*context, chain);
      context.reset();
      state.ResumeTiming();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  return total;
}

}  // namespace bench
