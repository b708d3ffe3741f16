// One switch-over lookup between two neighbours, as placement asks it for
// every pair it examines: product rows by bisection (with or without a share
// of wildcard rows, which are scanned), spec rows through the joined-key
// index, tool rows by the triple loop. Threads share one calculator and one
// table, as the greedy solver's workers do.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "algorithm/calculator/SwitchingTimeCalculatorForProductId.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForSpec.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForTool.h"
#include "switching/Neighbours.h"
#include "testsupport/Random.h"

namespace {

using switching::Neighbours;

// Tables and neighbour pairs built once per argument set and shared by every
// thread of the run.
struct World {
  Neighbours neighbours;
  aps::SwitchDur tables{false};
  std::vector<switching::Parameter> pairs;
};

template <class Build>
const World& worldFor(const std::tuple<int, int, int>& key, Build build) {
  static std::mutex lock;
  static std::map<std::tuple<int, int, int>, std::unique_ptr<World>> worlds;
  std::lock_guard<std::mutex> hold(lock);
  std::unique_ptr<World>& world = worlds[key];
  if (!world) {
    world.reset(new World());
    build(*world);
  }
  return *world;
}

std::string switchProductId(int n) { return "PRODUCT-" + std::to_string(n); }
std::string seriesOf(int n) { return "SERIES-" + std::to_string(n % 17); }

// `rows` rows over distinct product pairs, `wildcardPermille` of them with a
// "*" series on the previous side (none of which matches the probed pairs, so
// the figure is the price of the scan); 256 probed pairs, each an exact hit.
void buildProducts(World& world, int rows, int wildcardPermille) {
  testsupport::Random random(7);
  const int products = 400;
  std::set<std::pair<int, int>> used;
  std::vector<std::pair<int, int>> exact;
  while (static_cast<int>(used.size()) < rows) {
    const std::pair<int, int> pair(random.below(products), random.below(products));
    if (!used.insert(pair).second) continue;
    if (random.below(1000) < wildcardPermille) {
      world.tables.addSwitchDur(switching::productRow("*", "W" + switchProductId(pair.first), "*",
                                                      switchProductId(pair.second), 1, 5));
    } else {
      world.tables.addSwitchDur(switching::productRow(seriesOf(pair.first), switchProductId(pair.first),
                                                      seriesOf(pair.second), switchProductId(pair.second), 1, 5));
      exact.push_back(pair);
    }
  }
  switching::sortExactRows(world.tables);
  std::map<int, boost::shared_ptr<aps::Product>> made;
  const auto productOf = [&](int n) {
    auto& p = made[n];
    if (!p) p = world.neighbours.product(seriesOf(n), switchProductId(n));
    return p;
  };
  for (int i = 0; i < 256; ++i) {
    const auto& pair = exact[random.below(static_cast<int>(exact.size()))];
    const auto prev = world.neighbours.placed(&world.neighbours.operation(productOf(pair.first)));
    const auto next = world.neighbours.placed(&world.neighbours.operation(productOf(pair.second)));
    world.pairs.push_back(Neighbours::pair(prev.get(), next.get(), world.tables));
  }
}

template <class Calculator>
void lookupAll(benchmark::State& state, const World& world) {
  const Calculator calculator;
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 31;
  std::size_t answered = 0;
  for (auto _ : state) {
    auto answer = calculator.getSwitchTime(world.pairs[i++ % world.pairs.size()]);
    answered += static_cast<bool>(answer);
    benchmark::DoNotOptimize(answer);
  }
  state.counters["answered"] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kAvgIterations);
}

void BM_ProductSwitchLookup(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int permille = static_cast<int>(state.range(1));
  const World& world = worldFor(std::make_tuple(0, rows, permille),
                                [&](World& w) { buildProducts(w, rows, permille); });
  lookupAll<algorithm::SwitchingTimeCalculatorForProductId>(state, world);
}
BENCHMARK(BM_ProductSwitchLookup)
    ->ArgNames({"rows", "wildcard_permille"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 10})
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

// 10^4 spec rows over 200 spec names; each operation carries three specs,
// so one lookup tries nine pairs through the index.
void BM_SpecSwitchLookup(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const World& world = worldFor(std::make_tuple(1, rows, 0), [&](World& w) {
    testsupport::Random random(11);
    const int names = 200;
    for (int i = 0; i < rows; ++i) {
      const std::string a = "spec-" + std::to_string(random.below(names));
      const std::string b = "spec-" + std::to_string(random.below(names));
      w.tables.addSwitchDur(switching::specRow({"k", a, random.below(4)}, {"k", b, "!"}, random.below(5), 5));
    }
    for (int i = 0; i < 256; ++i) {
      std::vector<aps::OperationSchedule*> two;
      for (int side = 0; side < 2; ++side) {
        auto& op = w.neighbours.operation(w.neighbours.product(std::string("S"), "P"));
        std::vector<aps::Spec*> specs;
        for (int s = 0; s < 3; ++s) {
          specs.push_back(w.neighbours.spec("k", "spec-" + std::to_string(random.below(names)), random.below(4)));
        }
        op.setSpecs(specs);
        two.push_back(w.neighbours.placed(&op).get());
      }
      w.pairs.push_back(Neighbours::pair(two[0], two[1], w.tables));
    }
  });
  lookupAll<algorithm::SwitchingTimeCalculatorForSpec>(state, world);
}
BENCHMARK(BM_SpecSwitchLookup)->ArgNames({"rows"})->Arg(10000)->Threads(1)->Threads(8)->UseRealTime();

// 10^4 tool rows over 500 tools, one tool per placement: a scan of every row.
void BM_ToolSwitchLookup(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const World& world = worldFor(std::make_tuple(2, rows, 0), [&](World& w) {
    testsupport::Random random(13);
    const int tools = 500;
    const auto toolId = [](int n) { return "TOOL-" + std::to_string(n); };
    const auto groupId = [](int n) { return "GROUP-" + std::to_string(n % 20); };
    for (int i = 0; i < rows; ++i) {
      const int a = random.below(tools), b = random.below(tools);
      w.tables.toolSwitchDurs.push_back(
          switching::toolRow(random.chance(50) ? groupId(a) : "", toolId(a), "", toolId(b), random.below(5), 5));
    }
    std::vector<aps::OperationSchedule::Candidate> candidates;
    for (int n = 0; n < tools; ++n) candidates.push_back(w.neighbours.tool(toolId(n), groupId(n)));
    for (int i = 0; i < 256; ++i) {
      std::vector<aps::OperationSchedule*> two;
      for (int side = 0; side < 2; ++side) {
        auto& op = w.neighbours.operation(w.neighbours.product(std::string("S"), "P"));
        two.push_back(w.neighbours.placedWith(op, {candidates[random.below(tools)]}).get());
      }
      w.pairs.push_back(Neighbours::pair(two[0], two[1], w.tables));
    }
  });
  lookupAll<algorithm::SwitchingTimeCalculatorForTool>(state, world);
}
BENCHMARK(BM_ToolSwitchLookup)->ArgNames({"rows"})->Arg(10000)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
