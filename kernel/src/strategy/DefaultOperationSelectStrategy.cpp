#include "kernel/strategy/DefaultOperationSelectStrategy.h"

#include <algorithm>
#include <map>
#include <set>

#include <boost/assert.hpp>
#include <boost/optional.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/RelationManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/BestMatchWithPrevStrategy.h"
#include "kernel/strategy/CacheForOperationSelection.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/strategy/SortMemo.h"
#include "objweave/Binder.h"

namespace aps {

namespace {

constexpr int kSelectFirstBetter = 0;

bool allAssigned(const boost::shared_ptr<std::vector<Operation*>>& neighbours) {
  if (!neighbours) return true;
  return std::all_of(neighbours->begin(), neighbours->end(),
                     [](const Operation* neighbour) { return neighbour->isAllAssigned(); });
}

// An eligibility test is a chain of dependent loads: the listed operation,
// its neighbour list, the list's entries, the neighbours. Operations waiting
// behind unplaced work are scattered in memory and tested again at every
// pop, so the walk waits on each load in turn. The look-ahead asks, while one
// operation is tested, for the memory of the ones a few places further, one
// link of the chain per stage: stage s runs s * kStride places ahead and
// finds in cache what the stage behind it asked for. It only reads; what
// the walk decides is unchanged.
class NeighbourLookAhead {
 public:
  NeighbourLookAhead(const std::list<Operation*>& operations, bool forward) : end_(operations.end()), forward_(forward) {
    auto at = operations.begin();
    for (int stage = 0; stage < kStages; ++stage) {
      for (int step = 0; step < kStride && at != end_; ++step) ++at;
      ahead_[stage] = at;
    }
  }

  // Moves every stage one place on.
  void advance() {
    if (ahead_[3] != end_) __builtin_prefetch(*ahead_[3]);
    if (const std::vector<Operation*>* list = neighbours(ahead_[2])) __builtin_prefetch(list);
    if (const std::vector<Operation*>* list = neighbours(ahead_[1])) {
      if (!list->empty()) __builtin_prefetch(list->data());
    }
    if (const std::vector<Operation*>* list = neighbours(ahead_[0])) {
      for (const Operation* neighbour : *list) __builtin_prefetch(neighbour);
    }
    for (auto& at : ahead_) {
      if (at != end_) ++at;
    }
  }

 private:
  static constexpr int kStages = 4;
  static constexpr int kStride = 2;

  const std::vector<Operation*>* neighbours(std::list<Operation*>::const_iterator at) const {
    if (at == end_ || !*at) return nullptr;
    return (forward_ ? (*at)->getPrev4Routing() : (*at)->getNext4Routing()).get();
  }

  std::list<Operation*>::const_iterator end_;
  bool forward_;
  // Nearest first.
  std::list<Operation*>::const_iterator ahead_[kStages];
};

}  // namespace

DefaultOperationSelectStrategy::DefaultOperationSelectStrategy() = default;
DefaultOperationSelectStrategy::~DefaultOperationSelectStrategy() = default;

void DefaultOperationSelectStrategy::setBind(objweave::Binder* binder, bool) {
  binder->bindDynamicTypeImp("strategies", strategies, static_cast<const Json::Value*>(nullptr));
  const bool workOrder = inWorkOrder;
  binder->bind("inWorkOrder", inWorkOrder, &workOrder);
  const bool neighbour = checkNeighbor;
  binder->bind("checkNeighbor", checkNeighbor, &neighbour);
}

void DefaultOperationSelectStrategy::init(ApsContext* context) {
  BOOST_ASSERT_MSG(context && context->schedulingParameter, "operation selection needs the scheduling parameter");
  takeBestMatch(context->schedulingParameter->sortStrategyForResource.get());
}

void DefaultOperationSelectStrategy::takeBestMatch(const IScheduleComparator* resourceSort, BestMatchPick pick) {
  typedef CompareWithWeight<ResourceCompareStrategy, IScheduleComparator> Weighted;
  const Weighted* weighted = dynamic_cast<const Weighted*>(resourceSort);
  if (!weighted) return;
  for (const boost::shared_ptr<ResourceCompareStrategy>& strategy : weighted->strategies) {
    boost::shared_ptr<BestMatchWithPrevStrategy> found = boost::dynamic_pointer_cast<BestMatchWithPrevStrategy>(strategy);
    if (!found) continue;
    bestMatch = found;
    if (pick == BestMatchPick::First) return;
  }
}

void DefaultOperationSelectStrategy::setOpertionSortStrategy(boost::shared_ptr<Comparator> strategy) {
  strategies.clear();
  strategies.push_back(std::move(strategy));
}

void DefaultOperationSelectStrategy::setOpertionSortStrategys(std::vector<boost::shared_ptr<Comparator>> list) {
  strategies = std::move(list);
}

void DefaultOperationSelectStrategy::init(boost::shared_ptr<DirectionEnum::Type> sharedDirection) {
  direction = std::move(sharedDirection);
}

int DefaultOperationSelectStrategy::separate(Operation* a, Operation* b, const PlanUnitTable* planUnits,
                                            bool askBoth, SortMemo* memo) const {
  OperationCompareParameter forward;
  forward.first = a;
  forward.second = b;
  forward.planUnits = planUnits;
  forward.memo = memo;
  OperationCompareParameter backward;
  backward.first = b;
  backward.second = a;
  backward.planUnits = planUnits;
  backward.memo = memo;
  for (const boost::shared_ptr<Comparator>& comparator : strategies) {
    const bool ascending = comparator->order == CompareOrderEnum::ASC;
    if (!askBoth) {
      if (comparator->natureLess(ascending ? forward : backward)) return -1;
      if (comparator->natureLess(ascending ? backward : forward)) return 1;
      continue;
    }
    const auto [aLess, bLess] = comparator->natureLessBothWays(forward, backward);
    if (ascending) {
      if (aLess) return -1;
      if (bLess) return 1;
    } else {
      if (bLess) return -1;
      if (aLess) return 1;
    }
  }
  return 0;
}

void DefaultOperationSelectStrategy::sortList(std::list<Operation*>& operations,
                                              const PlanUnitTable& planUnits) const {
  if (strategies.empty()) return;
  // std::list::sort is a stable merge sort: operations that neither the
  // comparators nor their keys separate keep their order.
  // Nothing is placed while the list sorts, so the work-order sums hold.
  SortMemo memo;
  operations.sort([this, &planUnits, &memo](Operation* a, Operation* b) {
    const int answer = separate(a, b, &planUnits, true, &memo);
    if (answer != 0) return answer < 0;
    return a->getKeyStr() < b->getKeyStr();
  });
}

void DefaultOperationSelectStrategy::sort(OperationSortParameter& parameter) const {
  if (inWorkOrder) {
    sortInWorkOrder(parameter);
  } else if (!groupTag.empty()) {
    sortGrouped(parameter);
  } else {
    sortList(parameter.operations, parameter.planUnitTable);
  }
}

void DefaultOperationSelectStrategy::sortInWorkOrder(OperationSortParameter& parameter) const {
  // Groups in an order fixed by the work orders' identity. An operation
  // without a work order is a group of its own; a work order whose first
  // plan unit holds no operation is represented by its first listed one.
  std::map<const void*, std::list<Operation*>> groups;
  for (Operation* operation : parameter.operations) {
    const boost::shared_ptr<WorkOrder> order = operation->getWorkOrder();
    groups[order ? static_cast<const void*>(order.get()) : static_cast<const void*>(operation)].push_back(operation);
  }
  std::list<Operation*> representatives;
  std::map<const Operation*, const std::list<Operation*>*> groupOf;
  for (const auto& group : groups) {
    Operation* representative = group.second.front();
    const boost::shared_ptr<WorkOrder> order = representative->getWorkOrder();
    if (order && !order->planUnits.empty() && order->planUnits.front() &&
        !order->planUnits.front()->operations.empty() && order->planUnits.front()->operations.front()) {
      representative = order->planUnits.front()->operations.front().get();
    }
    // Two groups must not share a representative, or one would be lost.
    if (groupOf.count(representative)) representative = group.second.front();
    representatives.push_back(representative);
    groupOf[representative] = &group.second;
  }
  sortList(representatives, parameter.planUnitTable);
  std::list<Operation*> rebuilt;
  for (Operation* representative : representatives) {
    const std::list<Operation*>& group = *groupOf.at(representative);
    rebuilt.insert(rebuilt.end(), group.begin(), group.end());
  }
  parameter.operations.swap(rebuilt);
}

void DefaultOperationSelectStrategy::sortGrouped(OperationSortParameter& parameter) const {
  // Each successor is recorded for the first tagged operation that names it
  // and then moved (not copied) in front of it, so no operation is listed
  // twice and none is expanded twice.
  std::map<const Operation*, std::vector<Operation*>> recorded;
  std::set<const Operation*> taken;
  const std::set<const Operation*> listed(parameter.operations.begin(), parameter.operations.end());
  for (Operation* operation : parameter.operations) {
    if (!operation->hasTag(groupTag) || !operation->getNext4Routing()) continue;
    for (Operation* next : *operation->getNext4Routing()) {
      if (next == operation || !listed.count(next) || !taken.insert(next).second) continue;
      recorded[operation].push_back(next);
    }
  }
  sortList(parameter.operations, parameter.planUnitTable);
  if (recorded.empty()) return;
  std::list<Operation*> rebuilt;
  for (Operation* operation : parameter.operations) {
    if (taken.count(operation)) continue;
    const auto found = recorded.find(operation);
    if (found != recorded.end()) rebuilt.insert(rebuilt.end(), found->second.begin(), found->second.end());
    rebuilt.push_back(operation);
  }
  parameter.operations.swap(rebuilt);
}

bool DefaultOperationSelectStrategy::isEligible(const Operation* operation) const {
  BOOST_ASSERT_MSG(direction, "operation selection needs a planning direction");
  if (*direction == DirectionEnum::Positive) {
    if (checkNeighbor && !allAssigned(operation->getPrev4Routing())) return false;
    return kernel::RelationManager::instance().isPrevAssigned(operation);
  }
  return !checkNeighbor || allAssigned(operation->getNext4Routing());
}

Operation* DefaultOperationSelectStrategy::popOperation(std::list<Operation*>& operations) const {
  auto reference = operations.end();
  auto chosen = operations.end();
  // The comparators see the plan units here as a sort shows them: a table by
  // id, of the plan units of the listed operations (the ones compared).
  // Built once, and only when a second operation competes.
  std::list<PlanUnit*> listedUnits;
  boost::optional<OperationSortParameter> listed;
  NeighbourLookAhead lookAhead(operations, !direction || *direction == DirectionEnum::Positive);
  for (auto it = operations.begin(); it != operations.end(); ++it) {
    lookAhead.advance();
    if (!isEligible(*it)) continue;
    if (reference == operations.end()) {
      reference = chosen = it;
      if (!bestMatch) break;
      continue;
    }
    if (!listed) {
      for (const Operation* operation : operations) {
        const boost::shared_ptr<PlanUnit> unit = operation ? operation->getPlanUnit() : boost::shared_ptr<PlanUnit>();
        if (unit) listedUnits.push_back(unit.get());
      }
      listed.emplace(operations, listedUnits);
    }
    // Only operations the comparators rank equal to the first eligible one
    // compete; the list is sorted, so the first that differs ends the run.
    if (separate(*it, *reference, &listed->planUnitTable) != 0) break;
    if (bestMatch->compare(*it, *chosen) == kSelectFirstBetter) chosen = it;
  }
  if (chosen == operations.end()) return nullptr;
  Operation* const answer = *chosen;
  operations.erase(chosen);
  return answer;
}

Operation* DefaultOperationSelectStrategy::getCache() const {
  if (!cache) return nullptr;
  const boost::shared_ptr<CacheForOperationSelection::CachedNode> node = cache->popCurrent();
  return node ? node->operation : nullptr;
}

Operation* DefaultOperationSelectStrategy::popCache() const { return cache ? cache->pop() : nullptr; }

void DefaultOperationSelectStrategy::merge(const DefaultOperationSelectStrategy& other) {
  strategies.insert(strategies.begin(), other.strategies.begin(), other.strategies.end());
}

}  // namespace aps
