#include "algorithm/strategy/OperationAssignStrategy4FixedTime.h"

#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainerForBatch.h"
#include "kernel/strategy/OperationAssignParameter.h"
#include "kernel/strategy/ScheduleAssignHelper.h"
#include "strategy/ReleasedBegin.h"

namespace algorithm {

namespace {

using aps::ScheduleAssignHelper;
using aps::ScheduleTypeEnum;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;
typedef ScheduleAssignHelper::TimeBlock TimeBlock;

enum class Variant { Standard, LunMar };

// One step of the time type either way; a special value stays as it is.
ptime stepped(const ptime& t, long steps) {
  return t.is_special() ? t : t + boost::posix_time::microseconds(steps);
}

// The parts of `slots` that lie in the working time of `resource`.
TimeBlock::TimeSlotsType workingParts(const aps::Resource& resource, const TimeBlock::TimeSlotsType& slots) {
  TimeBlock::TimeSlotsType parts;
  for (const auto& part : slots) {
    for (const auto& slot : resource.availableTimes.time_slots_) {
      if (!slot.valid || !(slot.begin_time_ < part.end_time_) || !(part.begin_time_ < slot.end_time_)) continue;
      const ptime from = slot.begin_time_ < part.begin_time_ ? part.begin_time_ : slot.begin_time_;
      const ptime to = part.end_time_ < slot.end_time_ ? part.end_time_ : slot.end_time_;
      if (from < to) parts.emplace_back(from, to, 1, true, 1.0, nullptr, time_duration(0, 0, 0), nullptr);
    }
  }
  return parts;
}

// The window [begin, end] as slots. A reported window: on a resource with a
// calendar, the parts of the window in its main resource's working slots,
// so that a window across a break or a night takes the working time between
// and leaves the break free; on an unlimited resource, or where the
// calendar holds no part of it, the window whole, as it happened. A window
// no report stands behind keeps the calendars of every resource of the
// combination that takes process pieces, and is empty where they hold no
// part of it.
TimeBlock::TimeSlotsType windowSlots(const aps::CandidateResources& candidates, const ptime& begin, const ptime& end,
                                     bool reported) {
  TimeBlock::TimeSlotsType slots;
  if (!(begin < end)) {
    if (reported) slots.emplace_back(begin, end, 1, true, 1.0, nullptr, time_duration(0, 0, 0), nullptr);
    return slots;
  }
  slots.emplace_back(begin, end, 1, true, 1.0, nullptr, time_duration(0, 0, 0), nullptr);
  if (reported) {
    const aps::Resource* resource =
        candidates.mainResource ? candidates.mainResource->resource().get() : nullptr;
    if (resource && !resource->isInfinity()) {
      TimeBlock::TimeSlotsType parts = workingParts(*resource, slots);
      if (!parts.empty()) slots = std::move(parts);
    }
    return slots;
  }
  for (const auto& candidate : candidates.getAllResources()) {
    const aps::Resource* resource = candidate ? candidate->resource().get() : nullptr;
    if (!resource || resource->isInfinity() || !resource->takes(ScheduleTypeEnum::processSchedule)) continue;
    slots = workingParts(*resource, slots);
  }
  return slots;
}

// Whether [from, to] lies in working time of every resource of the
// combination that takes pieces of `type`; an unlimited resource works at
// any time.
bool worksThrough(const aps::CandidateResources& candidates, ScheduleTypeEnum::Type type, const ptime& from,
                  const ptime& to) {
  for (const auto& candidate : candidates.getAllResources()) {
    const aps::Resource* resource = candidate ? candidate->resource().get() : nullptr;
    if (!resource || resource->isInfinity() || !resource->takes(type)) continue;
    bool held = false;
    for (const auto& slot : resource->availableTimes.time_slots_) {
      if (slot.valid && !(from < slot.begin_time_) && !(slot.end_time_ < to)) {
        held = true;
        break;
      }
    }
    if (!held) return false;
  }
  return true;
}

// Whether [from, to] is free on the plan of every resource of the
// combination that takes pieces of `type`: the step beside a reported
// window may be held by the work placed or reported next to it.
bool freeThrough(const aps::CandidateResources& candidates, ScheduleTypeEnum::Type type, const ptime& from,
                 const ptime& to) {
  for (const auto& candidate : candidates.getAllResources()) {
    const aps::Resource* resource = candidate ? candidate->resource().get() : nullptr;
    if (!resource || resource->isInfinity() || resource->isDummy() || !resource->takes(type)) continue;
    const boost::shared_ptr<aps::Solution>& plan = candidate->getSolution();
    if (!plan) continue;
    bool free = false;
    for (const auto& slot : plan->getFreeTime().time_slots_) {
      if (slot.valid && slot.blockCount > 0 && !(from < slot.begin_time_) && !(slot.end_time_ < to)) {
        free = true;
        break;
      }
    }
    if (!free) return false;
  }
  return true;
}

// The one-step marker of a switch piece beside a reported window: the step
// before `begin` (setup) or after `end` (cleanup). A report states what was
// done, so a marker that would fall outside working time, or on time that
// other work holds, where no plan could hold it, shrinks to the instant it
// touches; so does a cleanup marker that would reach past `takenFrom`, the
// begin of work reported next that is not on the plan yet.
TimeBlock marker(const aps::CandidateResources& candidates, ScheduleTypeEnum::Type type, const ptime& from,
                 const ptime& to, const ptime& takenFrom = ptime()) {
  const bool taken = !takenFrom.is_special() && takenFrom < to;
  if (taken || !worksThrough(candidates, type, from, to) || !freeThrough(candidates, type, from, to)) {
    const ptime& at = type == ScheduleTypeEnum::setupSchedule ? to : from;
    return TimeBlock(at, at, 1);
  }
  return TimeBlock(from, to, 1);
}

// The window joined in front of the work found after it; empty when the two
// would overlap.
TimeBlock extended(const TimeBlock& work, TimeBlock::TimeSlotsType window) {
  if (window.back().end_time_ > work.beginTime()) return TimeBlock();
  window.insert(window.end(), work.time_slots_.begin(), work.time_slots_.end());
  return TimeBlock(std::move(window));
}

// On a batch timeline the process piece is a heat of its own: a heat it
// meets must coincide with it and be able to run with it.
bool joinsOrMissesHeats(const aps::Solution& plan, const aps::Schedule& process) {
  const auto* batches = dynamic_cast<const kernel::SchedulesContainerForBatch*>(plan.getSchedulesContainer());
  if (!batches || plan.getResource()->isInfinity()) return true;
  std::vector<const aps::Schedule*> heat{&process};
  for (const aps::Schedule* listed : batches->getSchedules()) {
    if (!(listed->beginTime() < process.endTime() && process.beginTime() < listed->endTime())) continue;
    if (listed->beginTime() != process.beginTime() || listed->endTime() != process.endTime()) return false;
    heat.push_back(listed);
  }
  return batches->canTogether(heat, &process.getTimeBlock()->getTimeBlock());
}

// Whether the plans of the combination would take the placement as it
// stands: a window that was reported, not searched, may meet work already
// planned there.
bool plansTake(const aps::CandidateResources& candidates, aps::OperationSchedule& schedule) {
  const aps::Schedule* process = schedule.getSchedule(ScheduleTypeEnum::processSchedule);
  for (const auto& candidate : candidates.getAllResources()) {
    if (!candidate) continue;
    const boost::shared_ptr<aps::Solution>& plan = candidate->getSolution();
    if (!plan || !plan->getResource() || plan->getResource()->isDummy()) continue;
    if (!plan->fits(&schedule)) return false;
    if (plan->getResource()->takes(process->type()) && !joinsOrMissesHeats(*plan, *process)) return false;
  }
  return true;
}

bool assignFixedTime(const aps::OperationAssignParameter& p, Variant variant, const ptime& takenFrom = ptime()) {
  auto* schedule = dynamic_cast<aps::OperationSchedule*>(p.schedule);
  if (!schedule || !p.candidateResources || !schedule->getOperation()) return false;
  // Reported times are real instants; a window that runs backwards cannot
  // be written as a slot.
  if (p.beginTime.is_not_a_date_time() || p.endTime.is_not_a_date_time() || p.endTime < p.beginTime) {
    return false;
  }
  const ScheduleAssignHelper::Candidates resources = p.candidateResources->getAllResources();
  auto helperOf = [&](ScheduleTypeEnum::Type type) -> boost::shared_ptr<ScheduleAssignHelper> {
    aps::WorkSchedule* piece = schedule->getSchedule(type);
    return piece ? ScheduleAssignHelper::genHelper(piece, resources) : nullptr;
  };
  const auto process = helperOf(ScheduleTypeEnum::processSchedule);
  const auto cleanup = helperOf(ScheduleTypeEnum::cleanupSchedule);
  const auto setup = helperOf(ScheduleTypeEnum::setupSchedule);
  aps::WorkSchedule* processPiece = schedule->getSchedule(ScheduleTypeEnum::processSchedule);
  if (!process || !processPiece->getTimeBlock()) return false;

  const bool workLeft = schedule->getOperation()->getQuantity() > 0.0;
  const ptime begin = p.reported ? p.beginTime : releasedBegin(*schedule, p.beginTime);
  TimeBlock block;
  time_duration length(0, 0, 0);
  if (!workLeft) {
    if (p.endTime < begin) return false;
    TimeBlock::TimeSlotsType window = windowSlots(*p.candidateResources, begin, p.endTime, p.reported);
    if (window.empty()) return false;
    block = TimeBlock(std::move(window));
    for (const auto& slot : block.time_slots_) length += slot.getDur();
  } else {
    TimeBlock work = process->getNextAvailableTimeBlock(p.endTime < begin ? begin : p.endTime);
    if (work.empty()) return false;
    ptime windowEnd = work.beginTime();
    if (variant == Variant::LunMar) {
      const ptime& limit = p.extraBegin;
      if (!limit.is_not_a_date_time() && limit < work.endTime()) {
        work = process->getNextAvailableTimeBlock(limit);
        if (work.empty()) return false;
      }
      windowEnd = p.endTime;
    }
    if (begin > windowEnd) return false;
    TimeBlock::TimeSlotsType window = windowSlots(*p.candidateResources, begin, windowEnd, p.reported);
    // The work after the window is the piece's own duration, whatever time
    // its calendar takes for it (a slow or fast slot, a partial block); the
    // window counts the work it holds as the piece's quantity counts it, so
    // a piece whose work is whole carries its whole quantity.
    length = processPiece->getTimeBlock()->getDur();
    if (!window.empty()) length += static_cast<const aps::ProcessSchedule&>(*processPiece).workIn(TimeBlock(window));
    block = window.empty() ? work : extended(work, std::move(window));
    if (block.empty()) return false;
  }
  process->setTimeBlock(std::move(block));
  processPiece->getTimeBlock()->setDur(length);

  if (setup) {
    setup->setTimeBlock(marker(*p.candidateResources, ScheduleTypeEnum::setupSchedule, stepped(begin, -1), begin));
  }
  if (cleanup) {
    cleanup->setTimeBlock(
        marker(*p.candidateResources, ScheduleTypeEnum::cleanupSchedule, p.endTime, stepped(p.endTime, 1), takenFrom));
  }
  // Work that is done stands where it was reported; work still to do, and
  // work no report stands behind, must find its window free.
  return (!workLeft && p.reported) || plansTake(*p.candidateResources, *schedule);
}

}  // namespace

bool OperationAssignStrategy4FixedTime::assign(aps::OperationAssignParameter& parameter) const {
  return assignFixedTime(parameter, Variant::Standard, takenFrom_);
}

bool OperationAssignStrategy4FixedTime4LunMar::assign(aps::OperationAssignParameter& parameter) const {
  return assignFixedTime(parameter, Variant::LunMar);
}

}  // namespace algorithm
