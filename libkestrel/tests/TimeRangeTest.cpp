/*
 * Checks overlap and containment between pairs of time points, and how time points and ranges meet
 * a window that recurs daily. A daily window is a pair of offsets from midnight that may start
 * before 0 h or end after 24 h, so a time can belong to the window of a neighbouring day. Tables
 * hold the accepted windows, and the last test lists windows and ranges that must raise
 * BackTraceException.
 */
#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "libkestrel/backtrace/BackTraceException.h"
#include "libkestrel/time/TimeRange.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using testsupport::at;
using testsupport::onDay;

TEST(TimeRange, OverlapIsStrictAndContainmentInclusive) {
  // Ranges that only touch at 10:00 do not overlap, in either order; sharing the minute from 9:59
  // does.
  EXPECT_FALSE(libkestrel::isOverlap(at(8), at(10), at(10), at(12)));
  EXPECT_FALSE(libkestrel::isOverlap(at(10), at(12), at(8), at(10)));
  EXPECT_TRUE(libkestrel::isOverlap(at(8), at(10), at(9, 59), at(12)));
  EXPECT_TRUE(libkestrel::isOverlap(at(8), at(12), at(9), at(10)));

  // The outer range comes first, and equal ranges contain each other.
  EXPECT_TRUE(libkestrel::isContain(at(8), at(10), at(8), at(10)));
  EXPECT_TRUE(libkestrel::isContain(at(8), at(12), at(9), at(10)));
  EXPECT_FALSE(libkestrel::isContain(at(9), at(12), at(8), at(10)));
}

TEST(TimeRange, TimeOfDayInDailyWindow) {
  // Both ends count. With 22 to 30, 05:00 is hour 29 of the day before and so inside, and 06:00 is
  // hour 30, the end itself. With -1 to 5, 23:30 is expected to be outside here, although
  // isOverlap below does count the next day's window.
  struct Case {
    time_duration from, to;
    ptime t;
    bool inside;
  } cases[] = {
      {hours(22), hours(30), at(23), true},
      {hours(22), hours(30), at(5), true},
      {hours(22), hours(30), onDay(6, 6), true},
      {hours(22), hours(30), at(7), false},
      {hours(22), hours(30), at(21, 59), false},
      {hours(8), hours(17), at(8), true},
      {hours(8), hours(17), at(17), true},
      {hours(8), hours(17), at(17, 1), false},
      {hours(-1), hours(5), at(0, 30), true},
      {hours(-1), hours(5), at(23, 30), false},
      {hours(2), hours(25) + minutes(59), at(1, 30), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(boost::posix_time::to_simple_string(c.from) + " " +
                 boost::posix_time::to_simple_string(c.to) + " " + boost::posix_time::to_simple_string(c.t));
    EXPECT_EQ(c.inside, libkestrel::isInRange(c.from, c.to, c.t));
  }
}

TEST(TimeRange, RangeMeetsDailyWindow) {
  // The last two ranges run past midnight: ending at 7 misses the 08:00 start, while ending at 8
  // touches it.
  struct Case {
    time_duration from, to;
    ptime begin, end;
    bool meets;
  } cases[] = {
      {hours(22), hours(30), at(5), at(5, 30), true},  // the window of the day before
      {hours(22), hours(30), at(7), at(21), false},
      {hours(22), hours(30), at(7), at(22), true},  // touching counts
      {hours(22), hours(30), at(6), at(7), true},
      {hours(-1), hours(5), at(23, 30), at(23, 45), true},  // the next day's window from 23:00
      {hours(-1), hours(5), at(22), at(22, 30), false},
      {hours(8), hours(17), at(18), onDay(2, 7), false},
      {hours(8), hours(17), at(18), onDay(2, 8), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(boost::posix_time::to_simple_string(c.begin) + " " +
                 boost::posix_time::to_simple_string(c.end));
    EXPECT_EQ(c.meets, libkestrel::isOverlap(c.from, c.to, c.begin, c.end));
  }
}

TEST(TimeRange, InvalidDailyWindowsRaiseTheBackTraceException) {
  const time_duration unset(boost::date_time::not_a_date_time);
  // A window must be longer than zero and shorter than a day: 2 to 26 is exactly 24 hours and
  // fails, while 2 to 25:59 is accepted above. A start at hour 24, an end before the start and
  // special values fail too.
  const time_duration windows[][2] = {
      {hours(10), hours(10)}, {hours(2), hours(26)}, {hours(24), hours(25)},
      {hours(12), hours(8)},  {unset, hours(8)},     {hours(1), time_duration(boost::date_time::pos_infin)},
  };
  for (const auto& w : windows) {
    EXPECT_THROW(libkestrel::isInRange(w[0], w[1], at(8)), libkestrel::BackTraceException);
    EXPECT_THROW(libkestrel::isOverlap(w[0], w[1], at(8), at(9)), libkestrel::BackTraceException);
  }
  // Here the window is valid and the range is at fault: first empty, then with an unset end.
  EXPECT_THROW(libkestrel::isOverlap(hours(8), hours(17), at(9), at(9)), libkestrel::BackTraceException);
  EXPECT_THROW(libkestrel::isOverlap(hours(8), hours(17), at(9), ptime()), libkestrel::BackTraceException);
}

}  // namespace
