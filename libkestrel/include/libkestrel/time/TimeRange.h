#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

namespace libkestrel {

// True when [begin1, end1] and [begin2, end2] share some time; ranges that
// only touch do not overlap.
bool isOverlap(boost::posix_time::ptime begin1, boost::posix_time::ptime end1,
               boost::posix_time::ptime begin2, boost::posix_time::ptime end2);

// True when [begin1, end1] contains [begin2, end2]; a range contains itself.
bool isContain(const boost::posix_time::ptime& begin1, const boost::posix_time::ptime& end1,
               const boost::posix_time::ptime& begin2, const boost::posix_time::ptime& end2);

// Daily windows: [from, to] measured from midnight, repeating every day; `to`
// beyond 24 hours runs over midnight (22:00 to 30:00 is 22:00 to 06:00). A
// window must have from < to, from < 24 hours and to - from < 24 hours, else
// these raise libkestrel::BackTraceException.

// True when the time of day of `t` lies in the window (bounds inclusive).
bool isInRange(boost::posix_time::time_duration from, boost::posix_time::time_duration to,
               boost::posix_time::ptime t);

// True when [begin, end] meets the window on some day; touching counts. An
// unset bound or an end not after begin raises libkestrel::BackTraceException.
bool isOverlap(boost::posix_time::time_duration from, boost::posix_time::time_duration to,
               boost::posix_time::ptime begin, boost::posix_time::ptime end);

}  // namespace libkestrel
