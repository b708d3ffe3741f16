/*
 * Keeps the defaulted constructor and destructor out of line, beside the include of
 * CandidateResource.
 */
#include "kernel/obj/CollocationRuleParameter.h"

#include "kernel/obj/CandidateResource.h"

namespace aps {

CollocationRuleParameter::CollocationRuleParameter() = default;

CollocationRuleParameter::~CollocationRuleParameter() = default;

}  // namespace aps
