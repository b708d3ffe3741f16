#pragma once

#include <list>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {
class CandidateResource;
class Operation;
}  // namespace aps

namespace algorithm {

// Holds re-placed operations to the resources they stand on: while it lives,
// each placed operation's candidates are those of its current placement (main
// first, then tools), so that a backward pass moves work in time but not to
// another machine; an unplaced operation keeps all its candidates. The
// current placement becomes the operation's original schedule, a copy
// without the neighbours' switch pieces, and the placement itself forgets
// them, so that taking it off restores none.
//
// The full lists are saved at construction and given back when the guard
// goes, however the scope ends, whatever placements happened meanwhile, in
// the order the operations were listed. An operation listed twice counts
// once, at its first place, so the list given back is always the full one.
// Not copyable.
class ResourcesLimitAssigned_ {
 public:
  explicit ResourcesLimitAssigned_(std::list<boost::shared_ptr<aps::Operation>> operations);
  ~ResourcesLimitAssigned_();
  ResourcesLimitAssigned_(const ResourcesLimitAssigned_&) = delete;
  ResourcesLimitAssigned_& operator=(const ResourcesLimitAssigned_&) = delete;

 private:
  void restore();

  std::vector<std::pair<aps::Operation*, std::vector<boost::shared_ptr<aps::CandidateResource>>>> saved_;
};

}  // namespace algorithm
