#include "algorithm/strategy/OperationAssignStrategy4FixedBeginTime.h"

#include <unordered_set>

#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/OperationAssignParameter.h"
#include "kernel/strategy/ScheduleAssignHelper.h"
#include "kernel/strategy/ScheduleAssignStrategyByForward.h"
#include "strategy/ReleasedBegin.h"

namespace algorithm {

using aps::ScheduleAssignHelper;
using aps::ScheduleTypeEnum;
using boost::posix_time::ptime;

namespace {

// Where `block` begins to hold work: a block asked to begin at an instant
// opens there even in non-working time and runs through it to the first
// working slot.
ptime firstWorking(const ScheduleAssignHelper::TimeBlock& block) {
  for (const auto& slot : block.time_slots_) {
    if (slot.valid) return slot.begin_time_;
  }
  return block.beginTime();
}

}  // namespace

bool OperationAssignStrategy4FixedBeginTime::assign(aps::OperationAssignParameter& p) const {
  auto* schedule = dynamic_cast<aps::OperationSchedule*>(p.schedule);
  if (!schedule || !p.candidateResources) return false;
  aps::CandidateResources& candidates = *p.candidateResources;
  // A piece that exists but no resource of the combination takes gets no
  // helper and so no block; it is not placed here. Helpers are made as the
  // pieces stand: a changeover sized for the neighbours (and the daily
  // windows it brings as tools) counts.
  auto helperOf = [&](ScheduleTypeEnum::Type type) -> boost::shared_ptr<ScheduleAssignHelper> {
    aps::WorkSchedule* piece = schedule->getSchedule(type);
    return piece ? ScheduleAssignHelper::genHelper(piece, candidates.getAllResources()) : nullptr;
  };
  // The pieces with the process beginning at `at`: the setup ends there and
  // the cleanup follows the process. Where the setup or the process cannot
  // take its place, `later` (when given) receives the earliest begin that
  // piece leaves the process: the end of the first setup of its length from
  // `at` less that length on, or the begin of the first free process block.
  auto placeAt = [&](ptime at, ptime* later) {
    if (const auto setup = helperOf(ScheduleTypeEnum::setupSchedule)) {
      ScheduleAssignHelper::TimeBlock block = setup->getTimeBlockByEnd(at);
      if (block.empty()) {
        if (later) {
          const ScheduleAssignHelper::TimeBlock fits =
              setup->getNextAvailableTimeBlockByBegin(at - setup->getSchedule()->getDur());
          if (!fits.empty()) *later = fits.endTime();
        }
        return false;
      }
      setup->setTimeBlock(std::move(block));
    }
    ptime processEnd = p.endTime;
    if (const auto process = helperOf(ScheduleTypeEnum::processSchedule)) {
      ScheduleAssignHelper::TimeBlock block = process->getTimeBlockByBegin(at);
      if (block.empty()) {
        if (later) {
          const ScheduleAssignHelper::TimeBlock fits = process->getNextAvailableTimeBlockByBegin(at);
          if (!fits.empty()) *later = fits.beginTime();
        }
        return false;
      }
      processEnd = block.endTime();
      process->setTimeBlock(std::move(block));
    }
    if (const auto cleanup = helperOf(ScheduleTypeEnum::cleanupSchedule)) {
      ScheduleAssignHelper::TimeBlock block = cleanup->getTimeBlockByBegin(processEnd);
      if (block.empty()) return false;
      cleanup->setTimeBlock(std::move(block));
    }
    return true;
  };

  // A report is the floor's word: its work stands in its window, time the
  // calendars keep for locked work (slots tagged "frozen") included, and is
  // written there.
  if (p.reported && schedule->getOperation()) {
    std::unordered_set<utility::TimeSlot::Tag> tags = schedule->getOperation()->getBreakLimitTags();
    if (tags.insert(utility::TimeSlot::frozen).second) schedule->getOperation()->setBreakLimitTags(tags);
  }
  ptime begin = p.reported ? p.beginTime : releasedBegin(*schedule, p.beginTime);
  const auto process = helperOf(ScheduleTypeEnum::processSchedule);
  if (!process) return placeAt(begin, nullptr);
  // Work no report stands behind, on a resource that sizes its changeovers
  // by the neighbours, takes the changeovers the table asks beside them:
  // where they do not fit, it begins later, as it would where the process
  // itself cannot begin.
  const bool sized = !p.reported && aps::ScheduleAssignStrategyByForward::sizesByNeighbours(candidates);
  for (;;) {
    ScheduleAssignHelper::TimeBlock block = process->getTimeBlockByBegin(begin);
    // Work no report stands behind begins when its resources work: its
    // begin is what its successors wait from, and a lead of non-working
    // time would let them start before the work does.
    while (!p.reported && !block.empty() && begin < firstWorking(block)) {
      begin = firstWorking(block);
      block = process->getTimeBlockByBegin(begin);
    }
    if (block.empty()) return false;
    if (!sized) return placeAt(begin, nullptr);
    const aps::SwitchDur::NeighborSchedule neighbours =
        aps::ScheduleAssignStrategyByForward::neighboursOf(*schedule, candidates, begin, block.endTime());
    ptime later;
    if (aps::ScheduleAssignStrategyByForward::placeBeside(*schedule, candidates, neighbours,
                                                         [&] { return placeAt(begin, &later); })) {
      return true;
    }
    // Past the next neighbour when neither the setup nor the process named
    // a later begin.
    if (later.is_not_a_date_time() && neighbours.next.neighbour) later = neighbours.next.neighbour->endTime();
    if (later.is_special() || !(begin < later)) return false;
    begin = later;
  }
}

}  // namespace algorithm
