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

void BM_PlaceSchedulesOnTimeline(benchmark::State& state) {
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

  int placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plan.init();
    state.ResumeTiming();
    ptime from = plan.getFreeTime().beginTime();
    placed = 0;
    for (auto& piece : pieces) {
      Block found = plan.getNextTimeBlock(from, plan.getFreeTime(), piece.get());
      if (found.empty()) break;
      from = found.endTime();
      piece->setTimeBlock(std::move(found));
      if (!plan.addSchedule(piece.get(), false)) break;
      ++placed;
    }
  }
  state.counters["placed"] = placed;
  state.SetItemsProcessed(state.iterations() * placed);
}
BENCHMARK(BM_PlaceSchedulesOnTimeline)
    ->Args({1000, 1000})
    ->Args({1000, 10000})
    ->Args({10000, 1000})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
