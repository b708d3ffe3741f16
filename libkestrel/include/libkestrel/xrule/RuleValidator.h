#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "libkestrel/xrule/Rule.h"

namespace libkestrel {

// Runs a set of rules of one parameter kind over a parameter and stops at the
// first that rejects it. Rules are grouped by their dynamic class when they
// are added, in the order each class first appeared, so that asking them is
// a walk over plain lists: validation lies on the road of every placement and
// runs on worker threads, so it must neither allocate nor lock. Within a
// group the rules with a non-zero level are asked before the others.
//
// The validator holds its rules by plain pointer and never deletes one;
// whoever made a rule keeps it alive as long as the validator can be asked.
// Changing the groups is not synchronised: it happens while nobody asks.
template <class RULE_T>
class RuleValidator {
 public:
  typedef typename RULE_T::Parameter Parameter;

  // The rules of one class.
  struct SameClassGoundRule {
    std::string className;
    std::vector<RULE_T*> firstRules;   // level non-zero
    std::vector<RULE_T*> secondRules;  // level zero
  };

  // The type name of a rule's dynamic class, as the platform's type
  // information gives it, without a leading '*'.
  static const char* classNameOf(const Rule& rule) {
    const char* name = typeid(rule).name();
    return *name == '*' ? name + 1 : name;
  }

  // Appends the rule to the group of its class, a new group at the end when
  // the class has none yet. A rule given twice is asked twice.
  void addRule(RULE_T* rule) {
    const char* name = classNameOf(*rule);
    SameClassGoundRule* group = nullptr;
    for (SameClassGoundRule& candidate : sameClassRules) {
      if (candidate.className == name) {
        group = &candidate;
        break;
      }
    }
    if (group == nullptr) {
      sameClassRules.emplace_back();
      group = &sameClassRules.back();
      group->className = name;
    }
    (rule->level != 0 ? group->firstRules : group->secondRules).push_back(rule);
  }

  // Every rule in the order it is asked.
  std::vector<RULE_T*> getAllRules() const {
    std::vector<RULE_T*> rules;
    for (const SameClassGoundRule& group : sameClassRules) {
      rules.insert(rules.end(), group.firstRules.begin(), group.firstRules.end());
      rules.insert(rules.end(), group.secondRules.begin(), group.secondRules.end());
    }
    return rules;
  }

  // Asks every enabled rule in order, without a reason record, counting each
  // answer on the rule. Returns the first rule that rejected the parameter,
  // null when all accepted (also when there is none). Disabled rules are not
  // asked and not counted. An exception of a rule passes through; the rules
  // asked before it keep their counts.
  RULE_T* findRejecting(const Parameter& parameter) const {
    for (const SameClassGoundRule& group : sameClassRules) {
      if (RULE_T* rejecting = ask(group.firstRules, parameter)) return rejecting;
      if (RULE_T* rejecting = ask(group.secondRules, parameter)) return rejecting;
    }
    return nullptr;
  }

  std::vector<SameClassGoundRule> sameClassRules;

 private:
  static RULE_T* ask(const std::vector<RULE_T*>& rules, const Parameter& parameter) {
    for (RULE_T* rule : rules) {
      if (!rule->enabled) continue;
      if (rule->validate(parameter, nullptr)) {
        rule->passCount.fetch_add(1);
      } else {
        rule->failCount.fetch_add(1);
        return rule;
      }
    }
    return nullptr;
  }
};

}  // namespace libkestrel
