#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

namespace aps {
class Operation;
class WorkOrder;
}  // namespace aps

namespace algorithm {

// The time a work order's plan covers, as the cycle and residence scores
// measure it: from the earliest begin to the latest end over its plan units.
// Only the first plan unit is followed into the split pieces of its first
// and last operation (those are what the solver placed); the other units
// are read at their first and last operation as they stand.
//
// Empty when the order cannot be measured: no plan unit, a unit without
// operations, a first operation without pieces, or an operation read that
// has no placement. The scores then count nothing instead of failing on a
// scoring thread.
boost::optional<boost::posix_time::ptime> workOrderSpanBegin(const aps::WorkOrder& order);
boost::optional<boost::posix_time::ptime> workOrderSpanEnd(const aps::WorkOrder& order);

// The work order of an operation, or null when it has no plan unit or the
// unit no order (an operation loaded without one).
boost::shared_ptr<aps::WorkOrder> workOrderOfScored(const aps::Operation& operation);

}  // namespace algorithm
