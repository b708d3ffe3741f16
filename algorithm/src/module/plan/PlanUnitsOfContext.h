#pragma once

#include <list>

namespace aps {
class ApsContext;
class PlanUnit;
}  // namespace aps

namespace algorithm {

// The plan units of all work orders, work orders and their units in order,
// as the solvers hand them to an operation sort; a later unit with an id
// already listed takes that entry's place.
std::list<aps::PlanUnit*> planUnitsOf(const aps::ApsContext& context);

}  // namespace algorithm
