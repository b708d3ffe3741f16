/*
 * Refuses a candidate whose resource is not available or has no sub-task types, and writes
 * RESOURCE_NOT_AVAILABLE where reasons are kept. A parameter without a resource passes, as there
 * is nothing to judge.
 */
#include "algorithm/rule/UsabilityRule4ResourceAvailable.h"

#include "kernel/obj/FailedReason.h"
#include "rule/UsabilityRuleSupport.h"

namespace algorithm {

UsabilityRule4ResourceAvailable::~UsabilityRule4ResourceAvailable() = default;

bool UsabilityRule4ResourceAvailable::validate(const aps::UsabilityRuleParameter& parameter, Json::Value*) const {
  const aps::Resource* resource = rule::candidateResourceOf(parameter);
  if (resource == nullptr || (resource->available && !resource->subTaskTypes.empty())) return true;
  rule::appendFailedReason(parameter, aps::FailedReasonType::RESOURCE_NOT_AVAILABLE);
  return false;
}

}  // namespace algorithm
