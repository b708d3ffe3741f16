/*
 * Finds an operation's spec named 膜系, whatever its key, or null, and tells whether some successor
 * in the routing has one.
 */
#include "kernel/obj/DumoRouting.h"

#include "obj/RoutingWalk.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Spec.h"

namespace aps {

Spec* isDumo(const Operation* op) {
  SpecKey filmSystem;
  filmSystem.name = "膜系";
  return op->getSpec(filmSystem);
}

bool nextHasDumo(const Operation* op) {
  return routingwalk::anySuccessor(op, [](const Operation* next) { return isDumo(next) != nullptr; });
}

}  // namespace aps
