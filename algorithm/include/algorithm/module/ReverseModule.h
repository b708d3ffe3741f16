#pragma once

#include "algorithm/module/ApsSolver4Rule.h"

namespace algorithm {

// "reverseModule": the rule solver run with every resource of unlimited
// capacity (with a backward parameter, a backward pass at infinite
// capacity), then a summary on every whole operation, of the context and of
// its combination records, of where its split parts' processing went: the
// earliest begin and the earliest end among the parts. Later placements of
// those parts start from it.
//
// Resources are made finite again however the run ends, an exception of the
// inner solver included, so a failed pass never leaves a plant that no
// longer knows its capacity. A part that has no schedule, or no process
// piece, has nothing to tell and is left out of the summary.
class ReverseModule : public ApsSolver4Rule {
 public:
  ReverseModule();
  ~ReverseModule() override;

  void processSpec(aps::ApsContext* context) override;
};

}  // namespace algorithm
