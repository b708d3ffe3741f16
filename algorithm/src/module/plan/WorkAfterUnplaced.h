#pragma once

namespace aps {
class ApsContext;
}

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

}  // namespace algorithm
