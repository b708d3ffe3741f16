#pragma once

#include "kernel/strategy/CompareStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"

namespace aps {
class Operation;
}

namespace algorithm {

class DumoRouteSearch;

// "dumoFirst": on a glass line, an operation whose routing runs through a
// "#GH" step to a later coating ("膜系") step goes before one whose routing
// does not, when the two compete for a common resource: the coater waits
// for what the GH step feeds it, so feeding it first keeps it busy. Two
// operations that both lead to coating, or neither, are equal here and left
// to the next rule of the chain.
//
// Stateless and const: every question walks the routing afresh (each
// operation at most once per question, a looping routing counting as "not
// found"), so the sort may call it from several threads. A caller that asks
// about many operations of one unchanged routing passes its own
// DumoRouteSearch to share the walks.
class OperationCompareForDumoFirst : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  const aps::Operation* getGH(const aps::Operation* operation) const;
  bool nextHasDumo(const aps::Operation* operation) const;
  // Some candidate of `right` is on a resource (the same object) that a
  // candidate of `left` is on; candidates bound to no resource share none.
  bool hasSameResource(const aps::Operation* left, const aps::Operation* right) const;
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;

  // Whether the operation's GH step is followed by coating, over `routes`.
  static bool leadsToCoating(DumoRouteSearch& routes, const aps::Operation* operation);
};

}  // namespace algorithm
