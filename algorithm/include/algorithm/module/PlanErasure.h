#pragma once

#include <set>
#include <vector>

namespace aps {
class Operation;
}

namespace algorithm {

// Takes operations off the plan so that they can be placed again: each
// scheduled operation leaves every resource its schedule is assigned to
// (plan and fixed timeline) and loses its schedule; every plan touched gets
// its free time computed once afterwards. Operations without a schedule are
// left alone, and so is locked work unless `movedLocked` names it: locked
// work stays where it is and the rest is placed around it. A resource that
// does not hold an operation its schedule names throws std::runtime_error
// before that resource changes.
void eraseFromResources(const std::vector<aps::Operation*>& operations,
                        const std::set<aps::Operation*>& movedLocked = std::set<aps::Operation*>());

// Points every candidate of the operations, main and tools, at its
// resource's current plan, so that placements read the plans as they are now.
void resetCandidateSolution(std::vector<aps::Operation*> operations);

}  // namespace algorithm
