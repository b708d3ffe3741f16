#pragma once

#include "kernel/obj/CollocationRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Keeps tools with a different match code away from a main candidate: a
// tool's operation-on-resource record either names no match code or the
// main candidate's one; a main candidate without a match code takes only
// tools without one. A combination with a missing candidate or record is
// refused, since no code can be compared. Stateless; no reason is written.
class CollocationRule4MatchCode : public libkestrel::RuleT<aps::CollocationRuleParameter> {
 public:
  ~CollocationRule4MatchCode() override;

  bool validate(const aps::CollocationRuleParameter& parameter, Json::Value* reason) const override;
  // Binds nothing.
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace algorithm
