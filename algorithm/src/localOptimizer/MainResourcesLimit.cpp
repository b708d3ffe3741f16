/*
 * Narrows the operations in one resource's plan to the candidate combinations that stay valid with
 * that resource as main, for as long as the object lives. The constructor stores each original
 * list in saved_ before replacing it, and the destructor puts the lists back.
 */
#include "algorithm/localOptimizer/MainResourcesLimit.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "localOptimizer/LimitSupport.h"

namespace algorithm {

MainResourcesLimit::MainResourcesLimit(aps::Resource* resource) {
  aps::AssignedResources onResource;
  onResource.mainResource = resource;
  for (aps::Schedule* schedule : resource->getCurentSolution()->getAllSchedules()) {
    aps::Operation* operation = schedule->getOperation();
    // An operation can own several pieces of the plan; saved_ doubles as the record of those
    // already handled, so a later piece does not filter an already narrowed list again.
    if (!operation || saved_.count(operation)) continue;
    saved_.emplace(operation, operation->getCandidateResource());
    // The predicate accepts every combination, so only validCandidates itself and onResource
    // decide what is kept.
    const limit_support::CandidateList kept =
        limit_support::validCandidates(*operation, &onResource, [](const limit_support::CandidateList&) { return true; });
    limit_support::saveSchedule(*operation);
    if (kept.empty()) {
      // The plan holds it there, yet the rules allow it nowhere there now:
      // leave its choice open rather than make it unplaceable.
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "operation:" << operation->getId()
                                                                 << " has no valid combination on resource:"
                                                                 << resource->resourceId << ", candidates kept!");
      continue;
    }
    operation->setCandidateResource(kept);
  }
}

MainResourcesLimit::~MainResourcesLimit() {
  for (const auto& entry : saved_) entry.first->setCandidateResource(entry.second);
}

}  // namespace algorithm
