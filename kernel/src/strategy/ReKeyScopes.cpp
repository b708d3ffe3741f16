/*
 * A registry shared by the whole process, keyed by a rule's runtime type; declaring a type again
 * replaces its scope, and find returns null for an undeclared one.
 */
#include "kernel/strategy/ReKeyScopes.h"

#include <utility>

namespace aps {

ReKeyScopes& ReKeyScopes::instance() {
  static ReKeyScopes scopes;
  return scopes;
}

void ReKeyScopes::declare(const std::type_info& rule, ReKeyScope scope) {
  scopes_[std::type_index(rule)] = std::move(scope);
}

const ReKeyScope* ReKeyScopes::find(const std::type_info& rule) const {
  const auto found = scopes_.find(std::type_index(rule));
  return found == scopes_.end() ? nullptr : &found->second;
}

}  // namespace aps
