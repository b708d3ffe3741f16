#pragma once

#include <list>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {

class Operation;

// Refuses a routing that loops. Placement, time bounds and the result walk
// routings to their ends and would never come back from a loop, so the data
// loader checks once after every step that adds links (routing links, then
// fulfilment links), as does every strategy that links operations itself,
// and every later walk may assume there is none.
//
// The walk follows both directions as written: an operation's successors are
// its next-routing entries and every operation that names it as previous.
// It is iterative with a visited set, linear in operations plus links, and
// throws std::runtime_error "operatoin:" + code + " fulfillments has circle:"
// followed by the codes of the loop's other operations, each with ",", for
// the first loop found from the operations in list order.
void checkRoutingCycles(const std::list<boost::shared_ptr<Operation>>& operations);

// The loop that checkRoutingCycles reports, its operations in routing order
// from the one it names first (each follows the one before, and the first
// follows the last); empty when the routing has none.
std::vector<Operation*> findRoutingCycle(const std::list<boost::shared_ptr<Operation>>& operations);

}  // namespace aps
