#pragma once

#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>
#include <json/writer.h>
#include <log4cplus/appender.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>
#include <log4cplus/spi/loggingevent.h>
#include <log4cplus/tstring.h>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "libkestrel/module/Module.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "objweave/JsonFile.h"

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

// Counts the log lines whose message starts with each of the given prefixes,
// so that a benchmark can report how often a module took a step it only
// logs (a trial, a kept trial, a member of the search).
class LogPrefixCounter : public log4cplus::Appender {
 public:
  explicit LogPrefixCounter(std::vector<log4cplus::tstring> prefixes)
      : prefixes_(std::move(prefixes)), counts_(prefixes_.size(), 0) {}
  ~LogPrefixCounter() override { destructorImpl(); }
  void close() override {}

  // The lines counted so far for the `which`-th prefix.
  std::uint64_t count(std::size_t which) const { return counts_.at(which); }
  void reset() { counts_.assign(prefixes_.size(), 0); }

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    for (std::size_t p = 0; p < prefixes_.size(); ++p) counts_[p] += event.getMessage().rfind(prefixes_[p], 0) == 0;
  }

 private:
  std::vector<log4cplus::tstring> prefixes_;
  std::vector<std::uint64_t> counts_;
};

using PlantChain = std::vector<boost::shared_ptr<libkestrel::Module>>;

// The "Module" register's module for one chain entry (`{"name": {...}}`).
inline boost::shared_ptr<libkestrel::Module> makeModule(const Json::Value& settings) {
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  return aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(aps::RegistersKey::MODULE,
                                                                                 Json::writeString(compact, settings));
}

// The modules of the folder's "conf.json" up to its solver, in order: the
// result writer is left out, since a benchmark must not write its plans.
// `edit` sees each module's settings (`{"name": {...}}`) before the module
// is made and may change or replace them.
template <class Edit>
PlantChain plantChain(const std::string& folder, Edit edit) {
  const objweave::JsonFile conf = objweave::JsonFile::read(folder + "/conf.json");
  if (!conf.parsed()) throw std::runtime_error("can not read the plant's conf.json: " + conf.messages);
  PlantChain chain;
  for (Json::Value module : conf.value["modules"]) {
    if (module.isMember("resultDumper")) continue;
    edit(module);
    chain.push_back(makeModule(module));
  }
  return chain;
}

inline PlantChain plantChain(const std::string& folder) {
  return plantChain(folder, [](Json::Value&) {});
}

// Runs the plant's chain up to its solver on `context`.
inline void runPlantChain(const std::string& folder, aps::ApsContext& context) {
  for (const auto& module : plantChain(folder)) module->processImp(&context);
}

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

// The split pieces of the context's operations that have a resource.
inline std::uint64_t placedPieces(const aps::ApsContext& context) {
  std::uint64_t placed = 0;
  for (const aps::Operation* operation : context.getAllOperations()) {
    if (operation->getType() == aps::Operation::SUB_OPERATION && operation->getSchedule() &&
        !operation->getSchedule()->getAssignedResources().empty()) {
      ++placed;
    }
  }
  return placed;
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
