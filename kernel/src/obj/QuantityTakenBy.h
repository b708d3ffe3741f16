#pragma once

namespace aps {

class Operation;

// What one effective child takes of its root's quantity. A group placed for
// several operations stands in the split list of each member's operation;
// its own quantity is no one member's, so each operation counts only what
// its own member holds: in the quantity it has left and in the shares the
// pieces of its neighbours are linked by.
double quantityTakenBy(const Operation& root, const Operation& child);

}  // namespace aps
