/*
 * Ranks operations by what follows them in the routing. One rule compares the priority of the dumo
 * found right after each operation or at it, the other the inventory balance behind a tagged
 * direct successor. Both turn each operation into one value through a helper and put the smaller
 * first.
 */
#include "algorithm/strategy/operationCompare/GlassLineComparators.h"

#include <boost/shared_ptr.hpp>

#include "kernel/manager/InventoryManager.h"
#include "kernel/obj/DumoRouting.h"
#include "kernel/obj/Operation.h"
#include "kernel/strategy/OperationCompareParameter.h"

namespace algorithm {

const aps::Operation* OperationCompareForDumoPriority::getDumo(const aps::Operation* operation) {
  if (const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = operation->getNext4Routing()) {
    for (const aps::Operation* next : *nexts) {
      // A dumo among the direct successors wins over the operation itself, and the first one
      // listed is taken.
      if (next && aps::isDumo(next)) return next;
    }
  }
  return aps::isDumo(operation) ? operation : nullptr;
}

bool OperationCompareForDumoPriority::natureLess(const aps::OperationCompareParameter& parameter) const {
  const aps::Operation* first = getDumo(parameter.first);
  const aps::Operation* second = getDumo(parameter.second);
  return first && second && first->getPriority() < second->getPriority();
}

double OperationCompareByDumoInventory::getBalance(const aps::Operation* operation) const {
  const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = operation->getNext4Routing();
  if (!nexts) return 0.0;
  for (const aps::Operation* next : *nexts) {
    if (!next) continue;
    const std::set<std::string>& tags = next->getTags();
    for (const std::string& tag : pieceTags) {
      // pieceTags sets the order of search and the first hit ends it: later successors add nothing
      // to the balance.
      if (tags.count(tag)) return kernel::InventoryManager::instance().getInventory(tag) / inventoryScale;
    }
  }
  // No match counts as 0.0, so such an operation comes before one with a positive balance.
  return 0.0;
}

bool OperationCompareByDumoInventory::natureLess(const aps::OperationCompareParameter& parameter) const {
  return getBalance(parameter.first) < getBalance(parameter.second);
}

}  // namespace algorithm
