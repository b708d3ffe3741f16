// Timeline searches run for every candidate resource of every operation, so
// their cost on a long calendar bounds how large a plant one run can plan.
#include <benchmark/benchmark.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Calendars.h"

#include "libkestrel/time/TimeBlock.h"
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

namespace {

using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::ptime;

// A two-shift calendar over `days` days: 06:00-14:00 and 15:00-23:00.
libkestrel::TimeBlock twoShiftCalendar(int days) {
  libkestrel::TimeBlock block;
  const ptime start(boost::gregorian::date(2026, 1, 1));
  for (int d = 0; d < days; ++d) {
    const ptime day = start + hours(24 * d);
    block.addTimeBlock(day + hours(6), day + hours(14));
    block.addTimeBlock(day + hours(15), day + hours(23));
  }
  return block;
}

void BM_ForwardSearch(benchmark::State& state) {
  const libkestrel::TimeBlock block = twoShiftCalendar(static_cast<int>(state.range(0)));
  const ptime from(boost::gregorian::date(2026, 1, 2), hours(10));
  for (auto _ : state) {
    benchmark::DoNotOptimize(block.getBlockAtPos4Dur(from, hours(40) + minutes(30)));
  }
}
BENCHMARK(BM_ForwardSearch)->Arg(30)->Arg(365);

void BM_BackwardSearch(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  const libkestrel::TimeBlock block = twoShiftCalendar(days);
  const ptime to = ptime(boost::gregorian::date(2026, 1, 1)) + hours(24 * (days - 1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(block.getBlockAtPos4DurByEnd(to, hours(40) + minutes(30)));
  }
}
BENCHMARK(BM_BackwardSearch)->Arg(30)->Arg(365);

void BM_RemoveAndAdd(benchmark::State& state) {
  libkestrel::TimeBlock block = twoShiftCalendar(static_cast<int>(state.range(0)));
  const ptime at(boost::gregorian::date(2026, 1, 5), hours(7));
  for (auto _ : state) {
    block.removeTimeBlock(at, at + hours(3));
    block.addTimeBlock(at, at + hours(3));
  }
}
BENCHMARK(BM_RemoveAndAdd)->Arg(30)->Arg(365);

}  // namespace

// ---- Duration searches on a resource's free time ---------------------------
// Placing N pieces one after another on a free block of K calendar slots:
// each forward search starts where the last piece ended and the piece is cut
// out of the free time, as a single-capacity timeline does. Pieces are sized
// so that the N of them fill most of the working time.

namespace {

using benchmarks::FreeBlock;
using benchmarks::alternatingCalendar;

void BM_PlacePiecesForward(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  const int slots = static_cast<int>(state.range(1));
  const boost::posix_time::time_duration dur = minutes(8 * 60 * (slots / 2) * 9 / 10 / pieces);
  const FreeBlock calendar = alternatingCalendar(slots);
  const FreeBlock::Tags tags;
  int placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreeBlock free = calendar;
    state.ResumeTiming();
    ptime from = free.beginTime();
    placed = 0;
    for (int n = 0; n < pieces; ++n) {
      const FreeBlock found = free.getNextBlock<FreeBlock::Calendar>(from, dur, 1, nullptr, tags);
      if (found.empty()) break;
      for (const auto& slot : found.time_slots_) {
        free.removeSlot(slot.begin_time_, slot.end_time_, 1);
      }
      from = found.endTime();
      ++placed;
    }
  }
  state.counters["placed"] = placed;
  state.SetItemsProcessed(state.iterations() * placed);
}
// The searches alone: the same walk without cutting the pieces out, to tell
// the search's share from the removal's.
void BM_SearchPiecesForward(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  const int slots = static_cast<int>(state.range(1));
  const boost::posix_time::time_duration dur = minutes(8 * 60 * (slots / 2) * 9 / 10 / pieces);
  const FreeBlock free = alternatingCalendar(slots);
  const FreeBlock::Tags tags;
  for (auto _ : state) {
    ptime from = free.beginTime();
    for (int n = 0; n < pieces; ++n) {
      const FreeBlock found = free.getNextBlock<FreeBlock::Calendar>(from, dur, 1, nullptr, tags);
      if (found.empty()) break;
      from = found.endTime();
    }
  }
  state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(BM_SearchPiecesForward)
    ->Args({1000, 1000})
    ->Args({1000, 10000})
    ->Args({10000, 1000})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PlacePiecesForward)
    ->Args({1000, 1000})
    ->Args({1000, 10000})
    ->Args({10000, 1000})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
