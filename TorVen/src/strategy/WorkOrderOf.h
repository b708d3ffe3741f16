#pragma once

#include "kernel/obj/Operation.h"
#include "kernel/obj/WorkOrder.h"

namespace torven {

// The operation's work order, null for an operation without plan unit or
// work order. The loader refuses such operations, but one built in code can
// reach the strategies, and the run-time operation's work order asserts a
// plan unit; so the plan unit is asked first.
inline const aps::WorkOrder* workOrderOf(const aps::Operation* operation) {
  return operation && operation->peekPlanUnit() ? operation->peekWorkOrder() : nullptr;
}

}  // namespace torven
