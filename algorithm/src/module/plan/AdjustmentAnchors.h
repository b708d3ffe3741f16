#pragma once

#include <list>
#include <map>
#include <set>
#include <string>

namespace aps {
class ApsContext;
class Operation;
}

namespace algorithm {

struct Adjustment4Operation;

// What the adjustment module checks and reads of a move before it changes
// anything.
namespace adjustment_anchors {

typedef std::map<std::string, aps::Operation*> IdIndex;

// Every operation by id, the first of equal ids.
IdIndex indexOf(const std::list<aps::Operation*>& operations);
// The entries of indexOf(context.getAllOperations()) for the given ids
// only (the ids it lacks stay out), found in one walk over the context's
// operations and their parts that stops once every id is found: O(n)
// string comparisons at most, no copy of the plant's list. A move asks
// for its one or two anchors.
IdIndex indexOf(const aps::ApsContext& context, const std::set<std::string>& ids);

// An anchor must name a placed operation: the move's positions are read off
// its schedule. Throws objweave::ParseErrorException with the key path
// "from|to.prevOperationId" otherwise.
void check(const Adjustment4Operation& move, const IdIndex& index);

// The locked operations the move names: they move, all other locked work
// stays put.
std::set<aps::Operation*> lockedNamed(const Adjustment4Operation& move);

}  // namespace adjustment_anchors
}  // namespace algorithm
