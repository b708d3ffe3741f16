#include "algorithm/strategy/OperationAssignStrategy4FixedBeginTime.h"

#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/OperationAssignParameter.h"
#include "kernel/strategy/ScheduleAssignHelper.h"
#include "strategy/ReleasedBegin.h"

namespace algorithm {

using aps::ScheduleAssignHelper;
using aps::ScheduleTypeEnum;

namespace {

// Where `block` begins to hold work: a block asked to begin at an instant
// opens there even in non-working time and runs through it to the first
// working slot.
boost::posix_time::ptime firstWorking(const ScheduleAssignHelper::TimeBlock& block) {
  for (const auto& slot : block.time_slots_) {
    if (slot.valid) return slot.begin_time_;
  }
  return block.beginTime();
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

  boost::posix_time::ptime begin = p.reported ? p.beginTime : releasedBegin(*schedule, p.beginTime);
  boost::posix_time::ptime processEnd = p.endTime;
  if (process) {
    ScheduleAssignHelper::TimeBlock block = process->getTimeBlockByBegin(begin);
    // Work no report stands behind begins when its resources work: its
    // begin is what its successors wait from, and a lead of non-working
    // time would let them start before the work does.
    while (!p.reported && !block.empty() && begin < firstWorking(block)) {
      begin = firstWorking(block);
      block = process->getTimeBlockByBegin(begin);
    }
    if (block.empty()) return false;
    processEnd = block.endTime();
    process->setTimeBlock(std::move(block));
  }
  if (setup) {
    ScheduleAssignHelper::TimeBlock block = setup->getTimeBlockByEnd(begin);
    if (block.empty()) return false;
    setup->setTimeBlock(std::move(block));
  }
  if (cleanup) {
    ScheduleAssignHelper::TimeBlock block = cleanup->getTimeBlockByBegin(processEnd);
    if (block.empty()) return false;
    cleanup->setTimeBlock(std::move(block));
  }
  return true;
}

}  // namespace algorithm
