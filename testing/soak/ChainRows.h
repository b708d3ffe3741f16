#pragma once

#include <string>
#include <vector>

#include "SoakRow.h"

namespace soak {

// The chain rows: "chain of 2" to "chain of 5", each a chain of that many
// modules of the register table whose modules each plant draws afresh
// (drawnChain). A chain joins what single rows never do: one module's plan
// is the next one's input.
std::vector<SoakRow> chainRows();

// The row under which a drawn chain shows its lines when a step follows
// "preProcessForInfinityResource", which lets every later step plan
// without calendar, capacity or changeovers.
extern const char* const kUnlimitedChainRow;

// The chain that `row` runs on the plant of `seed`: its modules drawn from
// the register table without repeats, at most one of them in the solver's
// place, and set where their table row puts them: the steps before the
// solver first, then "solver4Rule" or the module drawn in its place, then
// the steps after it, each group in the order drawn. The draw is a stream
// of its own, fixed by the seed and the row's length, so the plant's own
// draws stay as they are and both directions run the same chain.
//
// The drawn row keeps placed work when each of its modules does, is judged
// against the plan before its first later step when it has later steps
// (`prefix`), and may be refused as each of its modules' rows may, or as
// a module refuses input whatever runs before it.
SoakRow drawnChain(const SoakRow& row, unsigned seed);

// The steps' module names joined by " > ", as the table shows a chain.
std::string chainText(const Json::Value& steps);

}  // namespace soak
