/*
 * Adjusts an operation's own setup and cleanup for one trial between two neighbours, and undoes
 * the changes unless the trial is kept. The constructor saves durations, extras and candidate
 * resources before it changes them, the destructor puts them back, and keep switches that off.
 * Pieces and candidates are held by pointer and reference, so they must outlive the attempt.
 */
#include "SwitchAttempt.h"

#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"

namespace aps {
namespace placement {

using boost::posix_time::seconds;
using boost::posix_time::time_duration;

time_duration restartStep(const time_duration& gap) {
  // A zero step would leave a search standing still, hence the fallback: a gap of 10 minutes gives
  // 300 seconds, while a gap of 1 second halves to zero whole seconds and gives 60.
  const time_duration step = seconds((gap / 2).total_seconds());
  if (step.total_seconds() == 0) return seconds(60);
  return step;
}

SwitchAttempt::SwitchAttempt(OperationSchedule& schedule, CandidateResources& candidates,
                             const SwitchDur::NeighborSchedule& neighbours, Resource::DurationLogic logic,
                             bool noSwitchIfSameProduct, bool withSetup, bool withCleanup, bool prevRebuilt,
                             bool nextRebuilt)
    : candidates_(candidates),
      setup_(withSetup ? schedule.getSchedule(ScheduleTypeEnum::setupSchedule) : nullptr),
      cleanup_(withCleanup ? schedule.getSchedule(ScheduleTypeEnum::cleanupSchedule) : nullptr),
      main_(candidates.mainResource),
      tools_(candidates.toolResources),
      durations_(TBQ_SharedNew<ScheduleAssignStrategy::DurAutoRollback>()) {
  if (setup_) setupExtra_ = setup_->getExtra();
  if (cleanup_) cleanupExtra_ = cleanup_->getExtra();

  // Each side describes a changeover as a first and a second part: on the prev side the second is
  // this operation's setup, on the next side the first is its cleanup. The current duration must
  // be stored before setDynamicDur overwrites it.
  if (setup_) {
    const Operation* before = neighbours.prev.neighbour ? neighbours.prev.neighbour->getOperation() : nullptr;
    durations_->entries.emplace_back(setup_, setup_->getDur());
    setup_->setDynamicDur(ScheduleAssignStrategy::calDurWithLogic(neighbours.prev.secondDur, setup_, logic,
                                                                  noSwitchIfSameProduct, before));
  }
  if (cleanup_) {
    const Operation* after = neighbours.next.neighbour ? neighbours.next.neighbour->getOperation() : nullptr;
    durations_->entries.emplace_back(cleanup_, cleanup_->getDur());
    cleanup_->setDynamicDur(ScheduleAssignStrategy::calDurWithLogic(neighbours.next.firstDur, cleanup_, logic,
                                                                    noSwitchIfSameProduct, after));
  }

  Operation* op = schedule.getOperation();
  // tools_ was copied in the initializer list, so dummy resources appended from here on are not in
  // it and disappear when it is restored.
  if (prevRebuilt) {
    ScheduleAssignStrategy::appendDummyResource(
        op, candidates.toolResources, neighbours.prev.secondRanges,
        {objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::setupSchedule)});
  }
  if (nextRebuilt) {
    ScheduleAssignStrategy::appendDummyResource(
        op, candidates.toolResources, neighbours.next.firstRanges,
        {objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::cleanupSchedule)});
  }
  WorkSchedule* setup = schedule.getSchedule(ScheduleTypeEnum::setupSchedule);
  WorkSchedule* cleanup = schedule.getSchedule(ScheduleTypeEnum::cleanupSchedule);
  // A rebuilt neighbour replaces the setup's extra even if withSetup was false. setup_ must then
  // point at the piece, or the destructor would not restore it; an extra already saved above is
  // not saved again.
  if (prevRebuilt && setup) {
    if (!setup_) setupExtra_ = setup->getExtra();
    setup_ = setup;
    setup->setExtra(neighbours.prev.secondJson);
  }
  if (nextRebuilt && cleanup) {
    if (!cleanup_) cleanupExtra_ = cleanup->getExtra();
    cleanup_ = cleanup;
    cleanup->setExtra(neighbours.next.firstJson);
  }
}

SwitchAttempt::~SwitchAttempt() {
  if (kept_) return;
  durations_.reset();
  if (setup_) setup_->setExtra(setupExtra_);
  if (cleanup_) cleanup_->setExtra(cleanupExtra_);
  // Dummy resources appended for this attempt must not confine the next one.
  candidates_.mainResource = main_;
  candidates_.toolResources = tools_;
}

void SwitchAttempt::keep() {
  // durations_ is still destroyed together with this object, so its entries have to go; kept_
  // alone would not stop it from putting the old durations back.
  durations_->entries.clear();
  kept_ = true;
}

}  // namespace placement
}  // namespace aps
