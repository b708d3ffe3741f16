// The sheet-metal chain on synthetic plants (SyntheticPlant.h): the plant's
// "conf.json" with "solverForQEBSheetMetal" in place of "solver4Rule", run
// by the "Module" register's executor with the plant's folder as working
// directory. The timing covers the whole chain (loading, the forward pass,
// the reset, the backward pass and the result); BM_WholeChain on the same
// plant gives the chain with the plain solver for comparison. The root
// logger drops every line at INFO and the console bar is muted.
#include <benchmark/benchmark.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include <boost/filesystem.hpp>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/ModuleExecutor.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

std::string sheetMetalPlantFolder(int operations, int resources) {
  static bench::InputFolders<std::pair<int, int>> folders;
  return folders.folderFor({operations, resources}, "sheet-metal-bench", [&](const boost::filesystem::path& dir) {
    bench::SyntheticPlant::write(dir, operations, resources);
    std::ifstream in((dir / "conf.json").string());
    std::stringstream text;
    text << in.rdbuf();
    std::string conf = text.str();
    const std::string plain = R"({"solver4Rule":{}})";
    conf.replace(conf.find(plain), plain.size(), R"({"solverForQEBSheetMetal":{}})");
    bench::writeText(dir / "conf.json", conf);
  });
}

void BM_SheetMetalChain(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  algorithm::initModule();
  const std::string folder = sheetMetalPlantFolder(operations, resources);
  {
    const bench::QuietPlantRun quiet(folder);
    bench::runWholeChain(state);
  }
  state.SetComplexityN(operations);
}

BENCHMARK(BM_SheetMetalChain)->Args({1000, 50})->Args({10000, 50})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
