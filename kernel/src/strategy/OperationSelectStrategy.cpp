/*
 * Picks the next operation from three sources in a fixed order, getCache first, then the caller's
 * list through popOperation, then popCache; null means that none of them had one.
 */
#include "kernel/strategy/OperationSelectStrategy.h"

namespace aps {

OperationSelectStrategy::~OperationSelectStrategy() = default;

void OperationSelectStrategy::init(ApsContext*) {}

Operation* OperationSelectStrategy::getCache() const { return nullptr; }

Operation* OperationSelectStrategy::popCache() const { return nullptr; }

Operation* OperationSelectStrategy::pop(std::list<Operation*>& operations) const {
  if (Operation* released = getCache()) return released;
  if (Operation* next = popOperation(operations)) return next;
  return popCache();
}

}  // namespace aps
