/*
 * Binds a plan unit's id and quantity and maintains its list of operations, where an operation is
 * replaced by id and the new one takes the old one's position.
 */
#include "kernel/obj/PlanUnit.h"

#include "kernel/obj/Operation.h"
#include "objweave/Binder.h"

namespace aps {

void PlanUnit::setBind(objweave::Binder* binder, bool) {
  binder->bind("planUnitId", id, nullptr);
  binder->bind("quantity", quantity, &quantity);
}

void PlanUnit::setWorkOrder(const boost::shared_ptr<WorkOrder>& order) { workOrder = order; }

void PlanUnit::clearOperations() { operations.clear(); }

bool PlanUnit::replaceOperation(const boost::shared_ptr<Operation>& operation) {
  if (!operation) return false;
  // Stops at the first match; without one the list stays unchanged.
  for (boost::shared_ptr<Operation>& held : operations) {
    if (held && held->getId() == operation->getId()) {
      held = operation;
      return true;
    }
  }
  return false;
}

}  // namespace aps
