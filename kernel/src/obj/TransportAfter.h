#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace aps {

class Operation;

// How long material travels from resource `from` to resource `to` after work
// of `up` (a run-time operation or a piece of one) whose work order makes
// `product`. A combination run stands in the routing for the operations it
// makes, each of which keeps the transport its own product takes, so after
// a run (or a piece of one) the answer is the longest of those and the
// run's own. Zero when no row of the transport table matches.
boost::posix_time::time_duration transportAfter(const Operation& up, const std::string& product,
                                                const std::string& from, const std::string& to);

}  // namespace aps
