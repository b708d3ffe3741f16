#pragma once

#include <unordered_set>
#include <vector>

namespace aps {
class Operation;
class Schedule;
}  // namespace aps

namespace algorithm {

// The routing walks of the glass-line modules: every operation after one in
// its routing, and whether a placement feeds coating ("膜系").
//
// The successor walk lists each operation's successors as one block, then
// walks into each of them in list order (so an operation's direct
// successors come before any of theirs), and lists every operation once, at
// its first place. Each operation is expanded once, so a routing whose
// branches meet again costs its size and not its number of paths, and a
// routing that loops back ends; the stack is explicit, so a long routing
// does not exhaust the call stack.

// What walks sharing one record have listed and expanded: a walk passes over
// what an earlier one already covered. The start of a walk counts as listed
// and expanded.
struct SuccessorVisits {
  std::unordered_set<const aps::Operation*> listed;
  std::unordered_set<const aps::Operation*> expanded;
};

// Appends to `out` every routing successor of `start`, transitively, that
// `visits` has not listed yet.
void appendSuccessors(const aps::Operation* start, std::vector<aps::Operation*>& out, SuccessorVisits& visits);

// Appends every routing successor of `start`, transitively, each once.
void appendSuccessors(const aps::Operation* start, std::vector<aps::Operation*>& out);

// Whether some operation after the schedule's operation in its routing (not
// the operation itself) is a coating operation: aps::nextHasDumo.
bool feedsCoating(const aps::Schedule& schedule);

}  // namespace algorithm
