#pragma once

#include <boost/shared_ptr.hpp>

namespace aps {
class IScheduleComparator;
}

namespace algorithm {

// The resource ranking of every re-planning of placed operations: only
// "lastScheduled", so that an operation goes back to the resources it stood
// on unless they have no room. Made by name from the "Resource Compare
// Strategy" register.
boost::shared_ptr<aps::IScheduleComparator> lastScheduledRanking();

}  // namespace algorithm
