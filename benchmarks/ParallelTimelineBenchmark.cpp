// Placing N process pieces on one parallel resource of four units through
// the resource's plan, each search starting where the previous piece began,
// so that every query meets the pieces running beside it and their prepare
// rules (five minutes between starts). The conflict scans look only at the
// pieces that can overlap the block, so the cost per piece should not grow
// with N beyond the list insertion.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include "fakes/PlacedPiece.h"
#include "kernel/obj/MultipleResource.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Solution.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

namespace {

using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::ptime;
typedef aps::Solution::Block Block;

void BM_PlaceSchedulesOnParallelTimeline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const ptime start(boost::gregorian::date(2026, 1, 1), hours(0));

  auto resource = boost::make_shared<aps::MultipleResource>(false);
  resource->resourceId = "M";
  resource->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
  // Room for every piece: four units, a start every quarter of an hour.
  resource->availableTimes = Block(start, start + hours(count / 2 + 24), 4);
  resource->init(true);
  aps::Solution& plan = *resource->getCurentSolution();

  auto record = boost::make_shared<aps::CandidateResourceImpl>();
  record->prepareDur = boost::make_shared<aps::CandidateResourceImpl::DurationCalInfo>();
  record->prepareDur->fixedDur = boost::make_shared<boost::posix_time::time_duration>(minutes(5));
  const auto main = fakes::candidateOn(resource, record);
  fakes::PlannedOperation operation("OP");
  std::vector<fakes::PlacedPiece> pieces;
  for (int n = 0; n < count; ++n) {
    pieces.push_back(fakes::placePiece<aps::ProcessSchedule>(&operation, start, start + hours(1), main));
  }

  int placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plan.init();
    state.ResumeTiming();
    ptime from = start;
    placed = 0;
    for (auto& piece : pieces) {
      Block found = plan.getNextTimeBlock(from, plan.getFreeTime(), piece.get());
      if (found.empty()) break;
      from = found.beginTime();
      piece.get()->setTimeBlock(std::move(found));
      if (!plan.addSchedule(piece.get(), false)) break;
      ++placed;
    }
  }
  state.counters["placed"] = placed;
  state.SetItemsProcessed(state.iterations() * placed);
}
BENCHMARK(BM_PlaceSchedulesOnParallelTimeline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
