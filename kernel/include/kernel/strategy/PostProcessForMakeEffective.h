#pragma once

#include "kernel/strategy/PostProcessForSchedule.h"

namespace aps {

// The step that commits a placement: the schedule goes into its resources'
// plans and the operation's counters, and, unless "justSetAssign" holds,
// the operation's split becomes effective. A placement that a step before
// it has committed already stays as it is. It changes nothing it would have
// to undo, so it records nothing.
class PostProcessForMakeEffective : public PostProcessForSchedule {
 public:
  void setBind(objweave::Binder* binder, bool decoding) override;
  kernel::ProcessStatus process(const Parameter& parameter) override;

  bool justSetAssign = false;
};

}  // namespace aps
