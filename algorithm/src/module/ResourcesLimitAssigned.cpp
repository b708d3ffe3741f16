/*
 * Narrows operations to the candidate resources their current schedules use, for as long as the
 * object lives. The constructor saves each full list before replacing it, and the destructor gives
 * the lists back. Operations are kept by plain pointer, so they must outlive the object.
 */
#include "algorithm/module/ResourcesLimitAssigned.h"

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "localOptimizer/LimitSupport.h"

namespace algorithm {

ResourcesLimitAssigned_::ResourcesLimitAssigned_(std::list<boost::shared_ptr<aps::Operation>> operations) {
  try {
    for (const boost::shared_ptr<aps::Operation>& operation : operations) {
      // A repeated operation is skipped, or its narrowed list would be handled as if it were the
      // full one.
      if (!operation || !saved_.emplace(operation.get(), operation->getAllCandidateResources()).second) continue;
      const boost::shared_ptr<aps::OperationSchedule> schedule = operation->getSchedule();
      if (!schedule) {
        operation->setCandidateResource(saved_[operation.get()]);
        continue;
      }
      limit_support::saveSchedule(*operation);
      const boost::shared_ptr<aps::CandidateResources>& used = schedule->getCandidateResources();
      operation->setCandidateResource(used ? used->getAllResources() : saved_[operation.get()]);
    }
  } catch (...) {
    // A constructor that throws gets no destructor call, so the lists already replaced are given
    // back here.
    restore();
    throw;
  }
}

ResourcesLimitAssigned_::~ResourcesLimitAssigned_() { restore(); }

void ResourcesLimitAssigned_::restore() {
  for (const auto& entry : saved_) entry.first->setCandidateResource(entry.second);
  saved_.clear();
}

}  // namespace algorithm
