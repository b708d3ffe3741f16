#pragma once

#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"

namespace algorithm {

// Stands in the set of built-in usability rules for limits on routings; no
// limit is checked, so it accepts every candidate and adding it never takes
// a combination away.
class UsabilityRule4RoutingLimit : public libkestrel::RuleT<aps::UsabilityRuleParameter> {
 public:
  ~UsabilityRule4RoutingLimit() override;

  // True when the candidate may be used; `reason` is not written: a
  // refusal goes to the parameter's own reason list when it has one.
  bool validate(const aps::UsabilityRuleParameter& parameter, Json::Value* reason) const override;
};

}  // namespace algorithm
