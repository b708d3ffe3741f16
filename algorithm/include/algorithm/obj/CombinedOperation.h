#pragma once

#include <boost/shared_ptr.hpp>

namespace aps {
class CandidateResources;
class Operation;
}  // namespace aps

namespace algorithm {

// What rules need to know of an operation that stands for several operations
// placed as one (the operation groups the grouping pre-processors build):
// that it is such an operation, and which candidates it chose for the piece
// of each operation it holds. The group classes implement it beside their
// operation base, so a rule can ask without depending on how groups are
// formed.
class CombinedOperation {
 public:
  virtual ~CombinedOperation();

  // The candidates of the member whose parent operation is `parent`; null
  // when the group holds no piece of it.
  virtual boost::shared_ptr<aps::CandidateResources> getCandidateResources(const aps::Operation* parent) const = 0;
};

}  // namespace algorithm
