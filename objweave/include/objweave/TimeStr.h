#pragma once

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <cctype>
#include <cstdint>
#include <exception>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace objweave {

// Formats and parses times, dates and durations with fixed boost facets on
// the classic locale. A text is accepted only when writing the value read from
// it gives the very same text back, so one value has exactly one text form and
// nothing half-read slips through. The special values are accepted by their
// exact names, because that is how they are written.
//
// Input files hold a time or a duration in almost every record, and the
// stream facets cost thousands of instructions a text. A text already in
// the written form of its own fields ("2026-01-05 06:00:00", "01:30:00") is
// therefore read directly: reading it through the facets would give the same
// value and writing that value the same text. Every other text goes through
// the facets, which alone decide what else is accepted.
class TimeStr {
 public:
  explicit TimeStr(const char* timeFormat = nullptr, const char* dateFormat = nullptr)
      : m_timeFormat(timeFormat ? timeFormat : "%Y-%m-%d %H:%M:%S.%f"),
        m_dateFormat(dateFormat ? dateFormat : "%Y-%m-%d"),
        m_secondsOnly(m_timeFormat == "%Y-%m-%d %H:%M:%S") {
    using namespace boost::posix_time;
    using namespace boost::gregorian;
    m_timeInput = std::locale(std::locale::classic(), new time_input_facet(m_timeFormat));
    m_timeOutput = std::locale(std::locale::classic(), new time_facet(m_timeFormat.c_str()));
    m_dateInput = std::locale(std::locale::classic(), new date_input_facet(m_dateFormat));
    m_dateOutput = std::locale(std::locale::classic(), new date_facet(m_dateFormat.c_str()));
  }

  std::string format(const boost::posix_time::ptime& value) const { return write(m_timeOutput, value); }
  std::string format(const boost::gregorian::date& value) const { return write(m_dateOutput, value); }
  std::string format(const boost::posix_time::time_duration& value) const { return write(m_timeOutput, value); }

  int parser(const std::string& text, boost::posix_time::ptime* out) const {
    if (m_secondsOnly && readWrittenTime(text, out)) return 0;
    boost::posix_time::ptime value(boost::posix_time::not_a_date_time);
    read(m_timeInput, text, value);
    if (value.is_not_a_date_time()) {
      // An unset time is written as its name; reading that name back gives
      // the unset time again, every other text that leaves it unset fails.
      if (text != format(value)) return -1;
      *out = value;
      return 0;
    }
    *out = value;
    // Hours past the end of the last day read as a time after year 9999,
    // which boost refuses to write by throwing: such a text is refused too.
    try {
      return format(value) == text ? 0 : -1;
    } catch (const std::exception&) {
      return -1;
    }
  }

  int parser(const std::string& text, boost::gregorian::date* out) const {
    boost::gregorian::date value(boost::gregorian::not_a_date_time);
    read(m_dateInput, text, value);
    *out = value;
    return format(*out) == text ? 0 : -1;
  }

  int parser(const std::string& text, boost::posix_time::time_duration* out) const {
    if (readWrittenDuration(text, out)) return 0;
    boost::posix_time::time_duration value(0, 0, 0);
    if (!durationCanBeRead(text)) {
      *out = value;
      return -1;
    }
    if (text.size() > 1 && text[0] == '-' && std::isdigit(static_cast<unsigned char>(text[1]))) {
      // The input facet reads no sign before a number, but negative durations
      // are written with one: read the rest and negate, so the written form
      // reads back. "-infinity" is left to the facet, which knows that name.
      read(m_timeInput, text.substr(1), value);
      value = value.invert_sign();
    } else {
      read(m_timeInput, text, value);
    }
    *out = value;
    const std::string written = format(*out);
    // Hours are written with at least two digits; a one-digit hour is the
    // only second form that is accepted.
    if (text.size() > 1 && text[1] == ':') return written == "0" + text ? 0 : -1;
    return written == text ? 0 : -1;
  }

  const std::string& getTimeFormat() const { return m_timeFormat; }
  const std::string& getDateFormat() const { return m_dateFormat; }

 private:
  template <class V>
  static std::string write(const std::locale& locale, const V& value) {
    std::ostringstream stream;
    stream.imbue(locale);
    stream << value;
    return stream.str();
  }

  // Boost turns hours, minutes, seconds and fraction into 64-bit microsecond
  // ticks without checking, so a duration whose hours cannot be held would
  // overflow inside the library (undefined behaviour, whatever the read-back
  // later decides). Only a special name or the written shape,
  // "[-]H:MM:SS[.ffffff]", can ever be accepted, so anything else is refused
  // before boost sees it, and so is a shaped text whose ticks do not fit.
  static bool durationCanBeRead(const std::string& text) {
    using boost::posix_time::time_duration;
    if (text == "not-a-date-time" || text == "+infinity" || text == "-infinity") return true;
    std::size_t pos = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const auto digits = [&](std::size_t count) {
      for (std::size_t end = pos + count; pos < end; ++pos) {
        if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return false;
      }
      return true;
    };
    const std::size_t hoursBegin = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    const std::size_t hourDigits = pos - hoursBegin;
    // More than ten hour digits is either past the range or has leading zeros
    // that are never written; ten digits keep the sums below well inside 64 bits.
    if (hourDigits == 0 || hourDigits > 10) return false;
    if (pos >= text.size() || text[pos++] != ':' || !digits(2)) return false;
    if (pos >= text.size() || text[pos++] != ':' || !digits(2)) return false;
    std::size_t fractionBegin = pos;
    if (pos < text.size()) {
      if (text[pos++] != '.') return false;
      fractionBegin = pos;
      if (!digits(time_duration::num_fractional_digits()) || pos != text.size()) return false;
    }
    const auto number = [&](std::size_t begin, std::size_t end) {
      std::int64_t n = 0;
      for (std::size_t i = begin; i < end; ++i) n = n * 10 + (text[i] - '0');
      return n;
    };
    const std::int64_t seconds = number(hoursBegin, hoursBegin + hourDigits) * 3600 +
                                 number(hoursBegin + hourDigits + 1, hoursBegin + hourDigits + 3) * 60 +
                                 number(hoursBegin + hourDigits + 4, hoursBegin + hourDigits + 6);
    const std::int64_t fraction = number(fractionBegin, text.size());
    const std::int64_t maxTicks = std::numeric_limits<time_duration::tick_type>::max();
    const std::int64_t perSecond = time_duration::ticks_per_second();
    if (seconds > maxTicks / perSecond) return false;
    return fraction <= maxTicks - seconds * perSecond;
  }

  // The number in text[pos, pos + count), or -1 when a character there is
  // not a digit.
  static long digitsAt(const std::string& text, std::size_t pos, std::size_t count) {
    long n = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
      n = n * 10 + (text[i] - '0');
    }
    return n;
  }

  // "YYYY-MM-DD HH:MM:SS" naming a real second of boost's calendar; false
  // leaves *out as it was.
  static bool readWrittenTime(const std::string& text, boost::posix_time::ptime* out) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
      return false;
    }
    const long year = digitsAt(text, 0, 4);
    const long month = digitsAt(text, 5, 2);
    const long day = digitsAt(text, 8, 2);
    const long hour = digitsAt(text, 11, 2);
    const long minute = digitsAt(text, 14, 2);
    const long second = digitsAt(text, 17, 2);
    if (year < 1400 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
      return false;
    }
    using Calendar = boost::gregorian::gregorian_calendar;
    if (day > Calendar::end_of_month_day(static_cast<unsigned short>(year), static_cast<unsigned short>(month))) {
      return false;
    }
    const boost::gregorian::date date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                      static_cast<unsigned short>(day));
    *out = boost::posix_time::ptime(date, boost::posix_time::time_duration(hour, minute, second));
    return true;
  }

  // "[-]HH:MM:SS[.ffffff]" as durations are written: at least two hour
  // digits without a leading zero beyond them, a fraction only when it is
  // not zero, a sign only before a duration that is not zero; also an
  // unsigned one-digit hour, the one other form that is accepted. At most
  // six hour digits, so no field is near its type's range. False leaves
  // *out as it was.
  static bool readWrittenDuration(const std::string& text, boost::posix_time::time_duration* out) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t hoursBegin = negative ? 1 : 0;
    std::size_t pos = hoursBegin;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    const std::size_t hourDigits = pos - hoursBegin;
    if (hourDigits == 0 || hourDigits > 6 || (hourDigits == 1 && negative) ||
        (hourDigits > 2 && text[hoursBegin] == '0')) {
      return false;
    }
    const std::size_t rest = text.size() - pos;
    if ((rest != 6 && rest != 13) || text[pos] != ':' || text[pos + 3] != ':') return false;
    const long minute = digitsAt(text, pos + 1, 2);
    const long second = digitsAt(text, pos + 4, 2);
    if (minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    long fraction = 0;
    if (rest == 13) {
      if (text[pos + 6] != '.') return false;
      fraction = digitsAt(text, pos + 7, 6);
      if (fraction <= 0) return false;
    }
    const long hour = digitsAt(text, hoursBegin, hourDigits);
    if (negative && hour == 0 && minute == 0 && second == 0 && fraction == 0) return false;
    boost::posix_time::time_duration value =
        boost::posix_time::time_duration(hour, minute, second) + boost::posix_time::microseconds(fraction);
    *out = negative ? value.invert_sign() : value;
    return true;
  }

  // A failed read leaves the value as it was; boost reports some failures
  // (an impossible day of the month) by throwing, which is a failed read too.
  template <class V>
  static void read(const std::locale& locale, const std::string& text, V& value) {
    try {
      std::istringstream stream(text);
      stream.imbue(locale);
      V parsed = value;
      stream >> parsed;
      if (!stream.fail()) value = parsed;
    } catch (...) {
    }
  }

  std::locale m_timeInput;
  std::locale m_timeOutput;
  std::locale m_dateInput;
  std::locale m_dateOutput;
  std::string m_timeFormat;
  std::string m_dateFormat;
  // Whether times are written to the second, the form readWrittenTime knows.
  bool m_secondsOnly;
};

}  // namespace objweave
