/*
 * Ranks operations by a priority taken from an operation that carries one of the configured specs:
 * the operation itself or one linked to it in the routing. priorityOf walks forward along first
 * successors, searchTree walks back through predecessors, and both record results in the shared
 * memo_. The entry points getPriority, treeHasSpec and natureLess take mutex_ and then call these
 * helpers, which expect it to be held.
 */
#include "algorithm/strategy/operationCompare/SpecifiedOperationPriorityComparator.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "objweave/Binder.h"

namespace algorithm {

bool OperationCompareByWOSpecifyOperationPriority::marked(const aps::Operation* operation) const {
  for (const aps::SpecKey& spec : specs) {
    if (operation->getSpec(spec)) return true;
  }
  return false;
}

OperationCompareByWOSpecifyOperationPriority::Priority OperationCompareByWOSpecifyOperationPriority::priorityOf(
    const aps::Operation* operation) const {
  if (marked(operation)) return operation->getPriority();
  const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = operation->getNext4Routing();
  if (!nexts || nexts->empty() || !nexts->front()) return boost::none;
  // Marked operations and chain ends are answered above without the memo. For A, B, C in a row
  // with only C marked, at priority 3, A and B are both stored with 3.
  const auto found = memo_.find(operation);
  if (found != memo_.end()) return found->second;
  // The empty entry goes in before the recursion: if the routing loops back here, the lookup finds
  // it and returns none instead of recursing without end.
  memo_[operation] = boost::none;
  const Priority priority = priorityOf(nexts->front());
  memo_[operation] = priority;
  return priority;
}

OperationCompareByWOSpecifyOperationPriority::Priority OperationCompareByWOSpecifyOperationPriority::searchTree(
    const aps::Operation* operation) const {
  if (marked(operation)) return operation->getPriority();
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation->getPrev4Routing();
  if (!prevs) return boost::none;
  for (const aps::Operation* prev : *prevs) {
    if (!prev) continue;
    const auto found = memo_.find(prev);
    if (found != memo_.end()) {
      // A remembered none rules out this predecessor alone; the next one is still tried.
      if (found->second) return found->second;
      continue;
    }
    memo_[prev] = boost::none;
    const Priority priority = searchTree(prev);
    memo_[prev] = priority;
    if (priority) return priority;
  }
  return boost::none;
}

OperationCompareByWOSpecifyOperationPriority::Priority OperationCompareByWOSpecifyOperationPriority::getPriority(
    const aps::Operation* operation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return priorityOf(operation);
}

bool OperationCompareByWOSpecifyOperationPriority::treeHasSpec(const aps::Operation* operation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<bool>(searchTree(operation));
}

bool OperationCompareByWOSpecifyOperationPriority::natureLess(const aps::OperationCompareParameter& parameter) const {
  // std::mutex is not recursive, so the helpers are called directly; going through getPriority
  // here would lock it twice on one thread.
  std::lock_guard<std::mutex> lock(mutex_);
  const Priority first = priorityOf(parameter.first);
  const Priority second = priorityOf(parameter.second);
  if (first && second) return *first < *second;
  // Just one side has a priority, and that side comes first: 5 against none gives true, none
  // against 5 gives false.
  if (first || second) return static_cast<bool>(first);
  return static_cast<bool>(searchTree(parameter.first));
}

void OperationCompareByWOSpecifyOperationPriority::setBind(objweave::Binder* binder, bool) {
  binder->bind("specs", specs, &specs);
}

}  // namespace algorithm
