/*
 * Tells whether times and time ranges meet, either as absolute points or against a window that
 * recurs daily. A window's end may pass 24:00 to reach into the next morning, and both window
 * functions have checkWindow refuse a malformed window before they compare anything.
 */
#include "libkestrel/time/TimeRange.h"

#include <algorithm>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "libkestrel/backtrace/BackTraceException.h"

namespace libkestrel {

namespace bpt = boost::posix_time;

namespace {

const bpt::time_duration& oneDay() {
  static const bpt::time_duration day = bpt::hours(24);
  return day;
}

bpt::time_duration timeOfDay(const bpt::ptime& t) { return t.time_of_day(); }

void checkWindow(const bpt::time_duration& from, const bpt::time_duration& to) {
  if (from.is_special() || to.is_special() || !(from < to) || from >= oneDay() || to - from >= oneDay()) {
    BackTraceException e;
    e << "invalid daily window from " + bpt::to_simple_string(from) + " to " + bpt::to_simple_string(to);
    throw e;
  }
}

}  // namespace

// Ranges that merely touch do not overlap: 08:00-10:00 and 10:00-12:00 give false.
bool isOverlap(bpt::ptime begin1, bpt::ptime end1, bpt::ptime begin2, bpt::ptime end2) {
  return end2 > begin1 && begin2 < end1;
}

bool isContain(const bpt::ptime& begin1, const bpt::ptime& end1, const bpt::ptime& begin2,
               const bpt::ptime& end2) {
  return begin1 <= begin2 && end1 >= end2;
}

bool isInRange(bpt::time_duration from, bpt::time_duration to, bpt::ptime t) {
  checkWindow(from, to);
  const bpt::time_duration tod = timeOfDay(t);
  if (tod >= from && tod <= std::min(to, oneDay())) {
    return true;
  }
  // The part past midnight: a window of 22:00 to 30:00 holds 05:00, since 05:00 <= 06:00. Both
  // window ends count as inside.
  return to > oneDay() && tod <= to - oneDay();
}

bool isOverlap(bpt::time_duration from, bpt::time_duration to, bpt::ptime begin, bpt::ptime end) {
  checkWindow(from, to);
  if (begin.is_not_a_date_time() || end.is_not_a_date_time() || !(begin < end)) {
    BackTraceException e;
    e << "invalid time range " + bpt::to_simple_string(begin) + " to " + bpt::to_simple_string(end);
    throw e;
  }
  const bpt::time_duration b = timeOfDay(begin);
  // Counted from the midnight before begin, so e passes 24:00 for an overnight range. With the
  // window 22:00-26:00, the range 01:00-03:00 matches the previous day's window: 25:00 <= 26:00
  // and 22:00 <= 27:00.
  const bpt::time_duration e = b + (end - begin);
  const bpt::time_duration& day = oneDay();
  return (b <= to && from <= e) ||              // the window of the same day
         (b + day <= to && from <= e + day) ||  // the window of the day before
         (b <= to + day && from + day <= e);    // the window of the day after
}

}  // namespace libkestrel
