/*
 * Decides whether an operation still has unplaced work and records why. leftUnplaced judges an
 * operation by its own placement, split parts and left quantity, and the neighbour check applies
 * it to direct routing neighbours. explainUnplaced writes the waiting reason first and falls back
 * to a missing time when the operation still holds no reason. Reasons are appended, so earlier
 * ones stay.
 */
#include "module/plan/UnplacedReasons.h"

#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

namespace {

bool holdsCommittedPlacement(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule && schedule->hasAssignedResources();
}

bool waitsForNeighbourLeftUnplaced(const aps::Operation& operation, aps::DirectionEnum::Type direction) {
  // Every direction other than Reverse is treated as forward and looks at the predecessors.
  const boost::shared_ptr<std::vector<aps::Operation*>>& neighbours =
      direction == aps::DirectionEnum::Reverse ? operation.getNext4Routing() : operation.getPrev4Routing();
  if (!neighbours) return false;
  for (const aps::Operation* neighbour : *neighbours) {
    if (neighbour && leftUnplaced(*neighbour)) return true;
  }
  return false;
}

}  // namespace

bool leftUnplaced(const aps::Operation& operation) {
  if (holdsCommittedPlacement(operation)) return false;
  // The split parts can stand in for a missing placement of its own just for an original
  // operation.
  if (operation.getType() != aps::Operation::ORIGINAL_OPERATION) return true;
  for (const boost::shared_ptr<aps::Operation>& part : operation.getSplittedOperations()) {
    if (!part || !holdsCommittedPlacement(*part)) return true;
  }
  // Reached when all parts are placed or there are none. Parts of 60 and 40 placed with 0 left
  // give false; a placed part of 60 with 40 left gives true.
  return operation.getLeftQuantity() > 0.0;
}

void explainUnplaced(aps::Operation& operation, aps::DirectionEnum::Type direction) {
  // A flag that is already set counts as waiting, even if the neighbours are placed by now.
  if (operation.getPreOrNextUnScheduled() || waitsForNeighbourLeftUnplaced(operation, direction)) {
    operation.setPreOrNextUnScheduled(true);
    operation.appendFailedReason(aps::Operation::getFailedReasons(aps::FailedReasonType::PREVIOUS_OR_NEXT_UN_SCHEDULED,
                                                                  boost::shared_ptr<aps::CandidateResource>(), {}));
  }
  // Read after the append above, so a waiting reason is enough to skip the fallback.
  const Json::Value reasons = operation.getFailedReason();
  if (reasons.isArray() && !reasons.empty()) return;
  // Vetoed or refused without a word, or never handed out: the search found
  // no time on any of its main resources.
  const auto& mains = operation.getMainCandidateResources();
  // Without main candidates the loop below would write nothing, so one reason without a resource
  // is added here.
  if (mains.empty()) {
    operation.appendFailedReason(aps::Operation::getFailedReasons(aps::FailedReasonType::TIME_NOT_FOUND,
                                                                  boost::shared_ptr<aps::CandidateResource>(), {}));
  }
  for (const boost::shared_ptr<aps::CandidateResource>& main : mains) {
    operation.appendFailedReason(aps::Operation::getFailedReasons(aps::FailedReasonType::TIME_NOT_FOUND, main, {}));
  }
}

}  // namespace algorithm
