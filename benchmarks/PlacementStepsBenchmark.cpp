// The cost of the placement steps "splitByShift", "splitByCIP",
// "scheduleTogether" and "minGapProcessor" on a whole "solver4Rule" run over
// the synthetic plant (SyntheticPlant.h), against the same run whose split
// assign helper only commits. The plant's resources also take cleanup
// pieces, their two shifts a day are named "A" and "B", and every resource
// has a counter rule (every fifth like operation) and a duration rule
// (four-hour runs) in "resourceCIPs.json", so that each step has work to do.
// Loading runs outside the timing.
//
//   scheduler_benchmarks --benchmark_filter='BM_PlacementSteps'
#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/writer.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <boost/filesystem.hpp>
#include <boost/pointer_cast.hpp>
#include <iostream>
#include <regex>
#include <streambuf>
#include <string>
#include <vector>

#include "algorithm/InitModule.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonFile.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

constexpr int kStepsResources = 50;

// The helper's "postProcessors" by the benchmark's second argument: only
// the commit, each step alone, then all four.
const char* const kStepLists[] = {
    R"([{"makeEffective": {}}])",
    R"([{"splitByShift": {}}, {"makeEffective": {}}])",
    R"([{"splitByCIP": {}}, {"makeEffective": {}}])",
    R"([{"scheduleTogether": {"operationTagsWithNext": ["together"]}}, {"makeEffective": {}}])",
    R"([{"minGapProcessor": {}}, {"makeEffective": {}}])",
    R"([{"splitByShift": {}}, {"splitByCIP": {}}, {"scheduleTogether": {"operationTagsWithNext": ["together"]}},
        {"minGapProcessor": {}}, {"makeEffective": {}}])",
};

std::string stepsFolder(int operations) {
  static bench::InputFolders<int> folders;
  return folders.folderFor(operations, "steps-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, kStepsResources);
    const boost::filesystem::path resources = dir / "input" / "resource.json";
    const objweave::JsonFile read = objweave::JsonFile::read(resources.string());
    std::string text = Json::writeString(Json::StreamWriterBuilder(), read.value);
    text = std::regex_replace(text, std::regex(R"(("timeEnd" : "[0-9-]+ 14:00:00"))"), "$1, \"shift\" : \"A\"");
    text = std::regex_replace(text, std::regex(R"(("timeEnd" : "[0-9-]+ 22:00:00"))"), "$1, \"shift\" : \"B\"");
    text = std::regex_replace(text, std::regex(R"("processSchedule")"), R"("processSchedule", "cleanupSchedule")");
    bench::writeText(resources, text);
    std::string rules = "[";
    for (int r = 0; r < kStepsResources; ++r) {
      rules += (r ? "," : "") + std::string(R"({"resourceId": "R)") + std::to_string(r) +
               R"(", "continuousInfo": [{"count": 5, "changeDur": "00:20:00", "changeType": "C", "priority": 1},
                   {"continuousDur": "04:00:00", "toleranceDur": "00:10:00", "changeDur": "00:30:00", "priority": 2}]})";
    }
    bench::writeText(dir / "input" / "resourceCIPs.json", rules + "]");
  });
}

bench::PlantChain stepsChain(const std::string& folder, const char* steps) {
  Json::Value stepList;
  Json::Reader().parse(std::string(steps), stepList);
  return bench::plantChain(folder, [&](Json::Value& module) {
    if (module.isMember("solver4Rule")) module["solver4Rule"]["assignHelper"]["withSplit"]["postProcessors"] = stepList;
  });
}

void BM_PlacementSteps(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const char* steps = kStepLists[state.range(1)];
  algorithm::initModule();
  const std::string folder = stepsFolder(operations);
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state, [&] { return stepsChain(folder, steps); },
        [](const aps::ApsContext&, const std::vector<boost::shared_ptr<libkestrel::Module>>& chain) {
          return boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(chain.back())->getPlacementCount();
        });
  }
  state.counters["placements"] =
      benchmark::Counter(static_cast<double>(placed) / static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_PlacementSteps)
    ->ArgsProduct({{10000}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

}  // namespace
