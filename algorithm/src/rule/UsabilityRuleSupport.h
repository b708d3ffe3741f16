#pragma once

#include <json/value.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/UsabilityRuleParameter.h"

namespace algorithm {
namespace rule {

// The resource of the candidate under test; null when the parameter holds
// none, which leaves nothing to judge.
inline const aps::Resource* candidateResourceOf(const aps::UsabilityRuleParameter& parameter) {
  return parameter.candidateResource ? parameter.candidateResource->resource().get() : nullptr;
}

// A refusal is written only where the caller keeps reasons: validators that
// only ask for an answer pass no list.
inline void appendFailedReason(const aps::UsabilityRuleParameter& parameter, const char* type) {
  if (parameter.failedReasons == nullptr) return;
  parameter.failedReasons->append(aps::Operation::getFailedReasons(type, parameter.candidateResource, {}));
}

}  // namespace rule
}  // namespace algorithm
