#pragma once

#include <cstddef>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {
class Operation;
}

namespace algorithm {
namespace plan_sequence {

typedef std::vector<boost::shared_ptr<aps::Operation>> PlanOperations;

// The distinct operations of the plan of `operation`'s main candidate, in
// plan order (an operation with several pieces at its first), and in
// `position` the index of the first with `operation`'s id (the size when
// none has it). The placement, its main candidate and that candidate's plan
// must exist; every listed operation must be owned by a shared pointer.
boost::shared_ptr<PlanOperations> onMainResource(const aps::Operation* operation, std::size_t& position);

}  // namespace plan_sequence
}  // namespace algorithm
