#include "libkestrel/time/TimeFormat.h"

#include <cstdint>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace libkestrel {

namespace bpt = boost::posix_time;
namespace bg = boost::gregorian;

namespace {

// Appends `value` as printf's "%0<width>d" writes it (the sign counts
// towards the width). Result files hold one such number for every field of
// every time, and a general formatter costs several times the text it makes.
void appendPrintfNumber(std::string& text, int value, int width = 2) {
  char digits[12];
  int count = 0;
  std::int64_t rest = value;
  const bool negative = rest < 0;
  if (negative) rest = -rest;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative) text += '-';
  for (int pad = width - count - (negative ? 1 : 0); pad > 0; --pad) text += '0';
  while (count > 0) text += digits[--count];
}

// "HH:MM[:SS]" with each field as "%02d".
void appendClockFields(std::string& text, int hours, int minutes, const int* seconds) {
  appendPrintfNumber(text, hours);
  text += ':';
  appendPrintfNumber(text, minutes);
  if (seconds) {
    text += ':';
    appendPrintfNumber(text, *seconds);
  }
}

std::string clockFields(int hours, int minutes, const int* seconds) {
  std::string text;
  text.reserve(9);
  appendClockFields(text, hours, minutes, seconds);
  return text;
}

void appendDurationFields(std::string& text, const bpt::time_duration& d) {
  const int seconds = static_cast<int>(d.seconds());
  appendClockFields(text, static_cast<int>(d.hours()), static_cast<int>(d.minutes()), &seconds);
}

// year_month_day() checks year, month and day against boost's ranges and
// throws bad_year for special dates.
void appendDateFields(std::string& text, const bg::date& d) {
  const bg::date::ymd_type ymd = d.year_month_day();
  appendPrintfNumber(text, static_cast<int>(ymd.year), 1);
  text += '-';
  appendPrintfNumber(text, static_cast<int>(ymd.month));
  text += '-';
  appendPrintfNumber(text, static_cast<int>(ymd.day));
}

std::string fieldWithUnit(int value, const char* unit) {
  std::string text;
  appendPrintfNumber(text, value);
  return text + unit;
}

// The date of a special time point is itself special and fails the year
// check, so nothing is written for it.
void split(const bpt::ptime& t, bg::date& day, bpt::time_duration& timeOfDay) {
  day = t.date();
  timeOfDay = t.is_special() ? bpt::time_duration(0, 0, 0) : t.time_of_day();
}

}  // namespace

std::string time2str(const bpt::time_duration& d) {
  std::string text;
  text.reserve(9);
  appendDurationFields(text, d);
  return text;
}

std::string time2strInner(const bpt::time_duration& d) {
  const int64_t ticks = d.ticks() * (1000000 / bpt::time_duration::ticks_per_second());
  const int64_t hours = ticks / (int64_t(3600) * 1000000);
  const int64_t minutes = (ticks / (int64_t(60) * 1000000)) % 60;
  return clockFields(static_cast<int>(hours), static_cast<int>(minutes), nullptr);
}

std::string time2strIgnoreSecond(const bpt::time_duration& d) { return time2strInner(d); }

std::string time2strNew(const bpt::time_duration& d) {
  std::string text;
  if (d.hours() > 0) {
    text += fieldWithUnit(static_cast<int>(d.hours()), "小时");
  }
  if (d.minutes() > 0) {
    text += fieldWithUnit(static_cast<int>(d.minutes()), "分钟");
  }
  if (d.seconds() > 0) {
    text += fieldWithUnit(static_cast<int>(d.seconds()), "秒");
  }
  return text;
}

std::string time2str(const bg::date& d) {
  std::string text;
  text.reserve(10);
  appendDateFields(text, d);
  return text;
}

std::string time2strIgnoreSecond(const bg::date& d) { return time2str(d); }

// One text built in place: result files hold several times per record.
std::string time2str(const bpt::ptime& t) {
  bg::date day;
  bpt::time_duration timeOfDay;
  split(t, day, timeOfDay);
  std::string text;
  text.reserve(24);
  appendDateFields(text, day);
  text += ' ';
  appendDurationFields(text, timeOfDay);
  return text;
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
