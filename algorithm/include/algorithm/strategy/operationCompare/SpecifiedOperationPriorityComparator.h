#pragma once

#include <boost/optional.hpp>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kernel/obj/SpecKey.h"
#include "kernel/strategy/CompareStrategy.h"

namespace aps {
class Operation;
struct OperationCompareParameter;
}  // namespace aps

namespace algorithm {

// "woSpecifyOperationPriority": a planner marks the operations that steer a
// work order by giving them one of the listed specs; every operation then
// ranks by the priority of the marked operation it leads to along its
// first routing successors. Operations that lead to none come after those
// that do; between two of them, one whose routing predecessors carry a
// mark comes first.
//
// The routing walks are remembered per operation for the life of the
// object (never cleared), so a sort does not repeat them per comparison.
// An operation's entry is written as "none" before its walk starts, so a
// routing that loops back ends the walk instead of recursing forever; on
// acyclic routings this changes no answer. The table is locked because the
// solver threads may share one object. Always ascending: "rule" is not a
// setting of this rule.
class OperationCompareByWOSpecifyOperationPriority : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  typedef boost::optional<int> Priority;

  // The priority of the marked operation `operation` leads to, if any.
  Priority getPriority(const aps::Operation* operation) const;
  // Whether `operation` or one of its transitive routing predecessors is marked.
  bool treeHasSpec(const aps::Operation* operation) const;

  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  // "specs" only (absent: unchanged).
  void setBind(objweave::Binder* binder, bool decoding) override;

  std::vector<aps::SpecKey> specs;

 private:
  bool marked(const aps::Operation* operation) const;
  // Callers hold `mutex_`.
  Priority priorityOf(const aps::Operation* operation) const;
  Priority searchTree(const aps::Operation* operation) const;

  mutable std::unordered_map<const aps::Operation*, Priority> memo_;
  mutable std::mutex mutex_;
};

}  // namespace algorithm
