#pragma once

#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"

namespace algorithm {

// Lets a resource refuse work its spec requests do not allow:
// every request of the resource must be met by a spec of the operation's
// work order. The work order is where specs that hold for the whole product
// live, so an operation without one is broken input and raises an error
// naming the operation's code rather than being planned on a guess.
class UsabilityRule4SpecReq : public libkestrel::RuleT<aps::UsabilityRuleParameter> {
 public:
  ~UsabilityRule4SpecReq() override;

  // True when the candidate may be used; `reason` is not written: a
  // refusal goes to the parameter's own reason list when it has one.
  bool validate(const aps::UsabilityRuleParameter& parameter, Json::Value* reason) const override;
};

}  // namespace algorithm
