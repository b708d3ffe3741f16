/*
 * Pins the exact texts the time formatting functions return for durations, dates and time points,
 * and the bad_year exception raised where no calendar date exists. Table-driven tests run each row
 * through several functions, while the later tests call time2str in a chosen order. That order
 * matters, because a date text kept from an earlier call must not show up in a later result.
 * Adding, moving or removing a call there changes which day was written last and so what the next
 * check proves.
 */
#include <iterator>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "libkestrel/time/TimeFormat.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;

// One duration and its expected texts: ignoreSecond is shared by time2strIgnoreSecond and
// time2strInner, chinese belongs to time2strNew.
struct DurationCase {
  time_duration d;
  const char* full;
  const char* ignoreSecond;
  const char* chinese;
};

TEST(TimeFormat, DurationTexts) {
  // Hours do not wrap at 24, and fractions are cut, so 1900 ms reads 01 second. A negative
  // duration carries its sign in each nonzero field: -75 s is -1 minute and -15 seconds, hence
  // "00:-1:-15". The Chinese text leaves out zero units, so 100 h 5 s has no minutes part, and
  // zero or negative durations give an empty text.
  const DurationCase cases[] = {
      {minutes(90), "01:30:00", "01:30", "01小时30分钟"},
      {hours(100) + seconds(5), "100:00:05", "100:00", "100小时05秒"},
      {seconds(45), "00:00:45", "00:00", "45秒"},
      {milliseconds(1900), "00:00:01", "00:00", "01秒"},
      {time_duration(0, 0, 0), "00:00:00", "00:00", ""},
      {hours(36), "36:00:00", "36:00", "36小时"},
      {minutes(-90), "-1:-30:00", "-1:-30", ""},
      {-seconds(75), "00:-1:-15", "00:-1", ""},
  };
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(c.full);
    EXPECT_EQ(c.full, libkestrel::time2str(c.d));
    // The pointer overloads must agree with the value overloads.
    EXPECT_EQ(c.full, libkestrel::time2str(&c.d));
    EXPECT_EQ(c.ignoreSecond, libkestrel::time2strIgnoreSecond(c.d));
    EXPECT_EQ(c.ignoreSecond, libkestrel::time2strIgnoreSecond(&c.d));
    EXPECT_EQ(c.ignoreSecond, libkestrel::time2strInner(c.d));
    EXPECT_EQ(c.chinese, libkestrel::time2strNew(c.d));
  }
}

TEST(TimeFormat, DateAndTimePointTexts) {
  const date day = testsupport::testDay();
  EXPECT_EQ("2021-03-04", libkestrel::time2str(day));
  EXPECT_EQ("2021-03-04", libkestrel::time2str(&day));
  // A date has no seconds to drop, so both functions give the same text.
  EXPECT_EQ("2021-03-04", libkestrel::time2strIgnoreSecond(day));
  EXPECT_EQ("2021-03-04", libkestrel::time2strIgnoreSecond(&day));

  // At 08:30:59.999 rounding would give 08:31:00; the expected texts show that the fraction is
  // cut.
  const ptime t = testsupport::at(8, 30, 59) + milliseconds(999);
  EXPECT_EQ("2021-03-04 08:30:59", libkestrel::time2str(t));
  EXPECT_EQ("2021-03-04 08:30:59", libkestrel::time2str(&t));
  EXPECT_EQ("2021-03-04 08:30", libkestrel::time2strIgnoreSecond(t));
  EXPECT_EQ("2021-03-04 08:30", libkestrel::time2strIgnoreSecond(&t));
  // For a time point time2strNew gives digits without seconds, not the Chinese units it uses for
  // durations.
  EXPECT_EQ("2021-03-04 08:30", libkestrel::time2strNew(t));
  // The first and last days Boost's calendar can hold. The second value is one microsecond before
  // year 10000, so rounding up would leave the calendar.
  EXPECT_EQ("1400-01-01 00:00:00", libkestrel::time2str(ptime(date(1400, 1, 1))));
  EXPECT_EQ("9999-12-31 23:59:59",
            libkestrel::time2str(ptime(date(9999, 12, 31), hours(24) - microseconds(1))));
}

// The date text of the last day is kept between calls: a change of day, and
// a special time failing in between, must not leave a stale or torn date.
TEST(TimeFormat, TimePointTextsFollowTheDayAcrossCalls) {
  // These two points are one second apart but on different days, so the date text has to change
  // between the calls.
  const ptime first = testsupport::at(23, 59, 59);
  const ptime next = first + seconds(1);
  EXPECT_EQ("2021-03-04 23:59:59", libkestrel::time2str(first));
  EXPECT_EQ("2021-03-05 00:00:00", libkestrel::time2str(next));
  EXPECT_THROW(libkestrel::time2str(ptime(boost::date_time::pos_infin)), boost::gregorian::bad_year);
  EXPECT_EQ("2021-03-05 00:00:00", libkestrel::time2str(next));
  EXPECT_EQ("2021-03-04 23:59:59", libkestrel::time2str(first));
  // Every digit of this date differs from the 2021-03-04 written just before, so a partly
  // rewritten date would show.
  EXPECT_EQ("1999-12-31 07:05:09", libkestrel::time2str(ptime(date(1999, 12, 31), time_duration(7, 5, 9))));
}

// Date texts of recent days are kept per day: times hopping between days,
// some of them a multiple of sixteen days apart, across month, year, leap
// and non-leap February ends, must each keep their own date, in either
// order and when asked again.
TEST(TimeFormat, TimePointTextsHoppingBetweenDays) {
  struct TimeCase {
    ptime t;
    const char* text;
  };
  // March 1, March 17 and April 2 of 2024 lie sixteen days apart, as do January 1 and 17. The
  // years 2000 and 2024 have a February 29, while 1900 and 2100 do not.
  const TimeCase cases[] = {
      {ptime(date(2024, 2, 28), time_duration(23, 59, 59)), "2024-02-28 23:59:59"},
      {ptime(date(2024, 2, 29)), "2024-02-29 00:00:00"},
      {ptime(date(2024, 3, 1), seconds(1)), "2024-03-01 00:00:01"},
      {ptime(date(2024, 3, 17), seconds(1)), "2024-03-17 00:00:01"},
      {ptime(date(2024, 4, 2), hours(12)), "2024-04-02 12:00:00"},
      {ptime(date(2023, 2, 28), hours(24) - microseconds(1)), "2023-02-28 23:59:59"},
      {ptime(date(2023, 3, 1)), "2023-03-01 00:00:00"},
      {ptime(date(2023, 12, 31), time_duration(12, 0, 0)), "2023-12-31 12:00:00"},
      {ptime(date(2024, 1, 1), time_duration(7, 8, 9)), "2024-01-01 07:08:09"},
      {ptime(date(2024, 1, 17), time_duration(10, 20, 30)), "2024-01-17 10:20:30"},
      {ptime(date(2000, 2, 29), time_duration(1, 2, 3)), "2000-02-29 01:02:03"},
      {ptime(date(1900, 2, 28), time_duration(4, 5, 6)), "1900-02-28 04:05:06"},
      {ptime(date(1900, 3, 1)), "1900-03-01 00:00:00"},
      {ptime(date(2100, 3, 1), minutes(59)), "2100-03-01 00:59:00"},
  };
  // Each pass runs forward and then backward, so every row is reached from both neighbours, and
  // the second pass asks for days already written.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TimeCase& c : cases) EXPECT_EQ(c.text, libkestrel::time2str(c.t));
    for (auto c = std::rbegin(cases); c != std::rend(cases); ++c) EXPECT_EQ(c->text, libkestrel::time2str(c->t));
  }
}

// Time points past either end of the calendar fail, whether or not the day
// next to them was just written, and leave the kept texts whole.
TEST(TimeFormat, TimePointsOutsideTheCalendarRaiseBadYear) {
  const ptime first(date(1400, 1, 1));
  const ptime last(date(9999, 12, 31), time_duration(23, 59, 59));
  EXPECT_EQ("1400-01-01 00:00:00", libkestrel::time2str(first));
  // One second before the first day is 1399-12-31 23:59:59, next to the day just written.
  EXPECT_THROW(libkestrel::time2str(first - seconds(1)), boost::gregorian::bad_year);
  EXPECT_THROW(libkestrel::time2str(first - hours(24)), boost::gregorian::bad_year);
  EXPECT_EQ("9999-12-31 23:59:59", libkestrel::time2str(last));
  EXPECT_THROW(libkestrel::time2str(last + seconds(1)), boost::gregorian::bad_year);
  // Sixteen days past the end, the same spacing as in the hopping test.
  EXPECT_THROW(libkestrel::time2str(last + hours(24 * 16)), boost::gregorian::bad_year);
  EXPECT_EQ("9999-12-31 23:59:59", libkestrel::time2str(last));
  EXPECT_EQ("1400-01-01 00:00:00", libkestrel::time2str(first));
}

TEST(TimeFormat, UnsetAndInfiniteTimesRaiseBadYear) {
  for (auto special :
       {boost::date_time::not_a_date_time, boost::date_time::pos_infin, boost::date_time::neg_infin}) {
    EXPECT_THROW(libkestrel::time2str(ptime(special)), boost::gregorian::bad_year);
    EXPECT_THROW(libkestrel::time2strIgnoreSecond(ptime(special)), boost::gregorian::bad_year);
    EXPECT_THROW(libkestrel::time2strNew(ptime(special)), boost::gregorian::bad_year);
    EXPECT_THROW(libkestrel::time2str(date(special)), boost::gregorian::bad_year);
  }
  // bad_year is an out-of-range standard exception
  EXPECT_THROW(libkestrel::time2str(ptime()), std::out_of_range);
}

}  // namespace
