#include "BindTestSupport.h"

#include "testsupport/Json.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using boost::posix_time::hours;
using boost::posix_time::microseconds;
using boost::posix_time::minutes;
using boost::posix_time::seconds;
using boost::posix_time::time_duration;
using objweave::Binder;
using objweavetest::decodeInto;
using objweavetest::parseErrorOf;
using testsupport::parseJson;

namespace {

// A duration is read three ways in input files: as a member, as a map key and
// as a list element; all three must refuse a text past the range alike.
struct Durations {
  time_duration length{0, 0, 0};
  std::map<time_duration, int> byLength;
  std::vector<time_duration> lengths;
  void setBind(Binder* binder, bool) {
    binder->bind("length", length, &length);
    binder->bind("byLength", byLength, &byLength);
    binder->bind("lengths", lengths, &lengths);
  }
};

struct Case {
  std::string text;
  bool reads;
  time_duration value;
};

// The largest tick count boost holds as a plain value: the two above it are
// its reserved special values.
const time_duration kLargest = hours(2562047788) + seconds(54) + microseconds(775805);

const std::vector<Case> kCases = {
    {"3000000000:00:00", false, {}},
    {"-3000000000:00:00", false, {}},
    {"11429496729", false, {}},
    {"-11429496729", false, {}},
    {"11429496729:00:00", false, {}},
    {"99999999999999999999:00:00", false, {}},
    {"2562047788:00:00", true, hours(2562047788)},
    {"-2562047788:00:00", true, -hours(2562047788)},
    {"2562047788:00:54.775805", true, kLargest},
    {"-2562047788:00:54.775805", true, -kLargest},
    // These fit in 64 bits but land on boost's special values.
    {"2562047788:00:54.775806", false, {}},
    {"2562047788:00:54.775807", false, {}},
    // The first tick count that 64 bits cannot hold, and the largest minutes
    // and seconds the reader takes on the largest hours.
    {"2562047788:00:54.775808", false, {}},
    {"-2562047788:00:54.775808", false, {}},
    {"2562047788:99:99", false, {}},
    {"2562047789:00:00", false, {}},
    // Texts the library would read past leading blanks or after a sign.
    {" 3000000000:00:00", false, {}},
    {"+3000000000:00:00", false, {}},
    {"--3000000000:00:00", false, {}},
    {"3000000000:00:00.9999999999999999999999", false, {}},
    // Ordinary texts keep their meaning.
    {"8:30:00", true, hours(8) + minutes(30)},
    {"-01:30:00", true, -minutes(90)},
    {"00:01:30.500000", true, seconds(90) + microseconds(500000)},
    {"00:00:01.5", false, {}},
    {"+infinity", true, time_duration(boost::posix_time::pos_infin)},
    {"-infinity", true, time_duration(boost::posix_time::neg_infin)},
    {"not-a-date-time", true, time_duration(boost::posix_time::not_a_date_time)},
};

std::string quoted(const std::string& text) { return Json::Value(text).toStyledString(); }

}  // namespace

TEST(DurationRange, TextsPastTheRangeAreRefusedWithTheirPath) {
  for (const Case& c : kCases) {
    const std::string error = " cant not parse [" + c.text + "] as duration";
    const std::string asMember = R"({"length": )" + quoted(c.text) + "}";
    const std::string asKey = R"({"byLength": {)" + quoted(c.text) + ": 1}}";
    const std::string asElement = R"({"lengths": ["00:00:01", )" + quoted(c.text) + "]}";
    Durations member;
    Durations key;
    Durations element;
    if (!c.reads) {
      EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(asMember), member); }), "length" + error) << c.text;
      EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(asKey), key); }), "byLength." + c.text + error) << c.text;
      EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(asElement), element); }), "lengths.[1]" + error)
          << c.text;
      continue;
    }
    decodeInto(parseJson(asMember), member);
    decodeInto(parseJson(asKey), key);
    decodeInto(parseJson(asElement), element);
    // Special values compare unequal to themselves, so compare their texts.
    EXPECT_EQ(boost::posix_time::to_simple_string(member.length), boost::posix_time::to_simple_string(c.value))
        << c.text;
    ASSERT_EQ(key.byLength.size(), 1u) << c.text;
    EXPECT_EQ(boost::posix_time::to_simple_string(key.byLength.begin()->first),
              boost::posix_time::to_simple_string(c.value))
        << c.text;
    ASSERT_EQ(element.lengths.size(), 2u) << c.text;
    EXPECT_EQ(boost::posix_time::to_simple_string(element.lengths[1]), boost::posix_time::to_simple_string(c.value))
        << c.text;
  }
}

TEST(DurationRange, TimesAndDatesAtTheEndsOfTheCalendar) {
  objweave::JsonDecodeBinder decoder;
  const objweave::StringConverterManager& converters = decoder.getStringConverterManager();
  using boost::gregorian::date;
  using boost::posix_time::ptime;
  EXPECT_EQ(converters.fromString<ptime>("9999-12-31 23:59:59"), ptime(date(9999, 12, 31), hours(24) - seconds(1)));
  EXPECT_EQ(converters.fromString<ptime>("1400-01-01 00:00:00"), ptime(date(1400, 1, 1)));
  EXPECT_EQ(converters.fromString<date>("9999-12-31"), date(9999, 12, 31));
  // Hours or seconds past the last day read as a time after the calendar.
  for (const std::string text : {"9999-12-31 99:99:99", "9999-12-31 23:59:60", "10000-01-01 00:00:00",
                                 "1399-12-31 23:59:59", "99999999999-01-01 00:00:00"}) {
    EXPECT_EQ(parseErrorOf([&] { converters.fromString<ptime>(text); }), " cant not parse [" + text + "] as time");
  }
  for (const std::string text : {"10000-01-01", "1399-12-31", "99999999999-01-01"}) {
    EXPECT_EQ(parseErrorOf([&] { converters.fromString<date>(text); }), " cant not parse [" + text + "] as date");
  }
}
