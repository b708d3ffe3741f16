#pragma once

// A depth-first walk over routing successors shared by the questions that
// look ahead along a routing. Routings are loaded free of cycles, but modules
// that rewire them at run time can close one; every operation is therefore
// visited once, so a loop ends the walk instead of recursing for ever, and
// successors shared by several branches are not walked twice. The stack is
// explicit, so long routings cannot exhaust the call stack.

#include <unordered_set>
#include <vector>

#include "kernel/obj/Operation.h"

namespace aps {
namespace routingwalk {

// Calls `visit` with every operation reachable from `start` through routing
// successors, each once, in the order a recursion over the successor lists
// would first reach them; `start` itself is not visited. The walk stops as
// soon as `visit` answers true, and then answers true.
template <class Visit>
bool anySuccessor(const Operation* start, Visit&& visit) {
  std::unordered_set<const Operation*> seen{start};
  std::vector<const Operation*> pending;
  const auto pushSuccessors = [&pending](const Operation* from) {
    const auto& nexts = from->getNext4Routing();
    if (!nexts) return;
    for (auto it = nexts->rbegin(); it != nexts->rend(); ++it) pending.push_back(*it);
  };
  pushSuccessors(start);
  while (!pending.empty()) {
    const Operation* current = pending.back();
    pending.pop_back();
    if (current == nullptr || !seen.insert(current).second) continue;
    if (visit(current)) return true;
    pushSuccessors(current);
  }
  return false;
}

// Calls `examine` with every last operation (one without a successor list)
// reachable from `start`, each once, depth first in list order; `start`
// itself when it has no successor list.
template <class Examine>
void lastOperations(const Operation* start, Examine&& examine) {
  if (!start->getNext4Routing()) {
    examine(start);
    return;
  }
  anySuccessor(start, [&examine](const Operation* operation) {
    if (!operation->getNext4Routing()) examine(operation);
    return false;
  });
}

}  // namespace routingwalk
}  // namespace aps
