#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "kernel/obj/PeekableWeakPtr.h"

namespace objweave {
class Binder;
}

namespace aps {

class Operation;
class WorkOrder;

// A share of a work order that is planned as one unit, holding the
// operations that make it. It belongs to its work order and refers back to
// it weakly, so the two never keep each other alive.
class PlanUnit {
 public:
  // "planUnitId" is required; "quantity" keeps its value when absent.
  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<WorkOrder> getWorkOrder() const { return workOrder.lock(); }
  // Without a share, for comparisons: see PeekableWeakPtr.
  WorkOrder* peekWorkOrder() const { return workOrder.peek(); }
  void setWorkOrder(const boost::shared_ptr<WorkOrder>& order);

  void clearOperations();
  // Replaces the first operation with the same id; false when none has it.
  bool replaceOperation(const boost::shared_ptr<Operation>& operation);

  std::string id;
  int quantity = 0;
  std::vector<boost::shared_ptr<Operation>> operations;
  PeekableWeakPtr<WorkOrder> workOrder;
};

}  // namespace aps
