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
//
// BM_GreedyJobShop judges plan quality on job shops (JobShopPlant.h):
// arguments jobs, machines, seed and whether "greedySolver" (population 20,
// 8 rounds, 10 draws) follows "solver4Rule". Only the last solver is timed.
// Counters: "makespanMin" of the plan, "boundMin" (the plant's trivial lower
// bound) and "aboveBoundPct".
//
// BM_GreedyRounds times the same greedy run on a job shop (arguments jobs,
// machines, workers; seed 1) on a pool of its own with that many workers: "cpuMsPerRound"
// is the process's CPU time per round (user and system), "wallMsPerRound"
// the elapsed time per round. Worker scaling reads from the two on a loaded
// machine: CPU per round shows the work, wall per round what the workers
// made of it.
//
// BM_GreedyDecode times one child's decode on that plant (its genes cloned,
// its operations, plan units and work orders copied, placed in rank order,
// scored and freed), to set beside "solver4Rule" alone (BM_GreedyJobShop/15/15/1/0).
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>
#include <sys/resource.h>

#include <chrono>

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>
#include <tuple>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <json/value.h>
#include <json/writer.h>

#include "BenchInputFolders.h"
#include "JobShopPlant.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"
#include "algorithm/InitModule.h"
#include "algorithm/module/GreedySolver.h"
#include "libkestrel/utility/ThreadPool.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/Module.h"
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

struct GreedyJobShop {
  std::string folder;
  int boundMinutes = 0;
};

const GreedyJobShop& greedyJobShop(int jobs, int machines, int seed) {
  static bench::InputFolders<std::tuple<int, int, int>> folders;
  static std::map<std::tuple<int, int, int>, GreedyJobShop> plants;
  GreedyJobShop& plant = plants[{jobs, machines, seed}];
  plant.folder = folders.folderFor({jobs, machines, seed}, "greedy-jobshop", [&](const boost::filesystem::path& dir) {
    plant.boundMinutes = bench::JobShopPlant::write(dir, jobs, machines, static_cast<std::uint32_t>(seed)).lowerBoundMinutes;
  });
  return plant;
}

// The plant's modules without the result writer, "greedySolver" last when
// asked for.
bench::PlantChain greedyJobShopChain(const std::string& folder, bool greedy) {
  bench::PlantChain chain = bench::plantChain(folder);
  if (greedy) {
    Json::Value solver(Json::objectValue);
    solver["greedySolver"]["solutionCount"] = 20;
    solver["greedySolver"]["iteratorCount"] = 8;
    solver["greedySolver"]["intersectCountForNode"] = 10;
    chain.push_back(bench::makeModule(solver));
  }
  return chain;
}

// Minutes from the plan's begin to the end of its last placed piece.
std::uint64_t makespanMinutes(const aps::ApsContext& context) {
  const boost::posix_time::ptime begin = boost::posix_time::time_from_string("2026-01-05 00:00:00");
  boost::posix_time::ptime last = begin;
  for (const aps::Operation* operation : context.getAllOperations()) {
    const auto& schedule = operation->getSchedule();
    if (!schedule || schedule->getAssignedResources().empty() || schedule->endTime().is_special()) continue;
    last = std::max(last, schedule->endTime());
  }
  return static_cast<std::uint64_t>((last - begin).total_seconds() / 60);
}

void BM_GreedyJobShop(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const int machines = static_cast<int>(state.range(1));
  const int seed = static_cast<int>(state.range(2));
  const bool greedy = state.range(3) != 0;
  algorithm::initModule();
  const GreedyJobShop& plant = greedyJobShop(jobs, machines, seed);
  std::uint64_t makespan = 0;
  {
    const bench::QuietPlantRun quiet(plant.folder);
    makespan = bench::timeLastModule(
        state, [&] { return greedyJobShopChain(plant.folder, greedy); },
        [](const aps::ApsContext& context, const std::vector<boost::shared_ptr<libkestrel::Module>>&) {
          return makespanMinutes(context);
        });
  }
  const double perRun = static_cast<double>(makespan) / static_cast<double>(state.iterations());
  state.counters["makespanMin"] = perRun;
  state.counters["boundMin"] = plant.boundMinutes;
  state.counters["aboveBoundPct"] = 100.0 * (perRun / plant.boundMinutes - 1.0);
}

BENCHMARK(BM_GreedyJobShop)
    ->ArgsProduct({{10}, {10}, {1}, {0, 1}})
    ->ArgsProduct({{15}, {15}, {1, 2}, {0, 1}})
    ->ArgsProduct({{20}, {15}, {1}, {0, 1}})
    ->ArgsProduct({{30}, {20}, {1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_GreedyRounds(benchmark::State& state) {
  const unsigned workers = static_cast<unsigned>(state.range(2));
  algorithm::initModule();
  const GreedyJobShop& plant = greedyJobShop(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 1);
  libkestrel::ThreadPool pool(workers);
  double cpu = 0.0;
  double wall = 0.0;
  {
    const bench::QuietPlantRun quiet(plant.folder);
    try {
      for (auto _ : state) {
        state.PauseTiming();
        const bench::PlantChain chain = greedyJobShopChain(plant.folder, true);
        boost::dynamic_pointer_cast<algorithm::GreedySolver>(chain.back())->setThreadPool(&pool);
        auto context = std::make_unique<aps::ApsContext>();
        for (std::size_t m = 0; m + 1 < chain.size(); ++m) chain[m]->processImp(context.get());
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        state.ResumeTiming();
        chain.back()->processImp(context.get());
        state.PauseTiming();
        cpu += cpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        context.reset();
        state.ResumeTiming();
      }
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
  }
  const double rounds = 8.0 * static_cast<double>(state.iterations());
  state.counters["workers"] = workers;
  state.counters["cpuMsPerRound"] = 1000.0 * cpu / rounds;
  state.counters["wallMsPerRound"] = 1000.0 * wall / rounds;
}

BENCHMARK(BM_GreedyRounds)
    ->Args({4, 3, 1})
    ->Args({15, 15, 1})
    ->Args({15, 15, 4})
    ->Args({15, 15, 8})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GreedyDecode(benchmark::State& state) {
  algorithm::initModule();
  const GreedyJobShop& plant = greedyJobShop(15, 15, 1);
  const bench::QuietPlantRun quiet(plant.folder);
  aps::ApsContext context;
  bench::runPlantChain(plant.folder, context);
  Json::Value settings(Json::objectValue);
  settings["greedySolver"]["solutionCount"] = 1;
  settings["greedySolver"]["iteratorCount"] = 0;
  const boost::shared_ptr<algorithm::GreedySolver> solver =
      boost::dynamic_pointer_cast<algorithm::GreedySolver>(bench::makeModule(settings));
  context.clearSubOperations();
  const algorithm::GreedySolver::Population population = solver->genInitSolutions(&context);
  if (population.empty()) {
    state.SkipWithError("no member to decode");
    return;
  }
  const algorithm::GreedySolver::KpiList kpis = solver->kpiTarget->calculators;
  for (auto _ : state) {
    algorithm::SolutionWithValue::Ptr child = solver->genSolutions(
        algorithm::OperationWithCodeWrapper::clone(population.front()->individual->codes, context, true, nullptr),
        context, kpis);
    benchmark::DoNotOptimize(child.get());
    child.reset();
  }
}

BENCHMARK(BM_GreedyDecode)->Unit(benchmark::kMillisecond)->MinTime(0.05);

}  // namespace
