#include "module/plan/PlacedBacklog.h"

#include <unordered_set>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

namespace {

bool holdsPlacement(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule && schedule->hasAssignedResources();
}

// The quantity of `operation` that its placed split pieces hold.
double placedQuantity(const aps::Operation& operation) {
  double placed = 0;
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) {
    if (holdsPlacement(*piece)) placed += piece->getQuantity();
  }
  return placed;
}

}  // namespace

bool leftUnplaced(const aps::Operation& operation) {
  if (holdsPlacement(operation)) return false;
  if (operation.getType() != aps::Operation::ORIGINAL_OPERATION) return true;
  for (const boost::shared_ptr<aps::Operation>& part : operation.getSplittedOperations()) {
    if (!part || !holdsPlacement(*part)) return true;
  }
  return operation.getLeftQuantity() > 0.0;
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
  for (const aps::Operation* operation : distinctBacklog(context)) placed_[operation] = placedQuantity(*operation);
}

bool PlacedBacklog::placesAsMuch() const {
  constexpr double kTolerance = 1e-9;
  for (const auto& entry : placed_) {
    if (placedQuantity(*entry.first) + kTolerance < entry.second) return false;
  }
  return true;
}

}  // namespace algorithm
