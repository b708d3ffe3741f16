#pragma once

#include "libkestrel/time/TimeFormat.h"

#include <boost/date_time/posix_time/time_formatters.hpp>

#include <string>

namespace libkestrel {
namespace detail {

// The time text of error messages. Special time points (the infinities, not-
// a-date-time) can legitimately come from configuration; time2str refuses
// them, which would replace the message we mean to give by a date error.
inline std::string errorTimeText(const boost::posix_time::ptime& t) {
  return t.is_special() ? boost::posix_time::to_simple_string(t) : time2str(t);
}

// The message of a time range whose end lies before its begin.
inline std::string reversedRangeText(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) {
  return "时间范围错误，开始时间:" + errorTimeText(begin) + " 晚于结束时间:" + errorTimeText(end);
}

}  // namespace detail
}  // namespace libkestrel
