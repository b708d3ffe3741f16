/*
 * Narrows the candidate resources of operations to those of their schedules for the lifetime of
 * the object, then gives the full lists back.
 */
#include "algorithm/module/ResourcesLimitAssigned.h"

#include <unordered_set>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "localOptimizer/LimitSupport.h"

namespace algorithm {

ResourcesLimitAssigned_::ResourcesLimitAssigned_(std::list<boost::shared_ptr<aps::Operation>> operations) {
  try {
    std::unordered_set<const aps::Operation*> listed;
    for (const boost::shared_ptr<aps::Operation>& operation : operations) {
      // A repeat must be skipped, since a second visit would save the narrowed list as if it were
      // the full one.
      if (!operation || !listed.insert(operation.get()).second) continue;
      // Saved before the operation is changed, so restore covers it if a later call throws.
      saved_.emplace_back(operation.get(), operation->getAllCandidateResources());
      const std::vector<boost::shared_ptr<aps::CandidateResource>>& full = saved_.back().second;
      const boost::shared_ptr<aps::OperationSchedule> schedule = operation->getSchedule();
      if (!schedule) {
        operation->setCandidateResource(full);
        continue;
      }
      limit_support::saveSchedule(*operation);
      const boost::shared_ptr<aps::CandidateResources>& used = schedule->getCandidateResources();
      operation->setCandidateResource(used ? used->getAllResources() : full);
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so the lists are given back here.
    restore();
    throw;
  }
}

ResourcesLimitAssigned_::~ResourcesLimitAssigned_() { restore(); }

void ResourcesLimitAssigned_::restore() {
  for (const auto& entry : saved_) entry.first->setCandidateResource(entry.second);
  // Emptied so that a second call changes nothing.
  saved_.clear();
}

}  // namespace algorithm
