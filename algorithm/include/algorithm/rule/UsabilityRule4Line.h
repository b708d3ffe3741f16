#pragma once

#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"

namespace algorithm {

// Keeps an operation on the line of its routing neighbours of the same flow
// (same plan unit, or a product passed between them), so that material does
// not have to travel between lines. Towards predecessors the candidate's own
// `observeLineRules` decides whether lines are compared; towards successors
// the successor's resources decide, since it is they that would have to
// follow. A placed neighbour counts by its resource, an unplaced one by the
// lines its main candidates could still reach. An operation or neighbour
// without plan unit is judged by products alone; a routing list that is
// empty is taken from the parent operation, and without parent the side is
// not checked. Work the shop floor reported stands on its resource whatever
// the neighbours' lines: the rule passes it.
class UsabilityRule4Line : public libkestrel::RuleT<aps::UsabilityRuleParameter> {
 public:
  ~UsabilityRule4Line() override;

  // True when the candidate may be used; `reason` is not written: a
  // refusal goes to the parameter's own reason list when it has one.
  bool validate(const aps::UsabilityRuleParameter& parameter, Json::Value* reason) const override;
};

}  // namespace algorithm
