#pragma once

#include <list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/DirectionEnum.h"
#include "kernel/strategy/CompareStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/OperationSelectStrategy.h"

namespace objweave {
class Binder;
}

namespace aps {

class BestMatchWithPrevStrategy;
class CacheForOperationSelection;
class IScheduleComparator;

// The kernel's operation selection. It sorts by an ordered list of operation
// comparators (the first that separates two operations decides; ties fall
// back to the operations' keys, so the order never depends on the input
// order), optionally keeping each work order's operations together, and pops
// the first operation whose routing predecessors (planning forwards) or
// successors (planning backwards) are already placed, so a routing is never
// placed out of order. Among operations the comparators cannot separate, a
// best-match-with-previous strategy may pick the one that continues best.
//
// The list is the caller's and is changed in place; one solver thread uses
// a selection strategy at a time.
class DefaultOperationSelectStrategy : public OperationSelectStrategy {
 public:
  typedef CompareStrategy<OperationCompareParameter> Comparator;

  DefaultOperationSelectStrategy();
  ~DefaultOperationSelectStrategy() override;

  // "strategies" (from the register the binder holds), "inWorkOrder",
  // "checkNeighbor".
  void setBind(objweave::Binder* binder, bool decoding);
  // Takes the first best-match strategy of the scheduling parameter's
  // resource comparator, when it has one.
  void init(ApsContext* context) override;
  void init(boost::shared_ptr<DirectionEnum::Type> sharedDirection);
  // Which best-match strategy of a list `takeBestMatch` takes: the selection
  // takes the first of its own accord, the scheduling parameter hands over
  // the last.
  enum class BestMatchPick { First, Last };
  // The chosen best-match strategy of a weighted resource comparator becomes
  // `bestMatch`; without one (or another kind of comparator) it keeps its
  // value.
  void takeBestMatch(const IScheduleComparator* resourceSort, BestMatchPick pick = BestMatchPick::First);
  // Afterwards `strategy` is the one comparator of the list; the ones it
  // held are released.
  void setOpertionSortStrategy(boost::shared_ptr<Comparator> strategy);
  // Afterwards the list holds `strategies`, in their order, and nothing else.
  void setOpertionSortStrategys(std::vector<boost::shared_ptr<Comparator>> strategies);
  void sort(OperationSortParameter& parameter) const override;
  // Cost: O(operations before the first eligible one) eligibility tests,
  // each calling `isAllAssigned` on the tested operation's routing
  // neighbours (benchmarks/PlacementStepsBenchmark.cpp). Operations that wait
  // behind parked or unplaced work are tested again at every pop: whether a
  // neighbour is placed is read live, since placements, rollbacks, splits and
  // changes of the list reach the selection by no other way. The walk asks
  // for the memory of the operations a few places ahead while it tests one
  // (a look-ahead of reads only), so a test waits mostly on the list's own
  // links.
  Operation* popOperation(std::list<Operation*>& operations) const override;
  Operation* getCache() const override;
  Operation* popCache() const override;
  // The other's comparators go in front of this one's.
  void merge(const DefaultOperationSelectStrategy& other) override;

  // -1 when `a` comes first, 1 when `b` does, 0 when no comparator
  // separates them (keys not consulted). `planUnits` is the sort's plan-unit
  // table, null outside a sort. Each comparator is asked both ways, in the
  // order the whole sort asks, since a comparator may remember what it was
  // asked; `askBoth` false stops at the first answer that decides, which
  // gives the same result for comparators that never answer true both ways
  // and remember nothing. `memo`, when given, holds the work-order sums of
  // the sort or re-sort this question is part of (SortMemo).
  int separate(Operation* a, Operation* b, const PlanUnitTable* planUnits, bool askBoth = true,
               SortMemo* memo = nullptr) const;
  // Whether the operation may be placed now.
  bool isEligible(const Operation* operation) const;

  boost::shared_ptr<DirectionEnum::Type> direction;
  std::vector<boost::shared_ptr<Comparator>> strategies;
  bool inWorkOrder = false;
  boost::shared_ptr<CacheForOperationSelection> cache;
  boost::shared_ptr<BestMatchWithPrevStrategy> bestMatch;
  bool checkNeighbor = true;
  // Operations carrying this tag are placed right after their routing
  // successors; empty (the default) groups nothing.
  std::string groupTag;

 private:
  void sortInWorkOrder(OperationSortParameter& parameter) const;
  void sortGrouped(OperationSortParameter& parameter) const;
  void sortList(std::list<Operation*>& operations, const PlanUnitTable& planUnits) const;
};

}  // namespace aps
