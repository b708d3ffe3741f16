#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/ScheduleComparator.h"

namespace aps {
class Operation;
}

namespace algorithm {

// One gene of the greedy solver: a sub-operation with its decoding rank
// (smaller is placed earlier) and the comparator that ranks its candidate
// placements. A clone shares the operation and the comparator, so breeding
// changes ranks without copying operations; an individual copies the
// operations only when it is decoded.
class OperationWithCode {
 public:
  typedef aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> ResourceComparator;
  typedef boost::shared_ptr<OperationWithCode> Ptr;
  typedef std::vector<Ptr> List;

  // No operation, rank 0 and a comparator without strategies (every pair
  // compares equal).
  OperationWithCode();
  // `ranked`'s rank with `copy` as its operation and `comparator` (which
  // points at `ranked`'s comparator) as its comparator.
  OperationWithCode(const OperationWithCode& ranked, boost::shared_ptr<aps::Operation> copy,
                    boost::shared_ptr<ResourceComparator> comparator);

  Ptr clone() const;
  // A clone of each, in order.
  static List cloneAll(const List& genes);

  boost::shared_ptr<aps::Operation> operation;
  int priority = 0;
  boost::shared_ptr<ResourceComparator> resourceStrategy;
};

}  // namespace algorithm
