#include "module/plan/FrozenWork.h"

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"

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

FrozenWork::FrozenWork(const aps::ApsContext& context) : frozen_(frozenOperations(context)) {}

bool FrozenWork::isFrozen(const aps::Operation& operation) const { return frozen_.count(&operation) != 0; }

bool FrozenWork::holdsFrozen(const aps::Operation& operation) const {
  if (frozen_.empty()) return false;
  if (isFrozen(operation)) return true;
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) {
    if (piece && isFrozen(*piece)) return true;
  }
  return false;
}

std::vector<aps::Operation*> FrozenWork::movablePieces(const aps::Operation& operation) const {
  std::vector<aps::Operation*> pieces;
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) {
    if (piece && !isFrozen(*piece)) pieces.push_back(piece.get());
  }
  return pieces;
}

std::vector<aps::Operation*> FrozenWork::movable(const std::vector<aps::Operation*>& operations) const {
  std::vector<aps::Operation*> kept;
  kept.reserve(operations.size());
  for (aps::Operation* operation : operations) {
    if (operation && !isFrozen(*operation)) kept.push_back(operation);
  }
  return kept;
}

}  // namespace algorithm
