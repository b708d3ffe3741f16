#pragma once

#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"

namespace algorithm {

// Refuses resources that are switched off (`available` false) or that take
// no kind of work piece at all, which no placement could use.
class UsabilityRule4ResourceAvailable : public libkestrel::RuleT<aps::UsabilityRuleParameter> {
 public:
  ~UsabilityRule4ResourceAvailable() override;

  // True when the candidate may be used; `reason` is not written: a
  // refusal goes to the parameter's own reason list when it has one.
  bool validate(const aps::UsabilityRuleParameter& parameter, Json::Value* reason) const override;
};

}  // namespace algorithm
