#pragma once

#include "kernel/kernel/DirectionEnum.h"

namespace aps {
class Operation;
}

namespace algorithm {

// Whether work of `operation` is left unplaced: a piece or sub-operation
// without a committed placement, or a whole operation that is not placed
// whole and has a split part without one or quantity left.
bool leftUnplaced(const aps::Operation& operation);

// Gives an operation left unplaced the reasons a reader needs: "waits for a
// neighbour left unplaced" (its predecessors when planning forwards, its
// successors backwards) when that is so, and, when it holds no reason after
// that, "no time found" on each of its main candidates. Every unit a plan
// leaves says why.
void explainUnplaced(aps::Operation& operation, aps::DirectionEnum::Type direction);

}  // namespace algorithm
