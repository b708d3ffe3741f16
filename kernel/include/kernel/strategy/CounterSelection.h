#pragma once

#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/strategy/ICounter.h"

namespace aps {
class OperationSchedule;
}

namespace kernel {

// Which of an operation's counters a placement over [begin, end) concerns,
// and which of them it would exceed. A counter concerns the placement when
// its effective time overlaps the interval. Lists are kept ordered by
// effective end (the counter manager does so), so the walk starts with a
// binary search past the counters that ended at or before `begin`; effective
// begins are in no order, so every later counter is still looked at.
// Counters without an effective time concern nothing.
//
// The candidate passed on is the placement being tested, not whatever the
// operation holds at the moment: an operation being placed usually holds no
// placement yet, and a counter asked about an empty one cannot answer for
// the resource or the duration of the one about to be made.

// The block a counter is shown for a placement over [begin, end): one slot,
// one unit. Needs begin at or before end.
ICounter::Block counterBlock(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end);

// Every counter of `counters` that a placement over [begin, end) concerns,
// in list order; none when end is before begin.
std::vector<ICounter*> countersOver(const std::vector<boost::shared_ptr<ICounter>>& counters,
                                    const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end);

// The first of those counters whose testIncrease refuses `candidate` over
// [begin, end); empty when none does.
boost::shared_ptr<ICounter> firstIllegalCounter(const std::vector<boost::shared_ptr<ICounter>>& counters,
                                                const aps::OperationSchedule* candidate,
                                                const boost::posix_time::ptime& begin,
                                                const boost::posix_time::ptime& end);

}  // namespace kernel
