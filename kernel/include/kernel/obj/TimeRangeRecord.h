#pragma once

#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace aps {

// One entry of a day template: whether a stretch of the day is working time
// ("valid") or not ("invalid"), measured from midnight. The kind stays a
// word rather than a flag because templates come from configuration and an
// unknown word must be reported, not read as one of the two.
struct TimeRangeRecord {
  std::string kind;
  boost::posix_time::time_duration begin;
  // 24:00:00 is the next midnight.
  boost::posix_time::time_duration end;
};

}  // namespace aps
