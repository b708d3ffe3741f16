#pragma once

#include "kernel/kernel/SchedulingParameter.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// The scheduling parameter a run of this library plans with: horizon,
// direction and the three strategies that order the backlog, rank candidate
// placements and time them. It differs from the kernel's parameter only in
// how it reads its configuration: the direction is a word in any letter
// case, a key that is absent keeps what the parameter already holds (except
// the resource ranking, which an absent key clears), and every strategy name
// is looked up in the register of its own family only, so a name from
// another family cannot slip in.
//
// Both strategies that take the direction must exist once the keys are
// read; a configuration that leaves one out is refused while it is decoded,
// naming the key, instead of failing later in the middle of a run. It is
// never created by name: the configuration loader and the rule solver make
// it themselves.
class DefaultSchedulingParameter : public aps::SchedulingParameter {
 public:
  DefaultSchedulingParameter();
  ~DefaultSchedulingParameter() override;

  // Decodes "sortStrategyForResource", "sortStrategyForOperation",
  // "assignStrategyForOperation", "beginTime", "endTime" and
  // "scheduleDirection" (absent or null: "POSITIVE"), then hands a new
  // shared direction to the selection strategy and the assign strategy.
  // An "endTime" before "beginTime" is refused as the configuration
  // loader refuses its horizon. Every error is an
  // objweave::ParseErrorException naming the key, under a lenient decoder
  // too. An encoding binder writes what the kernel's parameter writes.
  void setBind(objweave::Binder* binder, bool decoding) override;
};

}  // namespace algorithm
