#pragma once

#include "kernel/strategy/PostProcessForSchedule.h"

namespace algorithm {

// Keeps a placed piece inside one shift: when its process time runs across
// a change of shift, or from usable into unusable (frozen) calendar time, the
// process is cut back to its first stretch, the piece's quantity shrinks in
// proportion to the working seconds kept, and the cleanup is placed again
// right after the shortened process with its former duration. The rest of
// the quantity stays for the split assign helper's next piece. A slot or
// stretch without a shift name never cuts on the shift, only on validity.
// A cut that would end the piece before its routing bounds allow, or leave
// a kept share or a rest below the least quantity a result writes, is not
// made: the piece keeps its stretch across the change (mayCutProcess).
//
// A piece without process or cleanup, or with an empty process block, is
// accepted unchanged. No keys and no state; the placement is not on the
// plans yet, so nothing here needs undoing beyond what the chain undoes.
// Cost: one walk over the process piece's slots.
class StrategyForShiftSplit : public aps::PostProcessForSchedule {
 public:
  // 0 accepts the (possibly shortened) piece; 1 when the cleanup finds no
  // time after the shortened process.
  kernel::ProcessStatus process(const Parameter& parameter) override;
};

}  // namespace algorithm
