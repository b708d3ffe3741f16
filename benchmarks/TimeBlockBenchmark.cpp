// Timeline searches run for every candidate resource of every operation, so
// their cost on a long calendar bounds how large a plant one run can plan.
#include <benchmark/benchmark.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "libkestrel/time/TimeBlock.h"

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
