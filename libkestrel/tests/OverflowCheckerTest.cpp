/*
 * Checks the two forms of overflowsChecker: one sums a sliding window of values, the other counts
 * dates that fall within a span of days. Both return how far the first offending window exceeds
 * the limit, or 0 when none does, and can report that window through an optional range. The range
 * reads differently: for values, first is the index before the window, while for dates it is the
 * window's first date.
 */
#include <cstdint>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <gtest/gtest.h>

#include "libkestrel/time/OverflowChecker.h"

namespace {

using boost::gregorian::date;
using boost::gregorian::days;

// Windows of two over 5, 1, 1, 9 sum to 6, 2 and 10. The last exceeds 9 by 1 and covers indexes 2
// to 3, so the range is 1 and 3.
TEST(OverflowChecker, ValuesReportTheFirstWindowOverTheLimit) {
  libkestrel::OverflowRange<uint64_t> range{99, 99};
  EXPECT_EQ(1, libkestrel::overflowsChecker({5, 1, 1, 9}, 2, 9, &range));
  EXPECT_EQ(1u, range.first);
  EXPECT_EQ(3u, range.second);
  EXPECT_EQ(1, libkestrel::overflowsChecker({5, 1, 1, 9}, 2, 9, nullptr));

  range = {99, 99};
  // A sum equal to the limit is no overflow: the largest window is exactly 10.
  EXPECT_EQ(0, libkestrel::overflowsChecker({5, 1, 1, 9}, 2, 10, &range));
  EXPECT_EQ(99u, range.first) << "the range is left alone when nothing overflows";
  EXPECT_EQ(0, libkestrel::overflowsChecker({}, 2, 0, &range));
}

TEST(OverflowChecker, TheFirstWindowIsCheckedToo) {
  libkestrel::OverflowRange<uint64_t> range{0, 0};
  // 8 + 4 is 12, 3 over the limit. The index before 0 wraps to the largest unsigned value.
  EXPECT_EQ(3, libkestrel::overflowsChecker({8, 4, 1, 1}, 2, 9, &range));
  EXPECT_EQ(UINT64_MAX, range.first);
  EXPECT_EQ(0u, range.first + 1) << "first + 1 is the window's first index";
  EXPECT_EQ(1u, range.second);

  // a window longer than the values: all of them form the only window
  range = {0, 0};
  EXPECT_EQ(2, libkestrel::overflowsChecker({4, 4, 4}, 5, 10, &range));
  EXPECT_EQ(UINT64_MAX, range.first) << "no index before the only window";
  EXPECT_EQ(2u, range.second);
  EXPECT_EQ(0, libkestrel::overflowsChecker({4, 4, 4}, 5, 12, &range));
}

TEST(OverflowChecker, SumsOfLargeValuesDoNotWrapAround) {
  const int big = INT32_MAX;
  libkestrel::OverflowRange<uint64_t> range{0, 0};
  // first window and a later one: a 32-bit sum would wrap to a negative value
  EXPECT_EQ(1, libkestrel::overflowsChecker({big, 1, 0}, 2, big, &range));
  EXPECT_EQ(1u, range.second);
  // The window at indexes 1 to 2 sums to exactly the limit and passes; the next one is twice the
  // limit, so the excess is the limit itself.
  EXPECT_EQ(int64_t(big), libkestrel::overflowsChecker({0, 0, big, big}, 2, big, &range));
  EXPECT_EQ(1u, range.first);
  EXPECT_EQ(3u, range.second);
}

TEST(OverflowChecker, DatesWithinASpanAreCounted) {
  const std::set<date> dates{date(2021, 3, 1), date(2021, 3, 2), date(2021, 3, 3)};
  libkestrel::OverflowRange<date> range{date(2000, 1, 1), date(2000, 1, 1)};
  EXPECT_EQ(1u, libkestrel::overflowsChecker(dates, days(3), 2, &range));
  EXPECT_EQ(date(2021, 3, 1), range.first);
  EXPECT_EQ(date(2021, 3, 3), range.second);
  EXPECT_EQ(1u, libkestrel::overflowsChecker(dates, days(3), 2, nullptr));

  // A span of two days holds two neighbouring dates, since the third is already two days after the
  // first.
  EXPECT_EQ(0u, libkestrel::overflowsChecker(dates, days(2), 2, &range));
  EXPECT_EQ(1u, libkestrel::overflowsChecker(dates, days(2), 1, &range));
  EXPECT_EQ(date(2021, 3, 1), range.first);
  EXPECT_EQ(date(2021, 3, 2), range.second);

  // the window start moves past several dates before a far date joins
  const std::set<date> spread{date(2021, 3, 1), date(2021, 3, 2), date(2021, 3, 10), date(2021, 3, 11)};
  EXPECT_EQ(1u, libkestrel::overflowsChecker(spread, days(2), 1, &range));
  EXPECT_EQ(date(2021, 3, 1), range.first);
  // A one-day span holds a single date, so even neighbours are counted apart.
  EXPECT_EQ(0u, libkestrel::overflowsChecker(spread, days(1), 1, &range));

  EXPECT_EQ(0u, libkestrel::overflowsChecker({date(2021, 3, 1)}, days(3), 0, &range));
  EXPECT_EQ(0u, libkestrel::overflowsChecker({}, days(3), 0, &range));
}

TEST(OverflowChecker, NotADateTimeNeverCountsAsInsideTheSpan) {
  const std::set<date> dates{date(2021, 3, 1), date(2021, 3, 2), date(2021, 3, 3)};
  libkestrel::OverflowRange<date> range{date(2000, 1, 1), date(2000, 1, 1)};
  EXPECT_EQ(0u, libkestrel::overflowsChecker(
                    dates, boost::gregorian::date_duration(boost::date_time::not_a_date_time), 1, &range));
  // Were the special date counted with 1 March, two dates would exceed the limit of 1.
  const std::set<date> withSpecial{date(2021, 3, 1), date(boost::date_time::not_a_date_time)};
  EXPECT_EQ(0u, libkestrel::overflowsChecker(withSpecial, days(3), 1, &range));
}

}  // namespace
