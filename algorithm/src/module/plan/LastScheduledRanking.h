#pragma once

#include <boost/shared_ptr.hpp>

namespace aps {
class IScheduleComparator;
class Operation;
}

namespace algorithm {

// The resource ranking of every re-planning of placed operations: only
// "lastScheduled", so that an operation goes back to the resources it stood
// on unless they have no room. Made by name from the "Resource Compare
// Strategy" register.
boost::shared_ptr<aps::IScheduleComparator> lastScheduledRanking();

// Records the operation's placement (begin, end, resources) as its last
// schedule, for the ranking above and the orderings by last start or end to
// repeat; an operation without a placement keeps what it had.
void rememberPlacement(aps::Operation& operation);

}  // namespace algorithm
