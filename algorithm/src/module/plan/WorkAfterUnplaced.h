#pragma once

#include <vector>

namespace aps {
class ApsContext;
class Operation;
}  // namespace aps

namespace algorithm {

// Restores the forward rule of a routing after a step that places work
// backwards: nothing of an operation is placed while one of its routing
// predecessors is left unplaced. Starting from the backlog operations left
// unplaced, every backlog operation downstream of one is taken off the plan
// (its pieces handed back to it, frozen pieces left where the input put
// them) and told why with "PREVIOUS_OR_NEXT_UN_SCHEDULED", as a forward run
// leaves work that waits for unplaced work. Operations outside the backlog
// are neither taken down nor followed. Linear in the backlog operations,
// their links and their pieces.
void takeDownWorkAfterUnplaced(aps::ApsContext& context);

// The same, starting only from `unplaced` (a split piece stands for its
// parent), for a step that knows which operations it left off the plan:
// work the step found unplaced keeps the reasons it has.
void takeDownWorkAfter(aps::ApsContext& context, const std::vector<const aps::Operation*>& unplaced);

}  // namespace algorithm
