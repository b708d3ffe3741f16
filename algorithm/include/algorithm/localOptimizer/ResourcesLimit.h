#pragma once

#include <map>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

namespace aps {
class CandidateResource;
class Operation;
}  // namespace aps

namespace algorithm {

// Keeps re-planned operations on the resources their last-scheduled
// information records: while it lives, each operation's candidate list holds
// only the candidates of valid combinations that use every recorded resource
// (an empty record keeps every valid combination). Combinations are those the
// placement engine itself would enumerate, rules included. An operation
// whose recorded resources never occur together gets an empty list and a
// WARN, and stays unplaced. Each narrowed operation's schedule is saved as
// its checkpoint. At its end every list it narrowed is given back, so
// operations that stayed unplaced can still be placed by later steps.
class ResourcesLimit : private boost::noncopyable {
 public:
  explicit ResourcesLimit(std::vector<aps::Operation*> operations);
  ~ResourcesLimit();

 private:
  std::map<aps::Operation*, std::vector<boost::shared_ptr<aps::CandidateResource>>> saved_;
};

}  // namespace algorithm
