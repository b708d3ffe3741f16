#include "libkestrel/time/TimeFormat.h"

#include <cstdint>
#include <cstdio>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace libkestrel {

namespace bpt = boost::posix_time;
namespace bg = boost::gregorian;

namespace {

std::string format(const char* pattern, int a, int b = 0, int c = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), pattern, a, b, c);
  return buffer;
}

// The date of a special time point is itself special and fails the year
// check, so nothing is written for it.
void split(const bpt::ptime& t, bg::date& day, bpt::time_duration& timeOfDay) {
  day = t.date();
  timeOfDay = t.is_special() ? bpt::time_duration(0, 0, 0) : t.time_of_day();
}

}  // namespace

std::string time2str(const bpt::time_duration& d) {
  return format("%02d:%02d:%02d", static_cast<int>(d.hours()), static_cast<int>(d.minutes()),
                static_cast<int>(d.seconds()));
}

std::string time2strInner(const bpt::time_duration& d) {
  const int64_t ticks = d.ticks() * (1000000 / bpt::time_duration::ticks_per_second());
  const int64_t hours = ticks / (int64_t(3600) * 1000000);
  const int64_t minutes = (ticks / (int64_t(60) * 1000000)) % 60;
  return format("%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes), 0);
}

std::string time2strIgnoreSecond(const bpt::time_duration& d) { return time2strInner(d); }

std::string time2strNew(const bpt::time_duration& d) {
  std::string text;
  if (d.hours() > 0) {
    text += format("%02d小时", static_cast<int>(d.hours()));
  }
  if (d.minutes() > 0) {
    text += format("%02d分钟", static_cast<int>(d.minutes()));
  }
  if (d.seconds() > 0) {
    text += format("%02d秒", static_cast<int>(d.seconds()));
  }
  return text;
}

std::string time2str(const bg::date& d) {
  // year_month_day() checks year, month and day against boost's ranges and
  // throws bad_year for special dates.
  const bg::date::ymd_type ymd = d.year_month_day();
  return format("%d-%02d-%02d", static_cast<int>(ymd.year), static_cast<int>(ymd.month),
                static_cast<int>(ymd.day));
}

std::string time2strIgnoreSecond(const bg::date& d) { return time2str(d); }

std::string time2str(const bpt::ptime& t) {
  bg::date day;
  bpt::time_duration timeOfDay;
  split(t, day, timeOfDay);
  return time2str(day) + " " + time2str(timeOfDay);
}

std::string time2strIgnoreSecond(const bpt::ptime& t) {
  bg::date day;
  bpt::time_duration timeOfDay;
  split(t, day, timeOfDay);
  return time2str(day) + " " + time2strInner(timeOfDay);
}

std::string time2strNew(const bpt::ptime& t) { return time2strIgnoreSecond(t); }

std::string time2str(const bpt::time_duration* d) { return time2str(*d); }
std::string time2strIgnoreSecond(const bpt::time_duration* d) { return time2strIgnoreSecond(*d); }
std::string time2str(const bg::date* d) { return time2str(*d); }
std::string time2strIgnoreSecond(const bg::date* d) { return time2strIgnoreSecond(*d); }
std::string time2str(const bpt::ptime* t) { return time2str(*t); }
std::string time2strIgnoreSecond(const bpt::ptime* t) { return time2strIgnoreSecond(*t); }

}  // namespace libkestrel
