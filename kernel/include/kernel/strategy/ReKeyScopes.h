#pragma once

#include <map>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "kernel/strategy/ReKeyScope.h"
#include "objweave/ObjWrapperT.h"

namespace aps {

// The re-key scopes operation-ordering rules declare, by the rule's exact
// class (and the registry's wrapper of it, which rules created by name
// are). A rule whose class declares none is one the incremental re-sort
// cannot reason about: a list that uses it is re-sorted whole after every
// placement. Declaring is the rule author's promise, checked by the
// randomized comparison against the whole re-sort in the tests.
//
// Process-wide because the rules live in the algorithm library and in
// plug-ins while the re-sort is the kernel's; the one table lives in the
// kernel library (instance() is defined there). Libraries declare while they
// are loaded (static initialisation, one thread); solvers read afterwards.
// Not locked.
class ReKeyScopes {
 public:
  static ReKeyScopes& instance();

  // A later declaration for the same class replaces the earlier one.
  void declare(const std::type_info& rule, ReKeyScope scope);
  // For `Rule` as constructed and as the class register creates it.
  template <class Rule>
  void declare(ReKeyScope scope) {
    declare(typeid(objweave::ObjWrapperT<Rule>), scope);
    declare(typeid(Rule), std::move(scope));
  }
  // The class's declaration, null when it made none.
  const ReKeyScope* find(const std::type_info& rule) const;

 private:
  std::map<std::type_index, ReKeyScope> scopes_;
};

}  // namespace aps
