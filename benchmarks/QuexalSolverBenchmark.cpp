// "solverForQuexal" on synthetic plants (SyntheticPlant.h) of N operations
// over R resources, with one empty "rulesForQuexal" rule set in the plant's
// "rules.json": the rule set's forward planning with "Last", its splitting
// helper (the Quexal pre-split, minimum gap, shift and clean-in-place
// splits) and the Quexal selection, ordered by the plant's due dates. The
// plant is read by its own "confLoader", "dataLoader" and "ruleLoader"
// outside the timing; the timing covers the solver's processSpec alone,
// console muted, root logger at INFO into a null appender.
//
// Arguments: operations, resources, and whether the rule set ranks trials
// by the "sameProduct" continue rule ("operationContinueRulesV2"). Without
// it the selection's comparator never prefers a trial and a pop stops at
// the first waiting operation; with it every pop makes a trial placement on
// each main candidate of every operation still waiting, so the selection
// alone grows with the square of the operations. Counter "placed": placed
// pieces per second.
#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonFile.h"

#include "BenchInputFolders.h"
#include "QuietPlantRun.h"
#include "SyntheticPlant.h"

namespace {

std::string quexalPlantFolder(int operations, int resources, bool continueRules) {
  static bench::InputFolders<std::tuple<int, int, bool>> folders;
  return folders.folderFor(
      std::make_tuple(operations, resources, continueRules), "quexal-solver-bench",
      [&](const boost::filesystem::path& dir) {
        bench::SyntheticPlant::write(dir, operations, resources);
        bench::writeText(dir / "input" / "rules.json",
                         continueRules
                             ? R"([{"rulesForQuexal": {"operationContinueRulesV2": [{"rules": [{"sameProduct": {}}]}]}}])"
                             : R"([{"rulesForQuexal": {}}])");
      });
}

// The plant's modules up to its solver, whose place "solverForQuexal" takes.
bench::PlantChain quexalChain(const std::string& folder) {
  return bench::plantChain(folder, [](Json::Value& module) {
    if (!module.isMember("solver4Rule")) return;
    module = Json::Value(Json::objectValue);
    module["solverForQuexal"] = Json::Value(Json::objectValue);
  });
}

std::uint64_t quexalPlacedPieces(const aps::ApsContext& context) {
  std::uint64_t placed = 0;
  for (const aps::Operation* operation : context.getAllOperations()) {
    if (operation->getSchedule() && !operation->getSchedule()->getAssignedResources().empty()) ++placed;
  }
  return placed;
}

void BM_QuexalSolver(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const int resources = static_cast<int>(state.range(1));
  const bool continueRules = state.range(2) != 0;
  algorithm::initModule();
  const std::string folder = quexalPlantFolder(operations, resources, continueRules);
  std::uint64_t placed = 0;
  {
    const bench::QuietPlantRun quiet(folder);
    placed = bench::timeLastModule(
        state, [&] { return quexalChain(folder); },
        [](const aps::ApsContext& context, const std::vector<boost::shared_ptr<libkestrel::Module>>&) {
          return quexalPlacedPieces(context);
        });
  }
  state.counters["placed"] = benchmark::Counter(static_cast<double>(placed) / static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsIterationInvariantRate);
  state.SetComplexityN(operations);
}

BENCHMARK(BM_QuexalSolver)
    ->Args({1000, 50, 0})
    ->Args({10000, 50, 0})
    ->Args({1000, 50, 1})
    ->Args({10000, 50, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
