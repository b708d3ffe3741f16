/*
 * Pairs each operation with its former placement and restores all of them or none.
 */
#include "module/customerLines/TakenOffPlacements.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

namespace {

bool committed(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule && !schedule->getAssignedResources().empty();
}

}  // namespace

void TakenOffPlacements::add(aps::Operation& operation, const boost::shared_ptr<aps::OperationSchedule>& placement) {
  // An operation without a placement is not recorded, so it cannot trigger a put-back.
  if (placement) taken_.emplace_back(&operation, placement);
}

bool TakenOffPlacements::allPlacedAgain() const {
  // An empty record counts as all placed, so nothing is put back.
  for (const auto& entry : taken_) {
    if (!committed(*entry.first)) return false;
  }
  return true;
}

bool TakenOffPlacements::putBackUnlessAllPlaced() const {
  if (allPlacedAgain()) return false;
  // The new placements leave first, so that no kept one meets them.
  for (const auto& entry : taken_) {
    // If two of three were placed again, those two come off here and all three return below.
    if (committed(*entry.first)) entry.first->getSchedule()->setUnAssigned(true);
  }
  for (const auto& entry : taken_) {
    aps::Operation& operation = *entry.first;
    entry.second->setAssigned();
    operation.clearFailedReason();
    operation.setPreOrNextUnScheduled(false);
  }
  return true;
}

}  // namespace algorithm
