#include "strategy/resource/CandidateValues.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"

namespace algorithm {

const aps::Solution* planOf(const aps::OperationSchedule& candidate) {
  if (!candidate.getCandidateResources()) return nullptr;
  const boost::shared_ptr<aps::CandidateResource>& main = candidate.mainResource();
  return main ? main->getSolution().get() : nullptr;
}

const aps::CandidateResourceImpl* mainRecordOf(const aps::CandidateResources* candidates) {
  if (!candidates || !candidates->mainResource) return nullptr;
  return candidates->mainResource->getImpl().get();
}

const aps::CandidateResourceImpl* mainRecordOf(const aps::OperationSchedule& candidate) {
  return mainRecordOf(candidate.getCandidateResources().get());
}

const aps::Resource* mainResourceOf(const aps::OperationSchedule& candidate) {
  if (!candidate.getCandidateResources() || !candidate.mainResource()) return nullptr;
  return candidate.mainResource()->resource().get();
}

}  // namespace algorithm
