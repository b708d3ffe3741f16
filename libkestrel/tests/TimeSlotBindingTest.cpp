/*
 * Checks how time slots are read from JSON and written back through their bindings, including
 * defaults, the cut of the efficiency value and the exact error texts. Most tests build a JSON
 * text, decode it into a slot or into a small holder, and compare fields or the reported message.
 * The holders put a slot inside a list or behind a shared pointer, which is what gives the errors
 * their key paths. Encoding is covered too, and it changes the slot it writes, so the order of
 * checks around it matters.
 */
#include "libkestrel/time/PlainTimeSlot.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "objweave/Binder.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <json/reader.h>
#include <log4cplus/loglevel.h>

#include <string>
#include <vector>

namespace {

using namespace testsupport::timenames;
using testsupport::at;
using testsupport::encodeOf;
using testsupport::parseJson;
using utility::TimeSlot;
using utility::TimeSlotWithEfficiency;

// Decodes over the object as it stands: members whose keys are absent keep the values they had
// before the call.
template <class T>
void decode(const std::string& text, T* object) {
  testsupport::decodeInto(parseJson(text), *object);
}

// What decoding a T from `text` reports, or "" when it succeeds.
template <class T>
std::string decodeError(const std::string& text) {
  T object;
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { decode(text, &object); });
  // Any exception other than ParseErrorException fails the test here, with its type in the
  // message, but its text is still returned.
  EXPECT_TRUE(!thrown.thrown || thrown.as<objweave::ParseErrorException>() != nullptr) << thrown.type;
  return thrown.what;
}

// Takes the value already cut to whole ten-thousandths and divides in float before widening. The
// result carries single-precision error: 8500 gives the float nearest 0.85, which is not the
// double 0.85, so tests can compare exactly.
double cutToFourDecimals(unsigned tenThousandths) {
  return static_cast<double>(static_cast<float>(tenThousandths) / 10000.0f);
}

// A resource calendar and a strategy setting, as their owners bind them.
struct Calendar {
  std::vector<TimeSlotWithEfficiency> slots;
  void setBind(objweave::Binder* binder, bool) { binder->bind("availableTimes", slots, nullptr); }
};
struct Window {
  // Stays null until a window object is decoded, which lets the tests tell an absent window from a
  // present one.
  boost::shared_ptr<libkestrel::TimeSlot> window;
  void setBind(objweave::Binder* binder, bool) { binder->bind("window", window); }
};

// The two required keys without braces, so that each test can wrap them and append further keys.
const char* const kTimes = R"("timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 12:00:00")";

TEST(TimeSlotBindingTest, ReadsACalendarEntry) {
  TimeSlotWithEfficiency slot;
  decode(std::string("{") + kTimes +
             R"(, "shift": "day", "blockCount": 3, "tags": ["frozen"], "processEfficiency": 0.57})",
         &slot);
  EXPECT_EQ(slot.begin_time_, at(8));
  EXPECT_EQ(slot.end_time_, at(12));
  ASSERT_TRUE(slot.shift);
  EXPECT_EQ(*slot.shift, "day");
  EXPECT_EQ(slot.blockCount, 3u);
  EXPECT_TRUE(slot.tags.test(TimeSlot::frozen));
  EXPECT_EQ(slot.tags.count(), 1u);
  EXPECT_EQ(slot.efficiency, cutToFourDecimals(5699));  // 0.57 * 10000.0 falls just below 5700
  // The JSON above names none of these three, so they show the values of a default slot.
  EXPECT_TRUE(slot.valid);
  EXPECT_FALSE(slot.locked);
  EXPECT_FALSE(slot.parent);
}

TEST(TimeSlotBindingTest, AbsentKeysKeepTheDefaults) {
  TimeSlotWithEfficiency slot;
  decode(std::string("{") + kTimes + "}", &slot);
  // A slot without a count stands for one block at full efficiency, with no tags and no shift
  // name.
  EXPECT_EQ(slot.blockCount, 1u);
  EXPECT_TRUE(slot.tags.none());
  EXPECT_FALSE(slot.shift);
  EXPECT_EQ(slot.efficiency, 1.0);

  // Equal times make a valid empty slot; a null shift leaves the name unset.
  TimeSlot empty;
  decode(R"({"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 08:00:00", "shift": null})", &empty);
  EXPECT_EQ(empty.getDur(), hours(0));
  EXPECT_FALSE(empty.shift);
}

TEST(TimeSlotBindingTest, EfficiencyIsCutToFourDecimalsAtSinglePrecision) {
  // 0.123456 is 1234.56 ten-thousandths and becomes 1234, where rounding would give 1235. Whole
  // numbers such as 2 are accepted and come through unchanged.
  const struct {
    const char* json;
    double expected;
  } cases[] = {
      {"0.57", cutToFourDecimals(5699)},
      {"0.123456", cutToFourDecimals(1234)},
      {"0.85", cutToFourDecimals(8500)},
      {"1.0", 1.0},
      {"2", 2.0},
  };
  for (const auto& c : cases) {
    TimeSlotWithEfficiency slot;
    decode(std::string("{") + kTimes + ", \"processEfficiency\": " + c.json + "}", &slot);
    EXPECT_EQ(slot.efficiency, c.expected) << c.json;
  }
  // Guards the table itself: if the helper gave the plain double, the 0.85 row could not tell
  // single from double precision.
  EXPECT_NE(cutToFourDecimals(8500), 0.85);
}

TEST(TimeSlotBindingTest, UnknownTagIsLoggedAndSkipped) {
  // Has to exist before the decode, since the unknown tag shows up only in the log and not as an
  // error.
  testsupport::LogCapture log;
  TimeSlot slot;
  decode(std::string("{") + kTimes + R"(, "tags": ["night", "frozen"]})", &slot);
  // The known tag comes after the unknown one, so this shows that reading goes on past it.
  EXPECT_TRUE(slot.tags.test(TimeSlot::frozen));
  EXPECT_EQ(slot.tags.count(), 1u);
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "不支持的tag:night 受支持的列表参考:,frozen"));
  EXPECT_FALSE(log.contains("tag:frozen"));
}

TEST(TimeSlotBindingTest, BadEntriesNameTheirKeyPath) {
  // The path joins the outer key, the zero-based index and the failing key with dots, so the
  // second entry's end time is availableTimes.[1].timeEnd. A begin later than the end is reported
  // at timeEnd, and "+infinity" parses as a time, so it fails only in that comparison. An unknown
  // key is reported at its entry, and keys are case-sensitive, as blockcount shows.
  const struct {
    std::string json;
    std::string error;
  } cases[] = {
      {R"({"availableTimes": [{"timeEnd": "2021-03-04 12:00:00"}]})", "availableTimes.[0].timeBegin not found"},
      {R"({"availableTimes": [{"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 12:00"}]})",
       "availableTimes.[0].timeEnd cant not parse [2021-03-04 12:00] as time"},
      {std::string(R"({"availableTimes": [{)") + kTimes + R"(}, {"timeBegin": "2021-03-04 12:00:00",)" +
           R"( "timeEnd": "2021-03-04 11:59:59"}]})",
       "availableTimes.[1].timeEnd 时间范围错误，开始时间:2021-03-04 12:00:00 晚于结束时间:2021-03-04 11:59:59"},
      {R"({"availableTimes": [{"timeBegin": "+infinity", "timeEnd": "2021-03-04 12:00:00"}]})",
       "availableTimes.[0].timeEnd 时间范围错误，开始时间:+infinity 晚于结束时间:2021-03-04 12:00:00"},
      {std::string(R"({"availableTimes": [{)") + kTimes + R"(, "processEfficiency": 0}]})",
       "availableTimes.[0].processEfficiency processEfficiency must lie between 0.0001 and 1.8e15, got 0"},
      {std::string(R"({"availableTimes": [{)") + kTimes + R"(, "processEfficiency": -0.5}]})",
       "availableTimes.[0].processEfficiency processEfficiency must lie between 0.0001 and 1.8e15, got -0.5"},
      {std::string(R"({"availableTimes": [{)") + kTimes + R"(, "processEfficiency": 0.00001}]})",
       "availableTimes.[0].processEfficiency processEfficiency must lie between 0.0001 and 1.8e15, got 1e-05"},
      {std::string(R"({"availableTimes": [{)") + kTimes + R"(, "blockcount": 2}]})",
       "availableTimes.[0] unknown json key:[blockcount]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeError<Calendar>(c.json), c.error) << c.json;
  }
}

TEST(TimeSlotBindingTest, WritesTheBoundKeys) {
  TimeSlotWithEfficiency slot(at(8), at(12), 2, true, 0.57, boost::make_shared<std::string>("day"), hours(0), {});
  slot.tags.set(TimeSlot::frozen);
  // Encoding is not read-only: the JSON receives 0.57, and the slot's own efficiency is cut
  // afterwards. Build a new slot where the uncut value is needed again.
  const Json::Value json = encodeOf(slot);
  EXPECT_EQ(json["timeBegin"].asString(), "2021-03-04 08:00:00");
  EXPECT_EQ(json["timeEnd"].asString(), "2021-03-04 12:00:00");
  EXPECT_EQ(json["shift"].asString(), "day");
  EXPECT_EQ(json["blockCount"].asUInt64(), 2u);
  EXPECT_TRUE(json["tags"].isArray());
  EXPECT_EQ(json["tags"].size(), 0u);                   // tag bits are not written back
  EXPECT_EQ(json["processEfficiency"].asDouble(), 0.57);  // written before the cut
  EXPECT_EQ(slot.efficiency, cutToFourDecimals(5699));   // cut afterwards, also when writing

  TimeSlot unnamed(at(8), at(12), 1, true, {}, hours(0), {});
  // An unset shift name leaves the key out instead of writing null.
  EXPECT_FALSE(encodeOf(unnamed).isMember("shift"));

  // What was written reads back to the same slot.
  TimeSlotWithEfficiency back;
  objweave::JsonDecodeBinder decoder;
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(json, &back, &decoder);
  EXPECT_EQ(back.begin_time_, slot.begin_time_);
  EXPECT_EQ(back.end_time_, slot.end_time_);
  EXPECT_EQ(*back.shift, "day");
  // Equal because both sides have been cut, the slot while it was written and this one while it
  // was read. Tags are not compared, since the frozen bit was never written.
  EXPECT_EQ(back.efficiency, slot.efficiency);
}

TEST(PlainTimeSlotBindingTest, BindsAsAnOptionalRecord) {
  Window holder;
  decode(R"({"window": {"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 12:00:00"}})", &holder);
  ASSERT_TRUE(holder.window);
  EXPECT_EQ(holder.window->time_begin, at(8));
  EXPECT_EQ(holder.window->time_end, at(12));

  // Holding a second reference keeps the old object alive, so the comparison below proves that
  // null left the same object in place and did not clear or replace it.
  const auto before = holder.window;
  decode(R"({"window": null})", &holder);
  EXPECT_EQ(holder.window, before);

  const Json::Value written = encodeOf(holder);
  EXPECT_EQ(written["window"]["timeBegin"].asString(), "2021-03-04 08:00:00");
  EXPECT_EQ(written["window"]["timeEnd"].asString(), "2021-03-04 12:00:00");
  // A null pointer writes no key at all, neither null nor an empty object.
  Window empty;
  EXPECT_FALSE(encodeOf(empty).isMember("window"));
}

TEST(PlainTimeSlotBindingTest, ErrorsNameTheSlotsKeyInFrontOfTheirOwn) {
  EXPECT_EQ(decodeError<Window>(R"({"window": {"timeBegin": "2021-03-04 08:00:00"}})"), "window.timeEnd not found");
  // The hour needs two digits. Both times are bad here, and only the first failure, timeBegin, is
  // reported.
  EXPECT_EQ(decodeError<Window>(R"({"window": {"timeBegin": "2021-03-04 8:00:00", "timeEnd": "x"}})"),
            "window.timeBegin cant not parse [2021-03-04 8:00:00] as time");
  // An unknown key is reported at the slot, so the path ends at window and the key stands in
  // brackets.
  EXPECT_EQ(decodeError<Window>(std::string(R"({"window": {)") + kTimes + R"(, "day": 1}})"),
            "window unknown json key:[day]");
  EXPECT_EQ(decodeError<Window>(
                R"({"window": {"timeBegin": "2021-03-04 12:00:00", "timeEnd": "2021-03-04 08:00:00"}})"),
            "window.timeEnd 时间范围错误，开始时间:2021-03-04 12:00:00 晚于结束时间:2021-03-04 08:00:00");
}

}  // namespace
