/*
 * Follows a candidate placement to its main candidate resource and returns the plan or the
 * resource behind it, or null when a link on the way is absent.
 */
#include "kernel/obj/PlacementPlan.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"

namespace aps {

const Solution* planOf(const OperationSchedule& candidate) {
  if (!candidate.getCandidateResources()) return nullptr;
  const boost::shared_ptr<CandidateResource>& main = candidate.mainResource();
  return main ? main->getSolution().get() : nullptr;
}

const Resource* mainResourceOf(const OperationSchedule& candidate) {
  // The main resource is asked for only once the candidate set exists.
  if (!candidate.getCandidateResources() || !candidate.mainResource()) return nullptr;
  return candidate.mainResource()->resource().get();
}

}  // namespace aps
