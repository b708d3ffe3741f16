#pragma once

#include "kernel/strategy/PostProcessForSchedule.h"

namespace algorithm {

// Refuses a placement whose process piece leaves the operation's time window
// (earliest start to latest end, both inclusive). Only the process piece is
// judged: setup and cleanup may reach outside the window, as they prepare
// and clear the resource rather than work on the order. Special instants
// take their places on the time line, so an unbounded latest end never
// refuses. It never asks for a retry: a later pass would find the same
// window. No settings.
class TimeBoundaryValidator : public aps::PostProcessForSchedule {
 public:
  kernel::ProcessStatus process(const Parameter& parameter) override;
};

}  // namespace algorithm
