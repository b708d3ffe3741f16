/*
 * Checks the text forms of dates, times and durations, first through the string converters alone
 * and then as bound members of Times. fromText and toText borrow the converter manager of a
 * short-lived binder, so the converters are exercised without any JSON. The last test compares the
 * converters with Boost's stream facets: one generator makes almost valid texts, both readers
 * judge each text, and their verdicts and accepted values must agree.
 */
#include "BindTestSupport.h"
#include "testsupport/Times.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include <cctype>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport::timenames;
using objweave::Binder;
using objweave::StringConverterManager;
using namespace objweavetest;

namespace {

// Goes past the binder's members straight to the converters. No key is involved, which is why the
// messages expected from it begin with a space.
template <class T>
T fromText(const std::string& text) {
  objweave::JsonDecodeBinder decoder;
  return decoder.getStringConverterManager().fromString<T>(text);
}

template <class T>
std::string toText(const T& value) {
  objweave::JsonEncodeBinder encoder;
  return encoder.getStringConverterManager().toString(value);
}

const ptime kMorning = testsupport::at(8, 30);

}  // namespace

TEST(TimeValue, AcceptedTextsReadAsTheirValue) {
  EXPECT_EQ(fromText<ptime>("2021-03-04 08:30:00"), kMorning);
  EXPECT_TRUE(fromText<ptime>("not-a-date-time").is_not_a_date_time());
  EXPECT_TRUE(fromText<ptime>("+infinity").is_pos_infinity());
  EXPECT_TRUE(fromText<ptime>("-infinity").is_neg_infinity());
  EXPECT_EQ(fromText<date>("2021-03-04"), testsupport::testDay());
  EXPECT_TRUE(fromText<date>("not-a-date-time").is_not_a_date());
  EXPECT_EQ(fromText<time_duration>("08:30:00"), hours(8) + minutes(30));
  EXPECT_EQ(fromText<time_duration>("8:30:00"), hours(8) + minutes(30));
  // Hours are a count and not a time of day, so they may pass 24 and take more than two digits.
  EXPECT_EQ(fromText<time_duration>("100:00:00"), hours(100));
  EXPECT_EQ(fromText<time_duration>("-01:30:00"), -minutes(90));
  EXPECT_EQ(fromText<time_duration>("00:01:30.500000"), seconds(90) + milliseconds(500));
  EXPECT_TRUE(fromText<time_duration>("not-a-date-time").is_not_a_date_time());
  // The sign of a negative duration is taken off only before a number.
  EXPECT_TRUE(fromText<time_duration>("-infinity").is_neg_infinity());
  EXPECT_TRUE(fromText<time_duration>("+infinity").is_pos_infinity());
}

TEST(TimeValue, RejectedTextsNameTheText) {
  // Each text misses the one written form in some way: a part left out, a fraction on a time of
  // day, a one-digit month, a leading space, a day the month lacks, a "T" between the parts, or a
  // special name in other letter case.
  const std::vector<std::pair<std::string, std::string>> times = {
      {"2021-03-04", "time"},          {"2021-03-04 08:30", "time"},   {"2021-03-04 08:30:00.5", "time"},
      {"2021-3-4 08:30:00", "time"},   {" 2021-03-04 08:30:00", "time"}, {"2021-02-30 08:00:00", "time"},
      {"2021-03-04T08:30:00", "time"}, {"", "time"},                   {"Not-A-Date-Time", "time"},
  };
  for (const auto& c : times) {
    EXPECT_EQ(parseErrorOf([&] { fromText<ptime>(c.first); }), " cant not parse [" + c.first + "] as time");
  }
  for (const std::string text : {"2021-3-4", "2021/03/04", "2021-02-30", "", "2021-03-04 "}) {
    EXPECT_EQ(parseErrorOf([&] { fromText<date>(text); }), " cant not parse [" + text + "] as date");
  }
  // The one-digit hour is let through only without a sign: "8:30:00" reads, "-1:30:00" does not.
  // "08:60:00" is refused rather than carried over to nine o'clock.
  for (const std::string text : {"08:30", "08:30:00 ", "", "8:3:0", "-1:30:00", "08:60:00"}) {
    EXPECT_EQ(parseErrorOf([&] { fromText<time_duration>(text); }), " cant not parse [" + text + "] as duration");
  }
}

TEST(TimeValue, WrittenForms) {
  EXPECT_EQ(toText(kMorning), "2021-03-04 08:30:00");
  EXPECT_EQ(toText(ptime(boost::posix_time::not_a_date_time)), "not-a-date-time");
  EXPECT_EQ(toText(ptime(boost::posix_time::pos_infin)), "+infinity");
  EXPECT_EQ(toText(ptime(boost::posix_time::neg_infin)), "-infinity");
  EXPECT_EQ(toText(testsupport::testDay()), "2021-03-04");
  EXPECT_EQ(toText(hours(8) + minutes(30)), "08:30:00");
  // A fraction is written with six digits, and left out altogether when it is zero, as in
  // "08:30:00" above.
  EXPECT_EQ(toText(seconds(90) + milliseconds(500)), "00:01:30.500000");
  EXPECT_EQ(toText(-minutes(90)), "-01:30:00");
  EXPECT_EQ(toText(time_duration(boost::posix_time::neg_infin)), "-infinity");
  EXPECT_EQ(toText(boost::shared_ptr<std::string>()), "");
  // A null string pointer does not survive the trip: it is written as a text, and reading that
  // text gives a pointer to a string.
  EXPECT_EQ(*fromText<boost::shared_ptr<std::string>>(""), "");
}

TEST(TimeValue, EveryBinderCarriesTheStandardConverters) {
  objweave::JsonDecodeBinder decoder;
  const StringConverterManager& converters = decoder.getStringConverterManager();
  EXPECT_TRUE(converters.getStringConverter<ptime>());
  EXPECT_TRUE(converters.getStringConverter<date>());
  EXPECT_TRUE(converters.getStringConverter<time_duration>());
  EXPECT_TRUE(converters.getStringConverter<boost::shared_ptr<std::string>>());
  EXPECT_FALSE(converters.getStringConverter<int>());
  // Asking for a missing converter gives a false result, but converting without one throws, naming
  // the type.
  EXPECT_EQ(parseErrorOf([&] { converters.fromString<int>("1"); }),
            " BUG,  please register converter for " + objweave::typeKey<int>());
}

namespace {

struct Times {
  ptime start{boost::posix_time::not_a_date_time};
  date day{boost::gregorian::not_a_date_time};
  time_duration length{0, 0, 0};
  boost::shared_ptr<ptime> optionalEnd;
  void setBind(Binder* binder, bool) {
    // The member is its own fallback, so a missing or null key leaves the value it had before
    // decoding.
    binder->bind("start", start, &start);
    binder->bind("day", day, &day);
    // No fallback: a missing or null length is an error, so every JSON text decoded into Times
    // must supply it.
    binder->bind("length", length, nullptr);
    binder->bind("optionalEnd", optionalEnd);
  }
};

}  // namespace

TEST(TimeValue, BoundMembersRoundTripIncludingUnsetOnes) {
  Times unset;
  unset.length = time_duration(boost::posix_time::not_a_date_time);
  const Json::Value written = encodeOf(unset);
  // The unset optionalEnd is left out, whereas unset plain members are written by their special
  // name.
  EXPECT_EQ(written, parseJson(R"({"start": "not-a-date-time", "day": "not-a-date-time", "length": "not-a-date-time"})"));
  Times back;
  // Start from a real time, so the check below proves that "not-a-date-time" overwrote it and was
  // not taken for an absent key.
  back.start = kMorning;
  decodeInto(written, back);
  EXPECT_TRUE(back.start.is_not_a_date_time());
  EXPECT_TRUE(back.day.is_not_a_date());
  EXPECT_TRUE(back.length.is_not_a_date_time());

  Times set;
  set.start = kMorning;
  set.day = testsupport::testDay();
  set.length = hours(100) + seconds(1);
  set.optionalEnd = boost::make_shared<ptime>(kMorning + hours(1));
  Times again;
  decodeInto(encodeOf(set), again);
  EXPECT_EQ(again.start, set.start);
  EXPECT_EQ(again.day, set.day);
  EXPECT_EQ(again.length, set.length);
  EXPECT_EQ(*again.optionalEnd, *set.optionalEnd);
}

TEST(TimeValue, BoundMemberErrors) {
  // A value of the wrong JSON type is reported with "error: jv=", a string of the wrong form with
  // "cant not parse". Cases about other members carry a valid length, so that its own error cannot
  // come first.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {R"({"length": 3600})", "length error: jv=3600"},
      {R"({"length": "1:00"})", "length cant not parse [1:00] as duration"},
      {R"({"length": null})", "length not found"},
      {R"({"length": "01:00:00", "start": "2021-03-04"})", "start cant not parse [2021-03-04] as time"},
      {R"({"length": "01:00:00", "day": 20210304})", "day error: jv=20210304"},
      {R"({"length": "01:00:00", "optionalEnd": 1})", "optionalEnd error: jv=1"},
  };
  for (const auto& c : cases) {
    Times times;
    EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(c.first), times); }), c.second) << c.first;
  }
  Times defaults;
  defaults.start = kMorning;
  decodeInto(parseJson(R"({"length": "01:00:00", "start": null})"), defaults);
  EXPECT_EQ(defaults.start, kMorning);
  EXPECT_FALSE(defaults.optionalEnd);
}

namespace {

// What the stream facets alone make of a text, as every text was read
// before the written forms got a direct reader: read, then accept only
// when writing the value gives the text back (a one-digit hour also as
// "0" + text).
bool timeValueFacetReadsTime(const std::string& text, ptime& value) {
  std::istringstream in(text);
  // The locale takes ownership of the facet, so it is not deleted here. Building on the classic
  // locale keeps the global one out of the result.
  in.imbue(std::locale(std::locale::classic(), new boost::posix_time::time_input_facet("%Y-%m-%d %H:%M:%S")));
  ptime parsed(boost::posix_time::not_a_date_time);
  try {
    in >> parsed;
  } catch (...) {
    return false;
  }
  if (in.fail() || parsed.is_special()) return false;
  std::ostringstream back;
  back.imbue(std::locale(std::locale::classic(), new boost::posix_time::time_facet("%Y-%m-%d %H:%M:%S")));
  back << parsed;
  // Set before the texts are compared, so value may have changed even when the answer is false.
  value = parsed;
  return back.str() == text;
}

bool timeValueFacetReadsDuration(const std::string& text, time_duration& value) {
  // True for "-01:30:00" but not for "-infinity". The cast is needed because isdigit is undefined
  // for negative char values.
  const bool signedNumber = text.size() > 1 && text[0] == '-' && std::isdigit(static_cast<unsigned char>(text[1]));
  std::istringstream in(signedNumber ? text.substr(1) : text);
  in.imbue(std::locale(std::locale::classic(), new boost::posix_time::time_input_facet("%H:%M:%S")));
  time_duration parsed(0, 0, 0);
  try {
    in >> parsed;
  } catch (...) {
    return false;
  }
  if (in.fail() || parsed.is_special()) return false;
  if (signedNumber) parsed = parsed.invert_sign();
  std::ostringstream back;
  // The string given to the facet formats points in time; durations have a separate format, whose
  // default also writes fractions.
  back.imbue(std::locale(std::locale::classic(), new boost::posix_time::time_facet("%H:%M:%S")));
  back << parsed;
  value = parsed;
  // "8:30:00" is written back as "08:30:00" and matches once "0" is put in front. "-1:30:00" has a
  // digit at index 1, gets no such help and is refused, as is "-00:00:00", whose zero comes back
  // unsigned.
  return back.str() == (text.size() > 1 && text[1] == ':' ? "0" + text : text);
}

template <class T>
bool timeValueConverterReads(const std::string& text, T& value) {
  try {
    value = fromText<T>(text);
    // Only a parse error counts as a refusal; another exception leaves this function and fails the
    // test.
    return true;
  } catch (const objweave::ParseErrorException&) {
    return false;
  }
}

// Texts shaped like written times and durations, with fields that run
// past their ranges, leading zeros, fractions and signs.
std::string timeValueNearlyWritten(std::mt19937& random, bool duration) {
  // The width is a minimum: shorter numbers get leading zeros, longer ones are not cut, so 12 at
  // width 1 stays "12".
  const auto number = [&](int low, int high, int width) {
    std::string text = std::to_string(std::uniform_int_distribution<int>(low, high)(random));
    while (static_cast<int>(text.size()) < width) text = "0" + text;
    return text;
  };
  const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(1, 100)(random) <= percent; };
  if (!duration) {
    // Fields go just past their limits at both ends, such as month 0 and 13. The years start at
    // 1398 because Boost's calendar starts at 1400.
    return number(1398, 2101, chance(95) ? 4 : 5) + "-" + number(0, 13, chance(95) ? 2 : 1) + "-" +
           number(0, 32, 2) + " " + number(0, 25, 2) + ":" + number(0, 61, 2) + ":" + number(0, 61, 2);
  }
  std::string text = chance(20) ? "-" : "";
  const int hourDigits = std::uniform_int_distribution<int>(1, 7)(random);
  text += number(0, hourDigits >= 3 ? 9999999 : 99, hourDigits);
  text += ":" + number(0, 61, 2) + ":" + number(0, 61, 2);
  // A fraction of "000000" is a deliberate near-miss: a zero fraction is not written, so the text
  // does not come back.
  if (chance(30)) text += "." + (chance(20) ? std::string("000000") : number(0, 999999, chance(90) ? 6 : 5));
  return text;
}

}  // namespace

// The direct reader of written forms accepts exactly what the facets
// accept, with the same value, on thousands of near-misses.
TEST(TimeValue, WrittenFormsReadLikeTheFacetsDo) {
  // The fixed seed repeats the same texts from run to run, though another standard library may
  // draw different ones.
  std::mt19937 random(20261214);
  int accepted[2] = {0, 0};
  for (int i = 0; i < 20000; ++i) {
    const bool duration = i % 2 == 1;
    const std::string text = timeValueNearlyWritten(random, duration);
    SCOPED_TRACE(text);
    if (duration) {
      time_duration expected(0, 0, 0), read(0, 0, 0);
      const bool facets = timeValueFacetReadsDuration(text, expected);
      ASSERT_EQ(facets, timeValueConverterReads(text, read));
      // Values are compared only for accepted texts, since a refusal gives no meaningful value.
      if (facets) {
        ASSERT_EQ(expected, read);
      }
      accepted[1] += facets;
    } else {
      ptime expected, read;
      const bool facets = timeValueFacetReadsTime(text, expected);
      ASSERT_EQ(facets, timeValueConverterReads(text, read));
      if (facets) {
        ASSERT_EQ(expected, read);
      }
      accepted[0] += facets;
    }
  }
  // Both kinds of text were accepted and refused many times over.
  EXPECT_GT(accepted[0], 1000);
  // Each kind gets 10000 texts, so fewer than 9000 accepted means more than 1000 refused. Without
  // these bounds, two readers that refuse everything would agree and pass.
  EXPECT_LT(accepted[0], 9000);
  EXPECT_GT(accepted[1], 1000);
  EXPECT_LT(accepted[1], 9000);
}
