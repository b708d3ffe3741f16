#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace algorithm {

// The score of the kinds that measure a wait or a lateness in seconds: minus
// the whole seconds of `delay`, truncated toward zero (a delay under one
// second costs nothing). A not-a-date-time delay comes from a broken
// placement and scores the lowest finite double: its raw seconds
// (+9223372036854) would make the broken placement the best of the plan.
// The infinities keep their raw seconds (+inf scores -9223372036854, -inf
// scores +9223372036854).
double delayScore(const boost::posix_time::time_duration& delay);

}  // namespace algorithm
