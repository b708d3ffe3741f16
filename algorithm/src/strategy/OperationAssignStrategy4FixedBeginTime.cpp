#include "algorithm/strategy/OperationAssignStrategy4FixedBeginTime.h"

#include <unordered_set>

#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/OperationAssignParameter.h"
#include "kernel/strategy/ScheduleAssignHelper.h"
#include "strategy/ReleasedBegin.h"

namespace algorithm {

using aps::ScheduleAssignHelper;
using aps::ScheduleTypeEnum;

namespace {

typedef std::unordered_set<utility::TimeSlot::Tag> Tags;

// Where work the operation may do can begin, given the block asked to begin
// at its first instant: that instant when the block opens in a slot the
// operation may work in and holds work in no slot it may not use (a slot
// tagged "frozen" is for locked work only). Otherwise a later instant to ask
// from: the first usable slot after the leading time it may not work in, or
// the end of the slot it may not use. A block asked to begin at an instant
// opens there even in non-working time and runs through it to the first
// working slot.
boost::posix_time::ptime workableFrom(const ScheduleAssignHelper::TimeBlock& block, const Tags& tags) {
  const auto& slots = block.time_slots_;
  std::size_t i = 0;
  while (i < slots.size() && !slots[i].isValid(tags)) ++i;
  if (i == slots.size()) return block.endTime();
  if (i > 0) return slots[i].begin_time_;
  for (; i < slots.size(); ++i) {
    if (slots[i].valid && !slots[i].isValid(tags)) return slots[i].end_time_;
  }
  return block.beginTime();
}

// Whether `block` holds work only in slots the operation may use.
bool usableThroughout(const ScheduleAssignHelper::TimeBlock& block, const Tags& tags) {
  for (const auto& slot : block.time_slots_) {
    if (slot.valid && !slot.isValid(tags)) return false;
  }
  return true;
}

}  // namespace

bool OperationAssignStrategy4FixedBeginTime::assign(aps::OperationAssignParameter& p) const {
  auto* schedule = dynamic_cast<aps::OperationSchedule*>(p.schedule);
  if (!schedule || !p.candidateResources) return false;
  const ScheduleAssignHelper::Candidates resources = p.candidateResources->getAllResources();
  // A piece that exists but no resource of the combination takes gets no
  // helper and so no block; it is not placed here.
  auto helperOf = [&](ScheduleTypeEnum::Type type) -> boost::shared_ptr<ScheduleAssignHelper> {
    aps::WorkSchedule* piece = schedule->getSchedule(type);
    return piece ? ScheduleAssignHelper::genHelper(piece, resources) : nullptr;
  };
  const auto process = helperOf(ScheduleTypeEnum::processSchedule);
  const auto cleanup = helperOf(ScheduleTypeEnum::cleanupSchedule);
  const auto setup = helperOf(ScheduleTypeEnum::setupSchedule);

  const Tags tags = schedule->getOperation() ? schedule->getOperation()->getBreakLimitTags() : Tags();
  boost::posix_time::ptime begin = p.reported ? p.beginTime : releasedBegin(*schedule, p.beginTime);
  boost::posix_time::ptime processEnd = p.endTime;
  if (process) {
    ScheduleAssignHelper::TimeBlock block = process->getTimeBlockByBegin(begin);
    // Work no report stands behind begins when its resources work for it:
    // its begin is what its successors wait from, and a lead of non-working
    // time would let them start before the work does; and it takes no time
    // its calendars keep for locked work, which the plan would not show.
    while (!p.reported && !block.empty() && begin < workableFrom(block, tags)) {
      begin = workableFrom(block, tags);
      block = process->getTimeBlockByBegin(begin);
    }
    if (block.empty()) return false;
    processEnd = block.endTime();
    process->setTimeBlock(std::move(block));
  }
  if (setup) {
    ScheduleAssignHelper::TimeBlock block = setup->getTimeBlockByEnd(begin);
    if (block.empty() || (!p.reported && !usableThroughout(block, tags))) return false;
    setup->setTimeBlock(std::move(block));
  }
  if (cleanup) {
    ScheduleAssignHelper::TimeBlock block = cleanup->getTimeBlockByBegin(processEnd);
    if (block.empty() || (!p.reported && !usableThroughout(block, tags))) return false;
    cleanup->setTimeBlock(std::move(block));
  }
  return true;
}

}  // namespace algorithm
