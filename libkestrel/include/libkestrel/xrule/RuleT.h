#pragma once

#include "libkestrel/xrule/Rule.h"

namespace Json {
class Value;
}

namespace libkestrel {

// A rule over one kind of parameter record. The parameter type is fixed at
// compile time so that a validator can only hand a rule what it checks.
template <class P>
class RuleT : public Rule {
 public:
  using Parameter = P;

  // True when the rule holds. When it does not and `reason` is not null,
  // the rule may describe the failure there.
  virtual bool validate(const P& parameter, Json::Value* reason) const = 0;
};

}  // namespace libkestrel
