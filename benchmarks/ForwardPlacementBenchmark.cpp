// Placing N operations forwards over R resources whose calendars have K
// slots: each operation (setup, process, cleanup) goes on the resource
// N mod R (with the next resource as a tool in the second variant), is
// placed by the forward strategy from the start of the horizon and
// committed. This is what a list solver does for every operation.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include "Calendars.h"
#include "fakes/RecordingOperation.h"
#include "kernel/calculator/PropertyCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/ScheduleAssignStrategyByForward.h"

namespace {

using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::ptime;
typedef boost::shared_ptr<aps::CandidateResource> Candidate;

// The record takes only the resource's id and its role, main or tool; the candidate also gets the
// shared resource itself, so candidates made for the same resource all refer to one object.
Candidate candidateOn(const boost::shared_ptr<aps::Resource>& resource, bool main) {
  auto record = boost::make_shared<aps::CandidateResourceImpl>();
  record->resourceId = resource->resourceId;
  record->resourceType = boost::make_shared<aps::ResourceTypeEnum::Type>(main ? aps::ResourceTypeEnum::mainResource
                                                                              : aps::ResourceTypeEnum::toolResource);
  return boost::make_shared<aps::CandidateResource>(record, resource);
}

void BM_PlaceOperationsForwards(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int resourceCount = static_cast<int>(state.range(1));
  const int slots = static_cast<int>(state.range(2));
  const bool withTool = state.range(3) != 0;
  // Sized so that the operations fill most of the working time.
  const int perResource = (count + resourceCount - 1) / resourceCount;
  // Integer arithmetic from left to right, counting half the slots as 8 working hours each. With
  // 10000 operations, 50 resources and 1000 slots, perResource is 200: 240000 working minutes,
  // nine tenths is 216000, or 1080 per operation. The 20 taken off are the 10 minutes each of
  // setup and cleanup set below, which leaves 1060 for process. Above 10800 operations per
  // resource, the same calendar would give a negative duration.
  const boost::posix_time::time_duration process = minutes(8 * 60 * (slots / 2) * 9 / 10 / perResource - 20);

  // The calculator belongs to a process-wide singleton, so the previous one is kept here and put
  // back at the end for whatever runs next.
  const auto savedCalculator = aps::CalculatorMgr::instance().propertyCalculator;
  aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<aps::PropertyCalculator>();

  std::vector<boost::shared_ptr<aps::Resource>> resources;
  for (int r = 0; r < resourceCount; ++r) {
    auto resource = boost::make_shared<aps::Resource>(false);
    resource->resourceId = "R" + std::to_string(r);
    for (auto type : {aps::ScheduleTypeEnum::setupSchedule, aps::ScheduleTypeEnum::processSchedule,
                      aps::ScheduleTypeEnum::cleanupSchedule}) {
      resource->subTaskTypes.insert(objweave::EnumHelper<aps::ScheduleTypeEnum>(type));
    }
    resource->availableTimes = benchmarks::alternatingCalendar(slots);
    resource->init(true);
    resources.push_back(resource);
  }
  // Every resource gets its calendar from the same call with the same slot count, so the first
  // one's begin serves as the horizon start for all.
  const ptime start = resources.front()->availableTimes.beginTime();

  // Held by pointer so an operation's address stays fixed when the vector grows; the schedules are
  // given that raw address.
  std::vector<std::unique_ptr<fakes::RecordingOperation>> operations;
  for (int n = 0; n < count; ++n) {
    operations.emplace_back(new fakes::RecordingOperation("OP" + std::to_string(n)));
    operations.back()->earliestStart = ptime(boost::posix_time::not_a_date_time);
  }

  aps::ScheduleAssignStrategyByForward forward;
  int placed = 0;
  std::vector<boost::shared_ptr<aps::OperationSchedule>> schedules;
  for (auto _ : state) {
    state.PauseTiming();
    // Old schedules, the operations' links to them and the resources' current solutions are all
    // reset before rebuilding, so each iteration starts without the previous one's placements.
    schedules.clear();
    for (auto& op : operations) op->schedule.reset();
    for (auto& resource : resources) resource->getCurentSolution()->init();
    for (int n = 0; n < count; ++n) {
      fakes::RecordingOperation& op = *operations[n];
      std::vector<Candidate> tools;
      // The tool is the next resource, wrapping round: with 50 resources, operation 49 has R49 as
      // main and R0 as tool. With a single resource, both would be the same one.
      if (withTool) tools.push_back(candidateOn(resources[(n + 1) % resourceCount], false));
      auto s = aps::TBQ_SharedNew<aps::OperationSchedule>(op, candidateOn(resources[n % resourceCount], true), tools);
      s->setOperation(&op);
      s->setupSchedule(minutes(10))->setDynamicDur(minutes(10));
      s->processSchedule(process);
      s->cleanupSchedule(minutes(10))->setDynamicDur(minutes(10));
      schedules.push_back(s);
    }
    state.ResumeTiming();
    // Reset in each iteration, so the counter reports the last iteration and not a sum.
    placed = 0;
    for (auto& s : schedules) {
      // An operation that finds no place is neither committed nor counted, and the loop goes on;
      // "placed" can therefore be below N, while the items processed below count all N.
      if (!forward.assign(s.get(), s->getCandidateResources().get(), start)) continue;
      s->setAssigned();
      ++placed;
    }
  }
  state.counters["placed"] = placed;
  state.SetItemsProcessed(state.iterations() * count);
  schedules.clear();
  for (auto& op : operations) op->schedule.reset();
  aps::CalculatorMgr::instance().propertyCalculator = savedCalculator;
}
BENCHMARK(BM_PlaceOperationsForwards)
    ->Args({10000, 50, 1000, 0})
    ->Args({10000, 50, 1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
