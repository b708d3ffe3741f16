#pragma once

#include <memory>
#include <vector>

#include "kernel/utility/Singleton.h"

namespace libkestrel {
class Rule;
template <class P>
class RuleT;
template <class RULE_T>
class RuleValidator;
}  // namespace libkestrel

namespace aps {

class CollocationRuleParameter;
class UsabilityRuleParameter;

// Decides, for every placement, whether an operation may use a candidate
// resource (usability rules) and whether a main candidate may run with the
// tools chosen for it (collocation rules). A candidate or combination that a
// rule refuses never reaches the placement. The rules come from modules on
// the pipeline thread while no placement runs; `validate` then runs on many
// worker threads at once without a lock, touching only the rules' atomic
// counters, so the grouping must not change while placements run.
//
// The rules are held by plain pointer and never deleted here, neither when
// erased nor at exit: whoever made them keeps them alive for the process.
class ValidatorMgr : public Singleton<ValidatorMgr> {
 public:
  typedef libkestrel::RuleValidator<libkestrel::RuleT<UsabilityRuleParameter>> UsabilityValidator;
  typedef libkestrel::RuleValidator<libkestrel::RuleT<CollocationRuleParameter>> CollocationValidator;

  ValidatorMgr();
  virtual ~ValidatorMgr();

  ValidatorMgr(const ValidatorMgr&) = delete;
  ValidatorMgr& operator=(const ValidatorMgr&) = delete;

  // Files each usability and each collocation rule of the list with the
  // rules of its class; null entries and rules of other kinds are ignored.
  void addRule(const std::vector<libkestrel::Rule*>& rules);
  // Takes out the usability rules whose dynamic class has exactly this type
  // name (a leading '*' ignored); rules of derived classes stay. The other
  // rules keep their order and their counts.
  void eraseUsabilityRule(const char* typeName);

  // False as soon as one enabled rule refuses; true otherwise.
  bool validate(const UsabilityRuleParameter& parameter) const;
  bool validate(const CollocationRuleParameter& parameter) const;

  const UsabilityValidator& getUsabilityValidator() const { return *usabilityValidator; }
  const CollocationValidator& getCollocationValidator() const { return *collocationValidator; }

 private:
  std::unique_ptr<UsabilityValidator> usabilityValidator;
  std::unique_ptr<CollocationValidator> collocationValidator;
};

}  // namespace aps
