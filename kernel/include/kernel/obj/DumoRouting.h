#pragma once

namespace aps {

class Operation;
class Spec;

// Routing questions of the glass line: an operation is a coating (dumo)
// operation when it carries a film-system spec, and ordering rules want to
// know whether coating still lies ahead of an operation on its routing.

// The operation's film-system spec ("膜系", any key part), or null when the
// operation is no coating operation.
Spec* isDumo(const Operation* op);

// True when an operation reached from this one through routing successors,
// at any depth, is a coating operation; the operation itself is not asked.
// Each operation is visited once, so shared successors cost nothing twice and
// a routing that loops back ends the walk instead of the process.
bool nextHasDumo(const Operation* op);

}  // namespace aps
