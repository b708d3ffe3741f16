/*
 * Defines the constructor and destructor here, with the header for CandidateResource included.
 */
#include "kernel/obj/UsabilityRuleParameter.h"

#include "kernel/obj/CandidateResource.h"

namespace aps {

UsabilityRuleParameter::UsabilityRuleParameter() = default;

UsabilityRuleParameter::~UsabilityRuleParameter() = default;

}  // namespace aps
