/*
 * Takes operations off the current plans of their resources, and points candidate resources at
 * those current plans. The removal gathers the solutions it touches and resets their time blocks
 * once everything is off. The candidate refresh is a separate call that moves no operation.
 */
#include "algorithm/module/PlanErasure.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"

namespace algorithm {

void eraseFromResources(const std::vector<aps::Operation*>& operations,
                        const std::set<aps::Operation*>& movedLocked) {
  std::set<boost::shared_ptr<aps::Solution>> touched;
  for (aps::Operation* operation : operations) {
    if (!operation->getSchedule()) continue;
    // A locked operation keeps its place and its schedule unless the caller names it in
    // movedLocked.
    if (operation->getStatus() == aps::Operation::StatusEnum::locked && !movedLocked.count(operation)) continue;
    for (aps::Resource* resource : operation->getSchedule()->getAssignedResources()) {
      resource->removeOperation(operation);
      touched.insert(resource->getCurentSolution());
    }
    // Dropped after the loop, which still walks the resources of this schedule.
    operation->setSchedule(boost::shared_ptr<aps::OperationSchedule>());
  }
  // The set holds a shared solution once, so three operations on one plan cost one reset.
  for (const boost::shared_ptr<aps::Solution>& plan : touched) plan->resetTimeBlocks();
}

void resetCandidateSolution(std::vector<aps::Operation*> operations) {
  for (aps::Operation* operation : operations) {
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getAllCandidateResources()) {
      if (const boost::shared_ptr<aps::Resource> resource = candidate->resource()) {
        candidate->setSolution(resource->getCurentSolution());
      }
    }
  }
}

}  // namespace algorithm
