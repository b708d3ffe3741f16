#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/optional.hpp>

#include "kernel/obj/SwitchDur.h"

namespace aps {
class OperationSchedule;
}  // namespace aps

namespace algorithm {

// The changeovers around a candidate, asked of its main resource's tables,
// or of `fallback` when the resource changes over statically or has none.
// None when there is nothing to ask: no main resource or plan, or a probe at
// the end of an empty timeline. Not reentrant per thread: the lookup record
// is reused by every call on the thread.
boost::optional<aps::SwitchDur::NeighborSchedule> changeoversAround(const aps::OperationSchedule& candidate,
                                                                    const aps::SwitchDur& fallback);

// The four changeover durations of the answer, summed by the date-time
// library's rules (special values stay special); zero without an answer.
boost::posix_time::time_duration totalChangeover(const boost::optional<aps::SwitchDur::NeighborSchedule>& around);

}  // namespace algorithm
