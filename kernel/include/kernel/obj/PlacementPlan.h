#pragma once

namespace aps {

class OperationSchedule;
class Resource;
class Solution;

// Where a candidate placement stands, for the rules that rate it by the
// resource or by what the resource's plan already holds: the plan of its
// main resource and that resource; null when the placement has no
// combination, no main candidate, or the candidate stands on no resource
// yet, so a rule can fall back to its neutral value.
const Solution* planOf(const OperationSchedule& candidate);
const Resource* mainResourceOf(const OperationSchedule& candidate);

}  // namespace aps
