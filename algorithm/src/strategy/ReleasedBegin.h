#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

namespace aps {
class OperationSchedule;
}

namespace algorithm {

// The begin a placement at a given time may take when no report stands
// behind it: the later of `begin` and what the operation waits for (its
// release, and the predecessors already placed), which the routing bounds
// of the placement's process piece hold once refreshed here. A report is a
// fact and is written where it happened; work merely asked to go at a time
// still waits for what it needs. A placement without a process piece has
// no bounds: `begin` as it is.
boost::posix_time::ptime releasedBegin(aps::OperationSchedule& schedule, const boost::posix_time::ptime& begin);

}  // namespace algorithm
