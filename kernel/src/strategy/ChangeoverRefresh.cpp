/*
 * Lengthens setup and cleanup pieces on resource plans where the changeover table asks for more
 * time than the plan holds. For each plan it lists the placements by process begin and walks
 * neighbouring pairs, mending the later one's setup first and then the earlier one's cleanup. Each
 * side is touched only if its own placement may change, and a piece that is long enough stays as
 * it is. The result counts the pieces lengthened.
 */
#include "kernel/strategy/ChangeoverRefresh.h"

#include <algorithm>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/ScheduleAssignStrategy.h"
#include "kernel/strategy/ScheduleAutoRollback.h"
#include "libkestrel/time/TimeFormat.h"

namespace aps {

namespace {

using boost::posix_time::time_duration;
// Shared ownership keeps the listed placements alive while the pieces under them are rebuilt.
typedef boost::shared_ptr<OperationSchedule> Placement;

// Whether the placement's changeovers are the pair's business: it stands on
// the plan with this resource as its main one and is neither frozen there
// nor reported by the shop floor.
bool mayChange(const OperationSchedule& placement, const Resource& resource) {
  const OperationSchedule::Candidate& main = placement.mainResource();
  // Resources are matched by address, not by id.
  if (!main || main->resource().get() != &resource) return false;
  const Operation* operation = placement.getOperation();
  if (!operation || operation->getStatus() == Operation::StatusEnum::locked) return false;
  const WorkSchedule* process = placement.getSchedule(ScheduleTypeEnum::processSchedule);
  return process && !resource.holdsFrozen(*process);
}

// The placements whose process pieces the plan holds, by process begin.
std::vector<Placement> placementsOf(const Solution& plan) {
  std::vector<Placement> found;
  for (Schedule* piece : plan.getAllSchedules()) {
    if (!piece || piece->type() != ScheduleTypeEnum::processSchedule) continue;
    Placement owner = piece->getOperationSchedule();
    // Requiring the owner to name this very piece as its process piece lets the sort below, and
    // the callers, use that piece without a null check.
    if (owner && owner->getSchedule(ScheduleTypeEnum::processSchedule) == piece) found.push_back(std::move(owner));
  }
  std::stable_sort(found.begin(), found.end(), [](const Placement& a, const Placement& b) {
    return a->getSchedule(ScheduleTypeEnum::processSchedule)->beginTime() <
           b->getSchedule(ScheduleTypeEnum::processSchedule)->beginTime();
  });
  // unique removes adjacent repeats; sorting first brings entries with the same begin together.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::string pairText(const Resource& resource, const OperationSchedule& prev, const OperationSchedule& next) {
  return "changeover on resource:" + resource.resourceId + " from operation:" + prev.getOperation()->getId() +
         " (ends " + libkestrel::time2str(prev.getSchedule(ScheduleTypeEnum::processSchedule)->endTime()) +
         ") to operation:" + next.getOperation()->getId() + " (begins " +
         libkestrel::time2str(next.getSchedule(ScheduleTypeEnum::processSchedule)->beginTime()) + ")";
}

// Lengthens `piece`, the setup of `next` or the cleanup of `prev`, to what
// the changeover table asks for that side, asked at the time a placement
// asks it (the later placement's begin, the earlier one's end), where it is
// shorter: rebuilt at its anchor and kept when the plans hold it, left as it
// is with a WARN line otherwise. Whether it was lengthened.
bool mend(WorkSchedule& piece, const ISwitchingTimeCalculator& calculator, const Placement& prev,
          const Placement& next, const Resource& resource) {
  // This flag picks the side throughout: a setup belongs to next and looks back at prev, a cleanup
  // belongs to prev and looks ahead to next.
  const bool setup = piece.type() == ScheduleTypeEnum::setupSchedule;
  ISwitchingTimeCalculator::Parameter ask;
  ask.prev = prev.get();
  ask.next = next.get();
  ask.switchDur = resource.switchDur.get();
  ask.time = setup ? next->beginTime() : prev->endTime();
  const boost::shared_ptr<SwitchDur::Result> result = calculator.getSwitchTime(ask);
  if (!result) return false;
  const SwitchDur::Result::Switch& answer = setup ? result->second : result->first;
  // The operation across the changeover from the piece, not the one that owns the piece.
  Operation* other = setup ? prev->getOperation() : next->getOperation();
  const Resource::DurationLogic logic = resource.dynamicSetupandCleanupDurationLogic;
  const bool sameProductFree = resource.switchDur->noSwitchIfSameProduct;
  // The table's answer is not compared directly: the resource's duration logic and its
  // same-product setting first turn it into the length wanted.
  const time_duration wanted = ScheduleAssignStrategy::calDurWithLogic(answer.dur, &piece, logic, sameProductFree, other);
  // Pieces are not shortened. With 900 s wanted, a piece of 900 s or 1200 s is left alone and one
  // of 600 s goes on to the rebuild.
  if (piece.getDur() >= wanted) return false;

  // Just the side of this piece is filled in; the other keeps its default state.
  SwitchDur::NeighborSchedule sides;
  SwitchDur::NeighborSchedule::InnerType& side = setup ? sides.next : sides.prev;
  side.piece = &piece;
  side.neighbour = setup ? next : prev;
  (setup ? side.secondDur : side.firstDur) = answer.dur;
  (setup ? side.secondJson : side.firstJson) = answer.json;
  (setup ? side.secondRanges : side.firstRanges) = answer.allowedTimeRanges;
  const boost::shared_ptr<ScheduleAssignHelper::ScheduleAutoRollback> record =
      ScheduleAssignHelper::ScheduleAutoRollback::genBackup(sides, other, logic, sameProductFree);
  // A record with neither a new setup nor a new cleanup counts as no room and falls through to the
  // warning.
  if (record && (record->getNewSetup() || record->getNewCleanup())) {
    record->keepInPlace();
    return true;
  }
  LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                 pairText(resource, *prev, *next)
                     << ": the table asks " << wanted.total_seconds() << "s of " << (setup ? "setup" : "cleanup")
                     << ", the plan holds " << piece.getDur().total_seconds() << "s and has no room for more");
  return false;
}

}  // namespace

// Sums over the current plans; a null resource or one without a current solution adds nothing.
std::size_t ChangeoverRefresh::run(const std::vector<boost::shared_ptr<Resource>>& resources) {
  std::size_t lengthened = 0;
  for (const boost::shared_ptr<Resource>& resource : resources) {
    if (resource && resource->getCurentSolution()) lengthened += run(*resource->getCurentSolution());
  }
  return lengthened;
}

std::size_t ChangeoverRefresh::run(Solution& plan) {
  const Resource* resource = plan.getResource();
  // Besides sorting out resources without changeovers to refresh, this guarantees the switchDur
  // that mend dereferences.
  if (!resource || resource->isInfinity() || resource->isDummy() || !resource->switchDur ||
      resource->dynamicSetupandCleanupDurationLogic == Resource::Static) {
    return 0;
  }
  // The local copy holds the calculator for the whole run.
  const boost::shared_ptr<ISwitchingTimeCalculator> calculator = CalculatorMgr::instance().switchingTimeCalculator;
  if (!calculator) return 0;
  std::size_t lengthened = 0;
  const std::vector<Placement> placements = placementsOf(plan);
  // Starting at 1 pairs each placement with the one before it, so a plan with fewer than two
  // placements yields no pair.
  for (std::size_t i = 1; i < placements.size(); ++i) {
    const Placement& prev = placements[i - 1];
    const Placement& next = placements[i];
    // Placements that overlap share a parallel resource's units; no
    // changeover lies between them.
    if (next->getSchedule(ScheduleTypeEnum::processSchedule)->beginTime() <
        prev->getSchedule(ScheduleTypeEnum::processSchedule)->endTime()) {
      // With prev ending at 10:00, a next that begins at 9:30 is skipped, while one that begins at
      // 10:00 sharp is examined.
      continue;
    }
    const bool prevSide = mayChange(*prev, *resource);
    const bool nextSide = mayChange(*next, *resource);
    if (!prevSide && !nextSide) continue;
    const OperationSchedule::Candidate& prevMain = prev->mainResource();
    const OperationSchedule::Candidate& nextMain = next->mainResource();
    // mayChange has checked the main resource just for a side it accepted, so the other side may
    // still have none or a different one.
    if (!prevMain || !nextMain || prevMain->resource() != nextMain->resource()) continue;

    // A placement without a setup piece gives null and is passed over; no piece is created for it.
    if (WorkSchedule* setup = nextSide ? next->getSchedule(ScheduleTypeEnum::setupSchedule) : nullptr) {
      lengthened += mend(*setup, *calculator, prev, next, *resource) ? 1 : 0;
    }
    // Fetched after the setup was mended, so that it is the piece the placement holds at this
    // moment.
    if (WorkSchedule* cleanup = prevSide ? prev->getSchedule(ScheduleTypeEnum::cleanupSchedule) : nullptr) {
      lengthened += mend(*cleanup, *calculator, prev, next, *resource) ? 1 : 0;
    }
  }
  return lengthened;
}

}  // namespace aps
