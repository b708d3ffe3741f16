/*
 * Puts one operation ahead of another only when leadsToCoating holds for it, fails for the other,
 * and both could run on a common resource. The route questions go to DumoRouteSearch, and one such
 * object serves both sides of a comparison.
 */
#include "algorithm/strategy/OperationCompareForDumoFirst.h"

#include <unordered_set>

#include "algorithm/strategy/DumoRouteSearch.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"

namespace algorithm {

const aps::Operation* OperationCompareForDumoFirst::getGH(const aps::Operation* operation) const {
  DumoRouteSearch routes;
  return routes.gh(operation);
}

bool OperationCompareForDumoFirst::nextHasDumo(const aps::Operation* operation) const {
  DumoRouteSearch routes;
  return routes.nextHasDumo(operation);
}

// The test is made on the operation that gh returns, not on the one passed in; without such an
// operation the answer is false.
bool OperationCompareForDumoFirst::leadsToCoating(DumoRouteSearch& routes, const aps::Operation* operation) {
  const aps::Operation* gh = routes.gh(operation);
  return gh && routes.nextHasDumo(gh);
}

// Resources are matched by address; empty candidates are skipped, so an operation without
// resources shares nothing.
bool OperationCompareForDumoFirst::hasSameResource(const aps::Operation* left, const aps::Operation* right) const {
  std::unordered_set<const aps::Resource*> onLeft;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : left->getAllCandidateResources()) {
    if (candidate && candidate->resource()) onLeft.insert(candidate->resource().get());
  }
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : right->getAllCandidateResources()) {
    if (candidate && candidate->resource() && onLeft.count(candidate->resource().get())) return true;
  }
  return false;
}

// Two operations that agree on leadsToCoating, or share no resource, are unordered: the answer is
// false both ways.
bool OperationCompareForDumoFirst::natureLess(const aps::OperationCompareParameter& parameter) const {
  DumoRouteSearch routes;
  if (!leadsToCoating(routes, parameter.first)) return false;
  if (leadsToCoating(routes, parameter.second)) return false;
  return hasSameResource(parameter.first, parameter.second);
}

}  // namespace algorithm
