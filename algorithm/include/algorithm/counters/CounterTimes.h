#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlot.h"

namespace algorithm {

// The bounds of "all time" for the library's capacity counters: a storage
// row's free capacity spans them, and a counter that applies always takes
// them as its effective time.
extern const boost::posix_time::ptime DEFAULT_BEGIN_TIME;  // 1990-01-01 00:00:00
extern const boost::posix_time::ptime DEFAULT_END_TIME;    // 9999-01-01 00:00:00

// A plain slot: `count` units, usable, no shift, duration or parent. Both
// bounds may be not-a-date-time (the counters' "nowhere" answer).
utility::TimeSlot counterSlot(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                              unsigned long count = 1);

// One such slot as an effective time.
utility::TimeBlockV2<utility::TimeSlot> counterSpan(const boost::posix_time::ptime& begin,
                                                    const boost::posix_time::ptime& end);

}  // namespace algorithm
