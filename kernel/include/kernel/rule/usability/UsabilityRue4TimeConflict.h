#pragma once

#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"

namespace objweave {
class Binder;
}

namespace aps {

// A usability rule kept for configurations that name a time-conflict check.
// It has no check of its own and takes no settings, so it accepts every
// candidate: a rule that cannot tell must not take a resource away from an
// operation.
class UsabilityRue4TimeConflict : public libkestrel::RuleT<UsabilityRuleParameter> {
 public:
  // The settings of the rule: none.
  struct Data4Bind {
    void setBind(objweave::Binder* binder, bool decoding);
  };

  ~UsabilityRue4TimeConflict() override;

  bool validate(const UsabilityRuleParameter& parameter, Json::Value* reason) const override;
};

}  // namespace aps
