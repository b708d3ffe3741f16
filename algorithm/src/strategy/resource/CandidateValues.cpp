/*
 * Finds the record behind a combination's main candidate. The schedule overload forwards to the
 * pointer overload, which also returns null for a candidate without a record. The pointer returned
 * owns nothing.
 */
#include "strategy/resource/CandidateValues.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

const aps::CandidateResourceImpl* mainRecordOf(const aps::CandidateResources* candidates) {
  if (!candidates || !candidates->mainResource) return nullptr;
  return candidates->mainResource->getImpl().get();
}

const aps::CandidateResourceImpl* mainRecordOf(const aps::OperationSchedule& candidate) {
  return mainRecordOf(candidate.getCandidateResources().get());
}

}  // namespace algorithm
