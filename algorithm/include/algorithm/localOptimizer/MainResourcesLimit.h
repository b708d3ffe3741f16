#pragma once

#include <map>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

namespace aps {
class CandidateResource;
class Operation;
class Resource;
}  // namespace aps

namespace algorithm {

// Pins every operation on one resource's plan to that resource as main
// resource while it lives: the candidate list keeps only the candidates of
// valid combinations with that main resource (their tools included), so
// re-planning cannot move the resource's work elsewhere. Each operation's
// schedule is saved as its checkpoint. An operation with no valid
// combination on the resource keeps its list (WARN). At its end every list
// is given back; the checkpoints stay.
class MainResourcesLimit : private boost::noncopyable {
 public:
  // `resource` must have a current plan.
  explicit MainResourcesLimit(aps::Resource* resource);
  ~MainResourcesLimit();

 private:
  std::map<aps::Operation*, std::vector<boost::shared_ptr<aps::CandidateResource>>> saved_;
};

}  // namespace algorithm
