#pragma once

namespace aps {
class Operation;
}

namespace algorithm {
namespace routing_predecessor {

// The routing predecessor of `operation` whose placement ends last; among
// equal ends the one listed first. Predecessors without a placement (work
// before a frozen piece can stay unplaced) have no end and are passed over;
// null without a placed one. Linear in the predecessors.
const aps::Operation* lastEnding(const aps::Operation* operation);

}  // namespace routing_predecessor
}  // namespace algorithm
