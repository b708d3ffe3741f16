#pragma once

#include <map>
#include <set>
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
//
// Built from a set, it ties each operation to the resources of its
// original schedule (the placement a re-planning took away): its candidate
// list becomes that placement's main resource and tools, and the original
// schedule is replaced by a copy without the neighbours' switch pieces. An
// operation without an original schedule, or whose original schedule has no
// candidate combination, keeps its list. Nothing is given back: the limits
// stay in force after the object is gone, so later steps keep the re-planned
// work on the resources it stood on. One INFO line lists what was limited.
class ResourcesLimit : private boost::noncopyable {
 public:
  explicit ResourcesLimit(std::vector<aps::Operation*> operations);
  explicit ResourcesLimit(std::set<aps::Operation*> operations);
  ~ResourcesLimit();

 private:
  std::map<aps::Operation*, std::vector<boost::shared_ptr<aps::CandidateResource>>> saved_;
};

}  // namespace algorithm
