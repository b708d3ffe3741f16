#pragma once

#include <functional>
#include <utility>

namespace objweave {
class Object;
}

namespace aps {

class Operation;

// What placing one operation can change in the answers of one
// operation-ordering rule, as the rule itself declares it (ReKeyScopes).
// A solver that re-sorts after every placement re-asks the rule only for the
// operations this names, and keeps the order of the rest, so the declaration
// must cover everything the rule reads that a placement changes.
//
// `reach` names, relative to a placed operation P, the operations whose
// answers may change: none (the rule reads only data that planning leaves
// alone), P's routing successors (the rule reads the placements of an
// operation's routing predecessors), the operations of P's work order, and
// those of P's plan unit (matched by plan-unit id).
//
// `ranked` says, for one operation, whether the rule's answers between it and
// every other operation so answered form a strict weak order (a value
// compared by `<`, where an operation without a value is incomparable, or
// answers true both ways, breaks it). An operation for which it is false
// makes the re-sort whole, since a merge sort's result then depends on the
// input order; empty means every operation is ranked.
struct ReKeyScope {
  enum Reach : unsigned {
    kNothing = 0,
    kSuccessors = 1u << 0,
    kWorkOrder = 1u << 1,
    kPlanUnit = 1u << 2,
  };

  ReKeyScope() = default;
  ReKeyScope(unsigned reachOf, std::function<bool(const Operation&)> rankedBy = nullptr)
      : reach(reachOf), ranked(std::move(rankedBy)) {}

  unsigned reach = kNothing;
  std::function<bool(const Operation&)> ranked;
  // Whether `ranked` answers alike for every operation of one work order
  // (and for every operation without one) between two placements, as for a
  // rule that ranks by a value of the work order: a re-sort then asks it
  // once per work order instead of once per operation.
  bool rankedByWorkOrder = false;
  // Like `ranked`, for a rule whose ranking depends on its settings: asked
  // with the rule itself as well. Empty means the settings play no part.
  std::function<bool(const objweave::Object& rule, const Operation&)> rankedByRule;

  // A scope whose ranking asks the rule, `ranks(rule, operation)` with the
  // rule as the declaring class `Rule`.
  template <class Rule, class Ranks>
  static ReKeyScope ranking(unsigned reach, Ranks ranks) {
    ReKeyScope scope;
    scope.reach = reach;
    scope.rankedByRule = [ranks](const objweave::Object& rule, const Operation& operation) {
      const Rule* own = dynamic_cast<const Rule*>(&rule);
      return own != nullptr && ranks(*own, operation);
    };
    return scope;
  }
};

}  // namespace aps
