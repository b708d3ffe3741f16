#pragma once

namespace aps {
class Operation;
}

namespace algorithm {

// Takes a split piece off the plan and hands it back to its parent, so that
// the parent's quantity can be placed anew: the placement's work pieces
// leave the resources' plans and its counters are released, the piece keeps
// its placement object (which can later be put back as it was), and it
// leaves its routing links and its parent's split list; a piece read from
// the input also joins its parent's cancelled list. The switch pieces the
// placement once carried into its neighbours stay with them, since they
// were computed for the plan the neighbours sit in. A piece without a
// committed placement is only handed back.
void takeDownSplitPiece(aps::Operation& piece);

// Puts a piece taken down by `takeDownSplitPiece` back on the placement it
// kept and into its parent's split list. A piece that had no placement goes
// back to the list unplaced, with what it carries of its own (the reason it
// found no room, an earliest start such as the end of reported work): the
// plan it is part of is the one it stood in, share by share.
void putBackSplitPiece(aps::Operation& piece);

}  // namespace algorithm
