#pragma once

#include "libkestrel/time/TimeFormat.h"

#include <boost/date_time/posix_time/time_formatters.hpp>

#include <string>

namespace libkestrel {
namespace detail {

// The time text of error messages and dumps. Special time points (the
// infinities, not-a-date-time) can legitimately come from configuration;
// time2str refuses them, which would replace the message we mean to give (or
// the dump a log line asks for) by a date error.
inline std::string errorTimeText(const boost::posix_time::ptime& t) {
  return t.is_special() ? boost::posix_time::to_simple_string(t) : time2str(t);
}

// The same for durations: time2str writes the raw tick count of a special
// duration as if it were hours.
inline std::string errorDurationText(const boost::posix_time::time_duration& d) {
  return d.is_special() ? boost::posix_time::to_simple_string(d) : time2str(d);
}

// The message of a time range whose end lies before its begin.
inline std::string reversedRangeText(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) {
  return "时间范围错误，开始时间:" + errorTimeText(begin) + " 晚于结束时间:" + errorTimeText(end);
}

}  // namespace detail
}  // namespace libkestrel
