/*
 * Moves a cursor over the distinct operations of a plan, starting at the given operation. Both
 * directions return null when there is nothing to give.
 */
#include "algorithm/localOptimizer/OperationContainer.h"

#include <cstddef>

#include "kernel/obj/Operation.h"
#include "localOptimizer/PlanSequence.h"

namespace algorithm {

OperationContainer::OperationContainer(const aps::Operation* op) {
  std::size_t before = 0;
  operations = plan_sequence::onMainResource(op, before);
  position = operations->begin() + static_cast<std::ptrdiff_t>(before);
  operation = op->shared_from_this();
}

boost::shared_ptr<aps::Operation> OperationContainer::next() {
  // Stepping past the last operation leaves the cursor at the end, so a following prev() returns
  // that last operation again.
  if (position == operations->end()) return boost::shared_ptr<aps::Operation>();
  ++position;
  return position == operations->end() ? boost::shared_ptr<aps::Operation>() : *position;
}

boost::shared_ptr<aps::Operation> OperationContainer::prev() {
  if (position == operations->begin()) return boost::shared_ptr<aps::Operation>();
  --position;
  return *position;
}

}  // namespace algorithm
