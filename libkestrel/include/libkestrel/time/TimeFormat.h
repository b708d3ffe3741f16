#pragma once

#include <cstddef>
#include <string>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/ptime.hpp>

namespace libkestrel {

// Text forms of durations, dates and time points for log lines, exception
// texts and text dumps. They are for people and are never read back (the
// binding converters own the forms that files use). A special date, or the
// date of a special time point, raises boost::gregorian::bad_year.

std::string time2str(const boost::posix_time::time_duration& d);              // "%02d:%02d:%02d"
std::string time2strIgnoreSecond(const boost::posix_time::time_duration& d);  // "%02d:%02d"
std::string time2strNew(const boost::posix_time::time_duration& d);           // "01小时30分钟"

std::string time2str(const boost::gregorian::date& d);  // "2021-03-04"
std::string time2strIgnoreSecond(const boost::gregorian::date& d);

std::string time2str(const boost::posix_time::ptime& t);              // "2021-03-04 08:30:00"
// The text of time2str(t) written at `out`, which has room for
// kTimeTextSize bytes; returns its end. For writers that copy the text on
// at once and need no string of their own.
constexpr std::size_t kTimeTextSize = 24;
char* time2chars(char* out, const boost::posix_time::ptime& t);
std::string time2strIgnoreSecond(const boost::posix_time::ptime& t);  // "2021-03-04 08:30"
std::string time2strNew(const boost::posix_time::ptime& t);

// Pointer forms: the pointer must not be null.
std::string time2str(const boost::posix_time::time_duration* d);
std::string time2strIgnoreSecond(const boost::posix_time::time_duration* d);
std::string time2str(const boost::gregorian::date* d);
std::string time2strIgnoreSecond(const boost::gregorian::date* d);
std::string time2str(const boost::posix_time::ptime* t);
std::string time2strIgnoreSecond(const boost::posix_time::ptime* t);

// Whole hours and remaining minutes of `d`: "%02d:%02d" (36 hours give 36:00).
std::string time2strInner(const boost::posix_time::time_duration& d);

}  // namespace libkestrel
