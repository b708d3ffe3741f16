// "greedySolver" after "solver4Rule" on synthetic plants (SyntheticPlant.h):
// the plant's chain with the greedy solver inserted before the result
// writer, run by the "Module" register's executor in the plant's folder.
// The timing covers the whole chain; BM_WholeChain on the same plant gives
// the part without the greedy solver. The root logger drops every line and
// the console bars are muted.
//
// Arguments: operations, resources, population ("solutionCount"), rounds
// ("iteratorCount"); every member draws two partners a round. Counters:
// "population", "rounds", "threads" (the process-wide pool's workers) and
// "peakKiBPerOp", the process's peak resident size over N; run one plant per
// process for a true peak, e.g.
//   scheduler_benchmarks --benchmark_filter='BM_GreedySolver/1000/'
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>
#include <sys/resource.h>

#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>
#include <tuple>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <json/value.h>

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"
#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "objweave/JsonFile.h"

namespace {

std::string greedyBenchFolder(int operations, int resources, int population, int rounds) {
  static bench::InputFolders<std::tuple<int, int, int, int>> folders;
  return folders.folderFor(
      {operations, resources, population, rounds}, "greedy-bench", [&](const boost::filesystem::path& dir) {
        bench::SyntheticPlant::write(dir, operations, resources);
        const objweave::JsonFile conf = objweave::JsonFile::read((dir / "conf.json").string());
        if (!conf.parsed()) throw std::runtime_error("can not read the plant's conf.json " + conf.messages);
        Json::Value greedy(Json::objectValue);
        greedy["greedySolver"]["solutionCount"] = population;
        greedy["greedySolver"]["iteratorCount"] = rounds;
        greedy["greedySolver"]["intersectCountForNode"] = 2;
        Json::Value modules(Json::arrayValue);
        for (const Json::Value& module : conf.value["modules"]) {
          if (module.isMember("resultDumper")) modules.append(greedy);
          modules.append(module);
        }
        Json::Value written = conf.value;
        written["modules"] = modules;
        bench::writeText(dir / "conf.json", written.toStyledString());
      });
}

void BM_GreedySolver(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  const int population = static_cast<int>(state.range(2));
  const int rounds = static_cast<int>(state.range(3));
  algorithm::initModule();
  const std::string folder = greedyBenchFolder(operations, resources, population, rounds);
  {
    const bench::QuietPlantRun quiet(folder);
    bench::runWholeChain(state);
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["population"] = population;
  state.counters["rounds"] = rounds;
  state.counters["threads"] = std::max(1u, std::thread::hardware_concurrency());
  state.counters["peakKiBPerOp"] = static_cast<double>(usage.ru_maxrss) / operations;
}

BENCHMARK(BM_GreedySolver)
    ->Args({1000, 50, 8, 2})
    ->Args({10000, 50, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
