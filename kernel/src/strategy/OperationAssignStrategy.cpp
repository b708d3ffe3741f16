/*
 * Provides do-nothing defaults for an assign strategy: nothing is bound, the direction is ignored
 * and assign reports false.
 */
#include "kernel/strategy/OperationAssignStrategy.h"

namespace aps {

OperationAssignStrategy::~OperationAssignStrategy() = default;

void OperationAssignStrategy::setBind(objweave::Binder*, bool) {}

void OperationAssignStrategy::init(boost::shared_ptr<DirectionEnum::Type>) {}

bool OperationAssignStrategy::assign(OperationAssignParameter&) const { return false; }

}  // namespace aps
