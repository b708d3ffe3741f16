/*
 * Measures how much of the backlog stands on resources and tells whether a later plan still holds
 * as much. The constructor takes the baseline, filling operations_, placed_ and slots_ in step so
 * that one index serves them together. Both forms of placesAsMuch end in the same slot-by-slot
 * comparison: one counts the live split pieces again, the other takes a caller's tally. Operations
 * are held as raw pointers, so they must outlive this object.
 */
#include "module/plan/PlacedBacklog.h"

#include <unordered_set>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

bool holdsPlacement(const aps::Operation& piece) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = piece.getSchedule();
  return schedule && schedule->hasAssignedResources();
}

double placedQuantity(const aps::Operation& operation) {
  double placed = 0;
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) {
    if (piece && holdsPlacement(*piece)) placed += piece->getQuantity();
  }
  return placed;
}

bool shortWithoutReason(const aps::Operation& operation) {
  constexpr double kUnitTolerance = 1e-9;
  bool shortOfUnits = operation.getLeftQuantity() > kUnitTolerance;
  bool reasoned = !operation.getFailedReason().empty();
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) {
    if (!piece) continue;
    // An unplaced piece makes the operation short even when its left quantity is zero.
    if (!holdsPlacement(*piece)) shortOfUnits = true;
    // One reason, on the operation or on a single piece, explains the whole shortage.
    if (!piece->getFailedReason().empty()) reasoned = true;
  }
  return shortOfUnits && !reasoned;
}

std::vector<aps::Operation*> distinctBacklog(const aps::ApsContext& context) {
  std::vector<aps::Operation*> operations;
  std::unordered_set<const aps::Operation*> seen;
  for (const boost::shared_ptr<aps::Operation>& operation : context.backlogOperations) {
    if (operation && seen.insert(operation.get()).second) operations.push_back(operation.get());
  }
  return operations;
}

PlacedBacklog::PlacedBacklog(const aps::ApsContext& context) {
  for (const aps::Operation* operation : distinctBacklog(context)) {
    // The size before the push is the slot, so slot k names operations_[k] and placed_[k].
    slots_.emplace(operation, operations_.size());
    operations_.push_back(operation);
    placed_.push_back(placedQuantity(*operation));
  }
}

bool PlacedBacklog::placesAsMuch() const {
  std::vector<double> tally;
  tally.reserve(operations_.size());
  for (const aps::Operation* operation : operations_) tally.push_back(placedQuantity(*operation));
  return placesAsMuch(tally);
}

std::size_t PlacedBacklog::slotOf(const aps::Operation* operation) const {
  const auto found = slots_.find(operation);
  return found == slots_.end() ? npos : found->second;
}

bool PlacedBacklog::placesAsMuch(const std::vector<double>& tally) const {
  constexpr double kTolerance = 1e-9;
  if (tally.size() != placed_.size()) return false;
  for (std::size_t k = 0; k < placed_.size(); ++k) {
    // With 10 placed before, 9.9999999999 passes and 9.9 fails. A surplus in another slot does not
    // make up for it.
    if (tally[k] + kTolerance < placed_[k]) return false;
  }
  return true;
}

}  // namespace algorithm
