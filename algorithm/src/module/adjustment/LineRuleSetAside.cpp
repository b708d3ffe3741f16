/*
 * Collects the rules of exactly one class from the validator manager, erases that class there, and
 * adds the collected rules again on destruction.
 */
#include "module/adjustment/LineRuleSetAside.h"

#include <typeinfo>

#include "algorithm/rule/UsabilityRule4Line.h"
#include "kernel/manager/ValidatorMgr.h"
#include "libkestrel/xrule/RuleValidator.h"

namespace algorithm {

LineRuleSetAside::LineRuleSetAside() {
  aps::ValidatorMgr& validators = aps::ValidatorMgr::instance();
  for (auto* rule : validators.getUsabilityValidator().getAllRules()) {
    // Exactly the class the erasure takes out; derived classes stay.
    if (typeid(*rule) == typeid(UsabilityRule4Line)) rules_.push_back(rule);
  }
  // Must follow the loop, which can only collect rules still registered.
  validators.eraseUsabilityRule(typeid(UsabilityRule4Line).name());
}

LineRuleSetAside::~LineRuleSetAside() {
  if (!rules_.empty()) aps::ValidatorMgr::instance().addRule(rules_);
}

}  // namespace algorithm
