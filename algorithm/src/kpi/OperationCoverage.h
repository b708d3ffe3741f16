#pragma once

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {
class Operation;
}  // namespace aps

namespace kernel {
class CombinationOperation;
struct CombinationInfo;
}  // namespace kernel

namespace algorithm {

// What makes each operation of a finished plan, and whether it is made in
// full. A member of a combination run is made by the run: the run's pieces
// are its placements and the run's left quantity is what it still lacks,
// while the member keeps its own quantity untouched. A member that several
// runs name is made by the first record in the context's order, the run
// the result file reports it through. Any other operation makes itself.
//
// An operation is covered only by quantity placed on a resource: its maker
// has nothing left (a left quantity that is not a number counts as left)
// and every split piece of the maker, or the maker itself when it is a
// split piece, has a placement on a resource. Quantity moved into a piece
// that no plan placed is not made. Reads the operations only; the records
// must outlive the object.
class OperationCoverage {
 public:
  explicit OperationCoverage(const std::list<boost::shared_ptr<kernel::CombinationInfo>>& records);

  // The operations that the run `operation` makes, when it is the run of a
  // record with any; null for every other operation.
  const std::vector<aps::Operation*>* madeBy(const aps::Operation& operation) const;
  // The run that makes the operation of this id, or null.
  const kernel::CombinationOperation* runFor(const std::string& id) const;
  // The run that makes `operation`, or `operation` itself.
  const aps::Operation& makerOf(const aps::Operation& operation) const;
  bool isCovered(const aps::Operation& operation) const;

 private:
  std::unordered_map<std::string, const kernel::CombinationOperation*> runs_;
  std::unordered_map<const aps::Operation*, const std::vector<aps::Operation*>*> members_;
};

}  // namespace algorithm
