#include "libkestrel/time/TimeFormat.h"

#include <cstdint>
#include <cstring>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace libkestrel {

namespace bpt = boost::posix_time;
namespace bg = boost::gregorian;

namespace {

// Longest texts the writers below make: a clock or duration of three int
// fields, and a date.
constexpr int kClockTextSize = 40;
constexpr int kDateTextSize = 16;

// Writes `value` at `out` as printf's "%0<width>d" writes it (the sign
// counts towards the width; widths here are 1 and 2, so at most eleven
// bytes) and returns the end. Result files hold one such number for every
// field of every time, and a general formatter costs several times the
// text it makes.
char* putPrintfNumber(char* out, int value, int width = 2) {
  char digits[12];
  int count = 0;
  std::int64_t rest = value;
  const bool negative = rest < 0;
  if (negative) rest = -rest;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative) *out++ = '-';
  for (int pad = width - count - (negative ? 1 : 0); pad > 0; --pad) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

// "HH:MM[:SS]" with each field as "%02d".
char* putClockFields(char* out, int hours, int minutes, const int* seconds) {
  out = putPrintfNumber(out, hours);
  *out++ = ':';
  out = putPrintfNumber(out, minutes);
  if (seconds) {
    *out++ = ':';
    out = putPrintfNumber(out, *seconds);
  }
  return out;
}

std::string clockFields(int hours, int minutes, const int* seconds) {
  char text[kClockTextSize];
  return std::string(text, putClockFields(text, hours, minutes, seconds));
}

char* putDurationFields(char* out, const bpt::time_duration& d) {
  const int seconds = static_cast<int>(d.seconds());
  return putClockFields(out, static_cast<int>(d.hours()), static_cast<int>(d.minutes()), &seconds);
}

// year_month_day() checks year, month and day against boost's ranges and
// throws bad_year for special dates.
char* putDateFields(char* out, const bg::date& d) {
  const bg::date::ymd_type ymd = d.year_month_day();
  out = putPrintfNumber(out, static_cast<int>(ymd.year), 1);
  *out++ = '-';
  out = putPrintfNumber(out, static_cast<int>(ymd.month));
  *out++ = '-';
  return putPrintfNumber(out, static_cast<int>(ymd.day));
}

std::string fieldWithUnit(int value, const char* unit) {
  char text[kClockTextSize];
  return std::string(text, putPrintfNumber(text, value)) + unit;
}

// The date of a special time point is itself special and fails the year
// check, so nothing is written for it.
void split(const bpt::ptime& t, bg::date& day, bpt::time_duration& timeOfDay) {
  day = t.date();
  timeOfDay = t.is_special() ? bpt::time_duration(0, 0, 0) : t.time_of_day();
}

}  // namespace

std::string time2str(const bpt::time_duration& d) {
  char text[kClockTextSize];
  return std::string(text, putDurationFields(text, d));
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
  char text[kDateTextSize];
  return std::string(text, putDateFields(text, d));
}

std::string time2strIgnoreSecond(const bg::date& d) { return time2str(d); }

char* time2chars(char* out, const bpt::ptime& t) {
  // Ticks since the first day a date can have: its day and time of day are
  // a division away, where t.date() and t.time_of_day() go through the
  // calendar. A special time, or one before that day, takes the general way
  // and fails there as it always did.
  static const bpt::ptime kFirstDay(bg::date(1400, 1, 1));
  const std::int64_t ticks = t.is_special() ? -1 : (t - kFirstDay).ticks();
  if (ticks < 0) {
    bg::date day;
    bpt::time_duration timeOfDay;
    split(t, day, timeOfDay);
    out = putDateFields(out, day);
    *out++ = ' ';
    return putDurationFields(out, timeOfDay);
  }
  constexpr std::int64_t kTicksPerSecond = bpt::time_duration::ticks_per_second();
  constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
  const std::int64_t dayIndex = ticks / kTicksPerDay;
  const std::int64_t tickOfDay = ticks % kTicksPerDay;

  // A result file writes a few neighbouring days millions of times, its
  // times hopping between them: the date texts of recent days are kept per
  // thread, one slot per day of a short cycle. Only a day whose text was
  // made is ever kept, so a time past the last day still fails below.
  struct DayText {
    std::int64_t day = -1;
    char text[kDateTextSize] = {};
    std::size_t size = 0;
  };
  constexpr std::size_t kKeptDays = 16;
  thread_local DayText kept[kKeptDays];
  DayText& slot = kept[static_cast<std::size_t>(dayIndex) % kKeptDays];
  // Held aside: read from the slot after the copy below, the size would
  // cost a second lookup of the thread's slots.
  std::size_t dateSize = slot.size;
  if (slot.day != dayIndex) {
    // Made aside first: a date out of range throws and must leave the kept
    // text whole.
    char text[kDateTextSize];
    const std::size_t size = static_cast<std::size_t>(putDateFields(text, t.date()) - text);
    std::memcpy(slot.text, text, size);
    slot.size = size;
    slot.day = dayIndex;
    dateSize = size;
  }
  // Copied whole, a fixed size the compiler copies in place: `out` has room
  // for more than a date's text, and what lies behind it is written over.
  static_assert(kDateTextSize <= kTimeTextSize, "a time's room holds a whole date text");
  std::memcpy(out, slot.text, kDateTextSize);
  out += dateSize;
  *out++ = ' ';
  // A time of day has fields below 100: two digits each, as "%02d" writes.
  // Its seconds fit 32 bits, where dividing costs less.
  const auto second = static_cast<std::uint32_t>(tickOfDay / kTicksPerSecond);
  const std::uint32_t fields[3] = {second / 3600, second / 60 % 60, second % 60};
  for (int i = 0; i < 3; ++i) {
    if (i != 0) *out++ = ':';
    *out++ = static_cast<char>('0' + fields[i] / 10);
    *out++ = static_cast<char>('0' + fields[i] % 10);
  }
  return out;
}

std::string time2str(const bpt::ptime& t) {
  char text[kTimeTextSize];
  return std::string(text, time2chars(text, t));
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
