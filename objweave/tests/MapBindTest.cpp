/*
 * Maps are encoded to JSON objects, decoded again and compared, with dates, times, numbers and
 * text serving as keys and so as member names. Calendar covers members that have a default,
 * Required those that have none. The tests go through encodeOf, decodeInto or roundTrip and look
 * at the maps that come back, and in places at the JSON in between. The error cases compare whole
 * messages, so the path in front is pinned along with the wording.
 */
#include "BindTestSupport.h"
#include "testsupport/Times.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace testsupport::timenames;
using objweave::Binder;
using namespace objweavetest;

namespace {

using DateSets = std::map<date, std::set<date>>;

// Each member is its own default, so decoding a JSON that lacks it, or holds null for it, leaves
// the current content standing.
struct Calendar {
  DateSets days;
  std::vector<DateSets> dates;
  void setBind(Binder* binder, bool) {
    binder->bind("days", days, &days);
    binder->bind("dates", dates, &dates);
  }
};

// The null default makes the member required: if writing left it out, decoding would fail instead
// of passing for an empty map.
template <class M>
struct Required {
  M map;
  void setBind(Binder* binder, bool) { binder->bind("m", map, nullptr); }
};

// Reads the written text into a second, fresh object and returns what arrived there, so the input
// can reach the result only through the JSON. A caller that also checks the written form passes
// written.
template <class M>
M roundTrip(M map, Json::Value* written = nullptr) {
  Required<M> out;
  out.map = map;
  const Json::Value json = encodeOf(out);
  if (written) *written = json;
  // Through the text of the file, as a written configuration is read again.
  Required<M> in;
  decodeInto(parseJson(json.toStyledString()), in);
  return in.map;
}

}  // namespace

TEST(MapBind, DateKeyedSetsWriteAndReadBack) {
  Calendar calendar;
  // Indexing alone creates the key with an empty set, which has to come out as [] and not be
  // dropped.
  calendar.days[date(2021, 3, 4)];
  calendar.days[date(2021, 3, 5)] = {date(2021, 3, 6)};
  const Json::Value written = encodeOf(calendar);
  EXPECT_EQ(written["days"], parseJson(R"({"2021-03-04": [], "2021-03-05": ["2021-03-06"]})"));
  EXPECT_EQ(written["dates"], Json::Value(Json::arrayValue));

  Calendar back;
  // This day is not in the JSON read next: one day held plus two read make the three expected
  // below.
  back.days[date(2021, 1, 1)] = {date(2021, 1, 2)};
  decodeInto(written, back);
  // Decoding adds to the map and never empties it first.
  EXPECT_EQ(back.days.size(), 3u);
  EXPECT_EQ(back.days[date(2021, 3, 5)], std::set<date>{date(2021, 3, 6)});
  decodeInto(parseJson(R"({"days": {}})"), back);
  EXPECT_EQ(back.days.size(), 3u);

  // The empty object counts as an element, so the list gets two maps, the second with nothing in
  // it.
  decodeInto(parseJson(R"({"dates": [{"2021-03-04": []}, {}]})"), back);
  ASSERT_EQ(back.dates.size(), 2u);
  EXPECT_EQ(back.dates[0].size(), 1u);
  EXPECT_TRUE(back.dates[1].empty());
}

TEST(MapBind, ErrorsNameTheMember) {
  // Object keys stand bare in a path and list positions in brackets: the 5 inside the third map is
  // reported under dates.[2].2021-03-04.[0].
  const std::vector<std::pair<const char*, std::string>> cases = {
      {R"({"days": {"2021-3-4": []}})", "days.2021-3-4 cant not parse [2021-3-4] as date"},
      {R"({"days": {"2021-03-04": null}})", "days.2021-03-04 should be a list"},
      {R"({"days": []})", "days shoulbe be a object"},
      {R"({"dates": {}})", "dates should be a list"},
      {R"({"dates": [{}, {}, {"2021-03-04": [5]}]})", "dates.[2].2021-03-04.[0] error: jv=5"},
      {R"({"dates": [{}, 3]})", "dates.[1] shoulbe be a object"},
  };
  for (const auto& c : cases) {
    Calendar calendar;
    // One map is in place beforehand, so a list replaced or extended before the failure would show
    // as another size.
    calendar.dates.resize(1);
    EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(c.first), calendar); }), c.second) << c.first;
    EXPECT_EQ(calendar.dates.size(), 1u) << c.first;  // a failed list of maps is left untouched
  }
}

TEST(MapBind, EmptyMapsAreWrittenAsNullAndReadBack) {
  Json::Value written;
  EXPECT_TRUE(roundTrip(DateSets(), &written).empty());
  EXPECT_TRUE(written["m"].isNull());
  // A list of maps with an empty one in it, too.
  Required<std::vector<std::map<std::string, int>>> list;
  list.map = {{{"a", 1}}, {}};
  Required<std::vector<std::map<std::string, int>>> back;
  decodeInto(encodeOf(list), back);
  EXPECT_EQ(back.map, list.map);
  // A null member with a default still takes the default.
  Calendar calendar;
  calendar.days[date(2021, 1, 1)];
  decodeInto(parseJson(R"({"days": null})"), calendar);
  EXPECT_EQ(calendar.days.size(), 1u);
}

TEST(MapBind, TextKeysSurviveEscaping) {
  const std::map<std::string, int> texts{
      {"plain", 1}, {"quo\"te", 2}, {"back\\slash", 3}, {"line\nbreak", 4}, {"\xE4\xB8\xAD\xE6\x96\x87", 5}, {"", 6}};
  Json::Value written;
  EXPECT_EQ(roundTrip(texts, &written), texts);
  EXPECT_TRUE(written["m"].isMember("quo\\\"te"));  // the member name keeps the writer's escape

  // Member names of a hand-written file are taken as they stand.
  Required<std::map<std::string, int>> handWritten;
  decodeInto(parseJson(R"({"m": {"C:\\dir": 1, "a\"b": 2}})"), handWritten);
  EXPECT_EQ(handWritten.map, (std::map<std::string, int>{{"C:\\dir", 1}, {"a\"b", 2}}));
}

TEST(MapBind, NumberAndTimeKeysRoundTrip) {
  const std::map<int, std::string> numbers{{-5, "minus"}, {5, "five"}, {100, "hundred"}};
  EXPECT_EQ(roundTrip(numbers), numbers);

  const ptime morning = testsupport::at(8);
  // not_a_date_time has no calendar date to print, so it needs a text of its own to survive as a
  // key.
  const std::map<ptime, int> times{{ptime(boost::posix_time::not_a_date_time), 0}, {morning, 1}};
  Json::Value written;
  EXPECT_EQ(roundTrip(times, &written), times);
  EXPECT_EQ(written["m"], parseJson(R"({"not-a-date-time": 0, "2021-03-04 08:00:00": 1})"));

  const std::map<date, ptime> unsetValues{{date(2021, 3, 4), ptime(boost::posix_time::not_a_date_time)},
                                          {date(boost::gregorian::not_a_date_time), morning}};
  EXPECT_EQ(roundTrip(unsetValues), unsetValues);

  // Neither duration fits a time of day: 100 hours must not wrap round to 4, and minus 90 minutes
  // must keep its sign.
  const std::map<boost::posix_time::time_duration, int> durations{{boost::posix_time::hours(100), 1},
                                                                  {-boost::posix_time::minutes(90), 2}};
  EXPECT_EQ(roundTrip(durations), durations);
}
