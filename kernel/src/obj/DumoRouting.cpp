#include "kernel/obj/DumoRouting.h"

#include <unordered_set>
#include <vector>

#include "kernel/obj/Operation.h"
#include "kernel/obj/Spec.h"

namespace aps {

Spec* isDumo(const Operation* op) {
  SpecKey filmSystem;
  filmSystem.name = "膜系";
  return op->getSpec(filmSystem);
}

bool nextHasDumo(const Operation* op) {
  // Depth first in routing order, as a recursion over the successors would
  // visit them, with an explicit stack so long routings cannot exhaust it.
  std::unordered_set<const Operation*> seen{op};
  std::vector<const Operation*> pending;
  const auto pushSuccessors = [&](const Operation* from) {
    const auto& nexts = from->getNext4Routing();
    if (!nexts) {
      return;
    }
    for (auto it = nexts->rbegin(); it != nexts->rend(); ++it) {
      pending.push_back(*it);
    }
  };
  pushSuccessors(op);
  while (!pending.empty()) {
    const Operation* current = pending.back();
    pending.pop_back();
    if (current == nullptr || !seen.insert(current).second) {
      continue;
    }
    if (isDumo(current) != nullptr) {
      return true;
    }
    pushSuccessors(current);
  }
  return false;
}

}  // namespace aps
