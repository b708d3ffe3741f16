/*
 * Collects the operations that sit on the resources' fixed timelines, filters operations by that
 * set, and can take a single piece off those timelines. A FrozenWork compares addresses against
 * the set it read at construction and does not look at the resources again. `releaseFrozen` works
 * on the resources directly, under a permit that lasts until it returns.
 */
#include "module/plan/FrozenWork.h"

#include <algorithm>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"

namespace algorithm {

std::set<const aps::Operation*> frozenOperations(const aps::ApsContext& context) {
  std::set<const aps::Operation*> frozen;
  for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
    if (!resource) continue;
    for (const boost::shared_ptr<aps::Schedule>& schedule : resource->getFixedSchedules()) {
      if (schedule && schedule->getOperation()) frozen.insert(schedule->getOperation());
    }
  }
  return frozen;
}

void releaseFrozen(const aps::ApsContext& context, aps::Operation& piece) {
  // Changing a fixed timeline is the business of the steps that own it.
  const aps::FrozenWorkPermit releasing;
  // May be null; then only the recorded schedules come off the timeline.
  const aps::OperationSchedule* placement = piece.getSchedule().get();
  for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
    if (!resource) continue;
    std::vector<boost::shared_ptr<aps::Schedule>>& listed = resource->fixedSchedules;
    const auto mine = [&piece](const boost::shared_ptr<aps::Schedule>& schedule) {
      return schedule && schedule->getOperation() == &piece;
    };
    // The resource's own list decides whether its timeline is touched at all: without an entry for
    // the piece there, no editable timeline is asked for.
    if (std::none_of(listed.begin(), listed.end(), mine)) continue;
    kernel::SchedulesContainer* fixed = resource->editFixedSchedules();
    if (fixed) {
      // The timeline lists the pieces by address: those of the record, and
      // those a placement beside them was given in their stead.
      for (const boost::shared_ptr<aps::Schedule>& schedule : listed) {
        // Each removal first asks whether the timeline still lists the schedule, because the two
        // loops can meet the same one. If the record holds A and B and the placement holds B and
        // C, this loop removes A and B, and the next finds B gone and removes only C.
        if (mine(schedule) && fixed->lists(schedule.get())) fixed->removeSchedule(schedule.get());
      }
      if (placement) {
        for (aps::WorkSchedule* work : placement->getWorkSchedules()) {
          if (work && fixed->lists(work)) fixed->removeSchedule(work);
        }
      }
    }
    // Comes last because the loop above reads `listed`, whose shared pointers also keep the
    // schedules alive while the timeline drops them by address.
    listed.erase(std::remove_if(listed.begin(), listed.end(), mine), listed.end());
  }
}

FrozenWork::FrozenWork(const aps::ApsContext& context) : frozen_(frozenOperations(context)) {}

bool FrozenWork::isFrozen(const aps::Operation& operation) const { return frozen_.count(&operation) != 0; }

bool FrozenWork::holdsFrozen(const aps::Operation& operation) const {
  // With nothing frozen, the answer needs no walk over the split pieces.
  if (frozen_.empty()) return false;
  if (isFrozen(operation)) return true;
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) {
    if (piece && isFrozen(*piece)) return true;
  }
  return false;
}

// Looks at split pieces only: an operation that was never split gives an empty list, even when it
// is placed itself.
std::vector<aps::Operation*> FrozenWork::movablePieces(const aps::Operation& operation) const {
  std::vector<aps::Operation*> pieces;
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) {
    if (piece && !isFrozen(*piece)) pieces.push_back(piece.get());
  }
  return pieces;
}

// Null entries are dropped along with the frozen ones, so the result can be shorter than the input
// even when nothing is frozen.
std::vector<aps::Operation*> FrozenWork::movable(const std::vector<aps::Operation*>& operations) const {
  std::vector<aps::Operation*> kept;
  kept.reserve(operations.size());
  for (aps::Operation* operation : operations) {
    if (operation && !isFrozen(*operation)) kept.push_back(operation);
  }
  return kept;
}

}  // namespace algorithm
