#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

namespace testsupport {

// The date and time names time tests spell on every line, brought in at once
// with `using namespace testsupport::timenames;`.
namespace timenames {
using boost::gregorian::date;
using boost::gregorian::days;
using boost::posix_time::hours;
using boost::posix_time::microseconds;
using boost::posix_time::milliseconds;
using boost::posix_time::minutes;
using boost::posix_time::ptime;
using boost::posix_time::seconds;
using boost::posix_time::time_duration;
}  // namespace timenames

// Calendar and timeline tests build their times on one fixed day, a
// Thursday, so that expected texts and shift boundaries never depend on
// when the tests run.
inline boost::gregorian::date testDay() { return boost::gregorian::date(2021, 3, 4); }

// A time on the test day.
inline boost::posix_time::ptime at(int hour, int minute = 0, int second = 0) {
  return boost::posix_time::ptime(testDay(), boost::posix_time::hours(hour) +
                                                 boost::posix_time::minutes(minute) +
                                                 boost::posix_time::seconds(second));
}

// The n-th day counted from the test day, which is day 1.
inline boost::gregorian::date day(int n) { return testDay() + boost::gregorian::days(n - 1); }

// A time on the n-th day counted from the test day, which is day 1.
inline boost::posix_time::ptime onDay(int day, int hour, int minute = 0) {
  return boost::posix_time::ptime(testDay() + boost::gregorian::days(day - 1),
                                  boost::posix_time::hours(hour) + boost::posix_time::minutes(minute));
}

// A time from its text, "2021-03-04 08:00:00".
inline boost::posix_time::ptime timeOf(const char* text) {
  return boost::posix_time::time_from_string(text);
}

}  // namespace testsupport
