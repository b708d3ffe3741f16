// Growing an object pool: N objects the size of a run-time operation copy
// are taken from a pool that has never been used, kept, and returned, the way
// a plan's pieces live for a whole run. Each size has a type of its own, so
// that every entry starts from an empty pool in any process; the timing is
// its one iteration, so run one entry per process for figures that include
// the system's first touch of the pages, e.g.
//   scheduler_benchmarks --benchmark_filter='BM_PoolGrowth/100000/'
//
// Taking a chunk is O(1); the pool grows by doubling blocks up to its cap.
// Counter: "KiBPerObject", the growth of the process's peak resident size
// over N while the objects are held.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstddef>
#include <vector>

#include "kernel/obj/ObjectPool.h"

namespace {

// As large as a run-time operation copy.
template <int Tag>
struct Piece {
  char bytes[312];
};

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

template <int Tag>
void BM_PoolGrowth(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  std::vector<void*> held;
  held.reserve(count);
  const long before = peakKiB();
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) {
      void* chunk = aps::ObjectPool<Piece<Tag>>::malloc();
      // The object's first bytes, as a constructor writes them.
      static_cast<Piece<Tag>*>(chunk)->bytes[0] = 1;
      held.push_back(chunk);
    }
    state.PauseTiming();
    state.counters["KiBPerObject"] = static_cast<double>(peakKiB() - before) / static_cast<double>(count);
    for (void* chunk : held) aps::ObjectPool<Piece<Tag>>::discard(chunk);
    held.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(count) * state.iterations());
}

BENCHMARK_TEMPLATE(BM_PoolGrowth, 1)->Name("BM_PoolGrowth")->Arg(1000)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PoolGrowth, 2)->Name("BM_PoolGrowth")->Arg(10000)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_PoolGrowth, 3)->Name("BM_PoolGrowth")->Arg(100000)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
