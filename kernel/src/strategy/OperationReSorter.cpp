#include "kernel/strategy/OperationReSorter.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ReKeyScopes.h"
#include "kernel/strategy/SortMemo.h"

namespace aps {

struct OperationReSorter::State {
  // An operation in the tree, with its key (held by its entry) so that
  // ties cost no call.
  struct Ranked {
    Operation* operation;
    const std::string* key;
  };

  // The whole sort's comparison: the rules in order, then the keys. Every
  // rule here declared a scope and ranks every operation in the tree, so
  // one decisive answer per rule is enough.
  // The work-order sums it reads are those of the current pass (memo).
  struct Before {
    const DefaultOperationSelectStrategy* selection;
    const PlanUnitTable* planUnits;
    SortMemo* memo;
    bool operator()(const Ranked& a, const Ranked& b) const {
      const int answer = selection->separate(a.operation, b.operation, planUnits, false, memo);
      if (answer != 0) return answer < 0;
      return *a.key < *b.key;
    }
  };

  typedef std::set<Ranked, Before> Tree;

  State(const OperationSelectStrategy& strategy, OperationSortParameter& sortParameter)
      : selection(strategy),
        parameter(sortParameter),
        byRules(dynamic_cast<const DefaultOperationSelectStrategy*>(&strategy)),
        tree(Before{byRules, &sortParameter.planUnitTable, &memo}) {}

  struct Entry {
    std::string key;
    std::list<Operation*>::iterator position;
    Tree::iterator node;
    bool listed = true;
    bool inTree = false;
    bool ranked = true;
    std::size_t mark = 0;
  };

  const OperationSelectStrategy& selection;
  OperationSortParameter& parameter;
  // What the rules add up over work orders, and which work orders a scope
  // ranked by work order ranks, since the last placement; declared before
  // the tree, whose comparison reads the memo.
  SortMemo memo;
  std::map<std::pair<const ReKeyScope*, const WorkOrder*>, bool> rankedOrders;
  const DefaultOperationSelectStrategy* byRules;
  bool incremental = false;
  bool ordered = false;
  unsigned reach = ReKeyScope::kNothing;
  std::vector<const ReKeyScope*> scopes;
  std::vector<std::pair<const ReKeyScope*, const objweave::Object*>> scopesByRule;
  std::unordered_map<const Operation*, Entry> entries;
  std::unordered_map<const Operation*, std::vector<Operation*>> successors;
  std::unordered_map<const WorkOrder*, std::vector<Operation*>> byWorkOrder;
  std::unordered_map<std::string, std::vector<Operation*>> byPlanUnit;
  std::size_t listedCount = 0;
  std::size_t unranked = 0;
  std::size_t whole = 0;
  std::size_t pass = 0;
  Tree tree;
  std::vector<Operation*> touched;

  // Whether the rules and the selection are ones whose whole sort this can
  // reproduce, whatever the list holds.
  bool rulesDeclared() {
    if (!byRules || typeid(selection) != typeid(DefaultOperationSelectStrategy)) return false;
    if (byRules->inWorkOrder || !byRules->groupTag.empty() || byRules->strategies.empty()) return false;
    for (const boost::shared_ptr<DefaultOperationSelectStrategy::Comparator>& rule : byRules->strategies) {
      if (!rule) return false;
      const ReKeyScope* scope = ReKeyScopes::instance().find(typeid(*rule));
      if (!scope) return false;
      reach |= scope->reach;
      if (scope->ranked) scopes.push_back(scope);
      if (scope->rankedByRule) scopesByRule.emplace_back(scope, rule.get());
    }
    return true;
  }

  bool isRanked(const Operation& operation) {
    for (const ReKeyScope* scope : scopes) {
      if (!scope->rankedByWorkOrder) {
        if (!scope->ranked(operation)) return false;
        continue;
      }
      const auto found = rankedOrders.emplace(std::make_pair(scope, operation.getWorkOrder().get()), false);
      if (found.second) found.first->second = scope->ranked(operation);
      if (!found.first->second) return false;
    }
    for (const auto& byRule : scopesByRule) {
      if (!byRule.first->rankedByRule(*byRule.second, operation)) return false;
    }
    return true;
  }

  // The entries and the groups a placement reaches, from the sorted list;
  // false for a null entry or a key listed twice (an operation listed twice
  // among them).
  bool index() {
    std::unordered_set<std::string> keys;
    std::list<Operation*>& operations = parameter.operations;
    for (auto it = operations.begin(); it != operations.end(); ++it) {
      Operation* operation = *it;
      if (!operation) return false;
      std::string key = operation->getKeyStr();
      if (!keys.insert(key).second) return false;
      Entry& entry = entries[operation];
      entry.key = std::move(key);
      entry.position = it;
      entry.ranked = isRanked(*operation);
      if (!entry.ranked) ++unranked;
      if (reach & ReKeyScope::kSuccessors) {
        const boost::shared_ptr<std::vector<Operation*>>& prevs = operation->getPrev4Routing();
        if (prevs) {
          for (const Operation* prev : *prevs) successors[prev].push_back(operation);
        }
      }
      if (reach & ReKeyScope::kWorkOrder) {
        const boost::shared_ptr<WorkOrder> order = operation->getWorkOrder();
        if (order) byWorkOrder[order.get()].push_back(operation);
      }
      if (reach & ReKeyScope::kPlanUnit) {
        const boost::shared_ptr<PlanUnit> unit = operation->getPlanUnit();
        if (unit) byPlanUnit[unit->id].push_back(operation);
      }
    }
    listedCount = operations.size();
    pass = 1;
    return true;
  }

  // The tree again, from a list that a whole sort has just ordered. A list
  // the tree cannot hold in its order means a rule ranked what it cannot
  // order: from then on every re-sort is whole.
  void rebuild() {
    clearTree();
    std::list<Operation*>& operations = parameter.operations;
    for (auto it = operations.begin(); it != operations.end(); ++it) {
      Entry& entry = entries.at(*it);
      entry.node = tree.insert(tree.end(), Ranked{*it, &entry.key});
      entry.inTree = true;
      if (std::next(entry.node) != tree.end()) {
        incremental = false;
        clearTree();
        return;
      }
    }
    ordered = true;
  }

  void clearTree() {
    tree.clear();
    for (auto& held : entries) held.second.inTree = false;
  }

  void dropFromTree(Entry& entry) {
    if (!entry.inTree) return;
    tree.erase(entry.node);
    entry.inTree = false;
  }

  void forget(const Operation* operation) {
    const auto found = entries.find(operation);
    if (found == entries.end() || !found->second.listed) return;
    Entry& entry = found->second;
    dropFromTree(entry);
    entry.listed = false;
    if (!entry.ranked) --unranked;
    --listedCount;
  }

  // The list lost operations the pop did not take: what is listed is read
  // from the list again and the tree is rebuilt after the next whole sort.
  bool resync() {
    std::list<Operation*>& operations = parameter.operations;
    for (auto& held : entries) held.second.listed = false;
    unranked = 0;
    for (auto it = operations.begin(); it != operations.end(); ++it) {
      const auto found = entries.find(*it);
      if (found == entries.end() || found->second.listed) return false;
      found->second.listed = true;
      found->second.position = it;
      if (!found->second.ranked) ++unranked;
    }
    listedCount = operations.size();
    clearTree();
    ordered = false;
    return true;
  }

  void touch(const std::vector<Operation*>* group) {
    if (!group) return;
    for (Operation* operation : *group) {
      Entry& entry = entries.at(operation);
      if (!entry.listed || entry.mark == pass) continue;
      entry.mark = pass;
      touched.push_back(operation);
    }
  }

  template <class Map, class Key>
  static const std::vector<Operation*>* groupOf(const Map& groups, const Key& key) {
    const auto found = groups.find(key);
    return found == groups.end() ? nullptr : &found->second;
  }

  // The listed operations whose answers placing `changed` may have changed.
  void collect(const Operation& changed) {
    if (reach & ReKeyScope::kSuccessors) touch(groupOf(successors, &changed));
    if (reach & ReKeyScope::kWorkOrder) {
      const boost::shared_ptr<WorkOrder> order = changed.getWorkOrder();
      if (order) touch(groupOf(byWorkOrder, order.get()));
    }
    if (reach & ReKeyScope::kPlanUnit) {
      const boost::shared_ptr<PlanUnit> unit = changed.getPlanUnit();
      if (unit) touch(groupOf(byPlanUnit, unit->id));
    }
  }

  void wholeSort() {
    ++whole;
    selection.sort(parameter);
  }

  void reSort(const Operation* popped) {
    // A placement came before: every sum may have changed.
    memo.clear();
    rankedOrders.clear();
    if (!incremental || byRules->cache) {
      wholeSort();
      return;
    }
    if (popped) forget(popped);
    if (listedCount != parameter.operations.size() && !resync()) {
      incremental = false;
      wholeSort();
      return;
    }
    ++pass;
    touched.clear();
    if (popped) {
      collect(*popped);
      const boost::shared_ptr<Operation> parent = popped->getParentOperationPtr();
      if (parent) collect(*parent);
    }
    for (Operation* operation : touched) {
      Entry& entry = entries.at(operation);
      dropFromTree(entry);
      const bool ranked = isRanked(*operation);
      if (ranked && !entry.ranked) --unranked;
      if (!ranked && entry.ranked) ++unranked;
      entry.ranked = ranked;
    }
    if (unranked != 0 || !ordered) {
      if (ordered) {
        clearTree();
        ordered = false;
      }
      wholeSort();
      if (unranked == 0) rebuild();
      return;
    }
    // Operations of one work order or plan unit often share every value the
    // rules read and so end up side by side: taken in their new order, each
    // after the first usually goes right behind the one before, which the
    // tree checks with two comparisons instead of a search.
    const auto before = [this](Operation* a, Operation* b) {
      return tree.key_comp()(Ranked{a, &entries.at(a).key}, Ranked{b, &entries.at(b).key});
    };
    if (!std::is_sorted(touched.begin(), touched.end(), before)) std::sort(touched.begin(), touched.end(), before);
    std::list<Operation*>& operations = parameter.operations;
    Tree::iterator previous = tree.end();
    for (Operation* operation : touched) {
      Entry& entry = entries.at(operation);
      const Ranked ranked{operation, &entry.key};
      entry.node = previous == tree.end() ? tree.insert(ranked).first : tree.insert(std::next(previous), ranked);
      entry.inTree = true;
      previous = entry.node;
      const auto next = std::next(entry.node);
      operations.splice(next == tree.end() ? operations.end() : entries.at(next->operation).position, operations,
                        entry.position);
    }
  }
};

OperationReSorter::OperationReSorter(const OperationSelectStrategy& selection, OperationSortParameter& parameter)
    : state_(new State(selection, parameter)) {
  State& state = *state_;
  state.incremental = state.rulesDeclared() && state.index();
  if (state.incremental && state.unranked == 0) state.rebuild();
}

OperationReSorter::~OperationReSorter() = default;

void OperationReSorter::reSort(const Operation* popped) { state_->reSort(popped); }

std::size_t OperationReSorter::wholeReSorts() const { return state_->whole; }

}  // namespace aps
