/*
 * Decides whether a candidate may be used and whether resources may work together, by asking one
 * of two validators for a rule that rejects the parameter. addRule() sorts rules into the
 * validators by type, and each validate() form runs the one that fits its parameter.
 * eraseUsabilityRule() replaces the usability validator as a whole.
 */
#include "kernel/manager/ValidatorMgr.h"

#include <cstring>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/CollocationRuleParameter.h"
#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"
#include "libkestrel/xrule/RuleValidator.h"

namespace aps {

namespace {

template <class RULE_T>
void fileRules(const std::vector<libkestrel::Rule*>& rules, libkestrel::RuleValidator<RULE_T>& validator) {
  for (libkestrel::Rule* rule : rules) {
    // A rule of another type is passed over here; one that fits neither validator is ignored.
    if (RULE_T* typed = dynamic_cast<RULE_T*>(rule)) validator.addRule(typed);
  }
}

template <class RULE_T>
bool runValidator(const libkestrel::RuleValidator<RULE_T>& validator,
                  const typename RULE_T::Parameter& parameter) {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  LOG4CPLUS_TRACE_FMT(root, "validate \n%s\n", parameter.dumpStr().c_str());
  const RULE_T* rejecting = validator.findRejecting(parameter);
  // No rejecting rule means the parameter passes; the rejecting rule's class name goes only to the
  // trace log.
  if (rejecting == nullptr) return true;
  LOG4CPLUS_TRACE_FMT(root, "failed by reason %s", libkestrel::RuleValidator<RULE_T>::classNameOf(*rejecting));
  return false;
}

}  // namespace

ValidatorMgr::ValidatorMgr()
    : usabilityValidator(new UsabilityValidator), collocationValidator(new CollocationValidator) {}

ValidatorMgr::~ValidatorMgr() = default;

void ValidatorMgr::addRule(const std::vector<libkestrel::Rule*>& rules) {
  fileRules(rules, *usabilityValidator);
  fileRules(rules, *collocationValidator);
}

void ValidatorMgr::eraseUsabilityRule(const char* typeName) {
  if (typeName == nullptr) return;
  // "*Foo" and "Foo" name the same class here.
  if (*typeName == '*') ++typeName;
  std::unique_ptr<UsabilityValidator> rebuilt(new UsabilityValidator);
  for (libkestrel::RuleT<UsabilityRuleParameter>* rule : usabilityValidator->getAllRules()) {
    if (std::strcmp(UsabilityValidator::classNameOf(*rule), typeName) != 0) rebuilt->addRule(rule);
  }
  // Swapped in once complete, so a throw while copying the rules leaves the old validator in use.
  usabilityValidator = std::move(rebuilt);
}

bool ValidatorMgr::validate(const UsabilityRuleParameter& parameter) const {
  return runValidator(*usabilityValidator, parameter);
}

bool ValidatorMgr::validate(const CollocationRuleParameter& parameter) const {
  return runValidator(*collocationValidator, parameter);
}

}  // namespace aps
