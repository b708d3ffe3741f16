// Placing N process pieces one after another on one single-capacity resource
// whose calendar has K slots, through the resource's plan: the timeline asks
// the free time for the next block, the plan cuts the piece out of it and
// lists it. This is the inner loop of every forward placement.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "Calendars.h"
#include "fakes/PlannedOperation.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"

namespace {

using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::ptime;
typedef aps::Solution::Block Block;

// Places the pieces one after another, each searched from where `startOf`
// says (given the piece's number, the calendar's begin and end and where the
// last piece ended).
template <class StartOf>
void placeOnTimeline(benchmark::State& state, StartOf startOf) {
  const int count = static_cast<int>(state.range(0));
  const int slots = static_cast<int>(state.range(1));
  // Sized so that the pieces fill most of the working time.
  const boost::posix_time::time_duration dur = minutes(8 * 60 * (slots / 2) * 9 / 10 / count);

  aps::Resource resource(false);
  resource.resourceId = "R";
  resource.subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
  resource.availableTimes = benchmarks::alternatingCalendar(slots);
  resource.init(true);
  aps::Solution& plan = *resource.getCurentSolution();
  fakes::PlannedOperation operation("OP");
  std::vector<std::unique_ptr<aps::ProcessSchedule>> pieces;
  for (int n = 0; n < count; ++n) {
    pieces.emplace_back(new aps::ProcessSchedule(dur));
    pieces.back()->setOperation(&operation);
  }
  const ptime begin = resource.availableTimes.beginTime();
  const ptime end = resource.availableTimes.endTime();

  int placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plan.init();
    state.ResumeTiming();
    ptime last = begin;
    placed = 0;
    for (int n = 0; n < count; ++n) {
      aps::ProcessSchedule* piece = pieces[static_cast<std::size_t>(n)].get();
      Block found = plan.getNextTimeBlock(startOf(n, count, begin, end, last), plan.getFreeTime(), piece);
      if (found.empty()) continue;
      last = found.endTime();
      piece->setTimeBlock(std::move(found));
      if (!plan.addSchedule(piece, false)) break;
      ++placed;
    }
  }
  state.counters["placed"] = placed;
  state.counters["freeSlots"] = static_cast<double>(plan.getFreeTime().time_slots_.size());
  state.SetItemsProcessed(state.iterations() * placed);
  state.SetComplexityN(count);
}

void BM_PlaceSchedulesOnTimeline(benchmark::State& state) {
  placeOnTimeline(state, [](int, int, const ptime&, const ptime&, const ptime& last) { return last; });
}
BENCHMARK(BM_PlaceSchedulesOnTimeline)
    ->Args({1000, 1000})
    ->Args({1000, 10000})
    ->Args({10000, 1000})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);

// The same pieces on one resource searched from points spread over the whole
// calendar in a scrambled order, as pieces of many work orders land between
// those placed before them: every placement lists and cuts in the middle of
// the timeline. Per-placement cost that grows with the placements already
// made shows as growth beyond the number of pieces.
void BM_PlaceSchedulesOnTimelineScattered(benchmark::State& state) {
  placeOnTimeline(state, [](int n, int count, const ptime& begin, const ptime& end, const ptime&) {
    // 7919 is prime, so the points run through every n-th of the calendar.
    const long share = static_cast<long>(n) * 7919L % count;
    return begin + (end - begin) / count * static_cast<int>(share);
  });
}
BENCHMARK(BM_PlaceSchedulesOnTimelineScattered)
    ->Args({1000, 2000})
    ->Args({10000, 20000})
    ->Args({40000, 80000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
