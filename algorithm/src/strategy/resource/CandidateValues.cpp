#include "strategy/resource/CandidateValues.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Solution.h"

namespace algorithm {

const aps::Solution* planOf(const aps::OperationSchedule& candidate) {
  if (!candidate.getCandidateResources()) return nullptr;
  const boost::shared_ptr<aps::CandidateResource>& main = candidate.mainResource();
  return main ? main->getSolution().get() : nullptr;
}

}  // namespace algorithm
