#pragma once

#include <list>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/DefaultOperationSelectStrategy.h"

namespace aps {
class IScheduleComparator;
class Operation;
}  // namespace aps

namespace algorithm {

class ConsolidatedScheduling;

// The Quexal customer's operation selection. After the kernel's sort it
// gathers the operations of each consolidated-scheduling rule into one run
// that starts where the rule's first operation stands, so like specs are
// planned one after the other. It pops not the first operation but the one
// whose trial placement (an unplaced schedule on each main candidate,
// marked as a placeholder so the comparators can tell a probe from a real
// placement) the schedule comparator ranks best; ties go to the operation
// met first. An operation waits only while a routing predecessor is both
// unplaced and "complete" (the customer line's own test; every other
// predecessor state lets it through).
//
// Cost of a pop (benchmarks/QuexalSolverBenchmark.cpp): when the comparator
// is made only of earliest-begin comparators, which never prefer a trial,
// the first waiting operation with a placeable main candidate wins and the
// walk stops there: O(operations before it). Any other comparator may prefer
// a later trial, so the pop walks the whole list: one trial and one
// comparison per main candidate of every waiting operation, O(list).
//
// The list is the caller's and is changed in place; one solver thread uses
// it at a time. `sort` and `popOperation` keep nothing between calls.
class OperationSelectionStrategyForQuexal : public aps::DefaultOperationSelectStrategy {
 public:
  // `comparator` ranks the trial placements and must not be null.
  explicit OperationSelectionStrategyForQuexal(boost::shared_ptr<aps::IScheduleComparator> comparator);
  ~OperationSelectionStrategyForQuexal() override;

  void appendConsolidatedScheduling(const boost::shared_ptr<ConsolidatedScheduling>& rule);

  void sort(aps::OperationSortParameter& parameter) const override;
  aps::Operation* popOperation(std::list<aps::Operation*>& operations) const override;

  // Whether a routing predecessor holds the operation back.
  static bool isBlockedByPredecessor(const aps::Operation* operation);

  const boost::shared_ptr<aps::IScheduleComparator>& getComparator() const { return comparator_; }
  const std::vector<boost::shared_ptr<ConsolidatedScheduling>>& getConsolidatedSchedulings() const {
    return consolidated_;
  }

 private:
  boost::shared_ptr<aps::IScheduleComparator> comparator_;
  std::vector<boost::shared_ptr<ConsolidatedScheduling>> consolidated_;
};

}  // namespace algorithm
