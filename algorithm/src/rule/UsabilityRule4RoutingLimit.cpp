/*
 * Accepts every candidate: validate reads nothing from its parameter and writes no reason.
 */
#include "algorithm/rule/UsabilityRule4RoutingLimit.h"

namespace algorithm {

UsabilityRule4RoutingLimit::~UsabilityRule4RoutingLimit() = default;

bool UsabilityRule4RoutingLimit::validate(const aps::UsabilityRuleParameter&, Json::Value*) const { return true; }

}  // namespace algorithm
