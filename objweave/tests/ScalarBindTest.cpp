/*
 * Checks how single values pass between JSON and C++ members through a Binder. readValue decodes a
 * JSON text into a One<T> and returns what its member holds, while the enumeration and
 * shared-pointer tests also encode objects back. Both directions go through the same setBind, and
 * refusals are compared by their full message, which begins with the key.
 */
#include "BindTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using objweave::Binder;
using namespace objweavetest;

namespace {

// Holds one member under the key "v". The fallback is handed over by address, and a null address
// stands for a member without one.
template <class T>
struct One {
  T value{};
  T def{};
  bool required = false;
  void setBind(Binder* binder, bool) { binder->bind("v", value, required ? nullptr : &def); }
};

template <class T>
T readValue(const std::string& json, T def = T()) {
  // The fallback goes into def and not into value, so a result equal to it shows that the binder
  // copied it.
  One<T> one;
  one.def = def;
  decodeInto(parseJson(json), one);
  return one.value;
}

struct ScalarLevel {
  enum Type { Low, Mid, High };
  static const char* enum_str_info[];
  static const int enum_str_info_len = 3;
};
// Indexed by the enumerator's value, so the order must follow Type: High is 2 and reads "high".
const char* ScalarLevel::enum_str_info[] = {"low", "mid", "high"};

}  // namespace

TEST(ScalarBind, FlagsAcceptTwoSpellingsOfTrue) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {R"({"v": "TRUE"})", true}, {R"({"v": "true"})", true}, {R"({"v": "True"})", false},
      {R"({"v": "yes"})", false}, {R"({"v": "1"})", false},   {R"({"v": ""})", false},
      {R"({"v": 1})", true},      {R"({"v": false})", false}, {R"({"v": null})", true},
  };
  // The fallback is true, so an expected false proves the text was read as false; null gives true
  // because it takes the fallback.
  for (const auto& c : cases) EXPECT_EQ(readValue<bool>(c.first, true), c.second) << c.first;
}

TEST(ScalarBind, NumbersFromNumbersAndNumericStrings) {
  EXPECT_EQ(readValue<int>(R"({"v": "42"})"), 42);
  EXPECT_EQ(readValue<int>(R"({"v": " 7"})"), 7);
  // Reading an int takes the leading whole number and drops the rest: "3.9" gives 3, "12abc" gives
  // 12.
  EXPECT_EQ(readValue<int>(R"({"v": "3.9"})"), 3);
  EXPECT_EQ(readValue<int>(R"({"v": "12abc"})"), 12);
  EXPECT_EQ(readValue<int>(R"({"v": 42})"), 42);
  EXPECT_EQ(readValue<int>(R"({"v": -3})"), -3);
  EXPECT_EQ(readValue<unsigned int>(R"({"v": "4000000000"})"), 4000000000u);
  EXPECT_EQ(readValue<unsigned long>(R"({"v": 12345678901})"), 12345678901ul);
  EXPECT_EQ(readValue<double>(R"({"v": "1e3"})"), 1000.0);
  EXPECT_EQ(readValue<double>(R"({"v": 2})"), 2.0);
  EXPECT_FLOAT_EQ(readValue<float>(R"({"v": "0.25"})"), 0.25f);
  // A text that is no number is an error with its key, never a silent 0.
  EXPECT_EQ(parseErrorOf([] { readValue<int>(R"({"v": "x1"})"); }), "v cant not parse [x1] as int");
  EXPECT_EQ(parseErrorOf([] { readValue<double>(R"({"v": ""})"); }), "v cant not parse [] as double");
}

TEST(ScalarBind, TextAndRawJson) {
  EXPECT_EQ(readValue<std::string>(R"({"v": 5})"), Json::Value(5).asString());
  EXPECT_EQ(readValue<std::string>(R"({"v": true})"), "true");
  // Null counts as absent even for raw JSON, while an empty array is a value and replaces the
  // fallback.
  EXPECT_EQ(readValue<Json::Value>(R"({"v": null})", parseJson("[1]")), parseJson("[1]"));
  EXPECT_EQ(readValue<Json::Value>(R"({"v": []})", parseJson("[1]")), Json::Value(Json::arrayValue));
  EXPECT_EQ(readValue<Json::Value>(R"({"v": {"a": [1, "x"]}})"), parseJson(R"({"a": [1, "x"]})"));
}

TEST(ScalarBind, EnumerationsByName) {
  One<objweave::EnumHelper<ScalarLevel>> one;
  one.value.setValue(ScalarLevel::High);
  const Json::Value written = encodeOf(one);
  EXPECT_EQ(written, parseJson(R"({"v": "high"})"));
  One<objweave::EnumHelper<ScalarLevel>> back;
  decodeInto(written, back);
  EXPECT_EQ(back.value.getValue(), ScalarLevel::High);
  // Names match by exact case. The type's name in the message varies by compiler, so the
  // expectation asks typeid for it.
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(R"({"v": "HIGH"})"), back); }),
            std::string("v ") + typeid(ScalarLevel::Type).name() + " value is [HIGH]");

  // A value without a name cannot be written silently.
  one.value.setValue(static_cast<ScalarLevel::Type>(3));
  EXPECT_THROW(encodeOf(one), std::runtime_error);
}

TEST(ScalarBind, SharedStringsKeepTheirHolders) {
  struct Named {
    boost::shared_ptr<std::string> text = boost::make_shared<std::string>("own");
    boost::shared_ptr<std::string> fallback = boost::make_shared<std::string>("fallback");
    void setBind(Binder* binder, bool) { binder->bind("text", text, &fallback); }
  };
  Named absent;
  decodeInto(parseJson("{}"), absent);
  // Compares addresses: without the key, text shares the fallback's string instead of copying it.
  EXPECT_EQ(absent.text, absent.fallback);

  Named present;
  boost::shared_ptr<std::string> otherHolder = present.text;
  decodeInto(parseJson(R"({"text": "new"})"), present);
  // The new text is written into the string already held, so other holders see it.
  EXPECT_EQ(*otherHolder, "new");
  EXPECT_EQ(encodeOf(present), parseJson(R"({"text": "new"})"));
}

TEST(ScalarBind, OptionalScalars) {
  struct Optional {
    boost::shared_ptr<double> value;
    boost::shared_ptr<objweave::EnumHelper<ScalarLevel>> level;
    void setBind(Binder* binder, bool) {
      binder->bind("value", value);
      binder->bind("level", level);
    }
  };
  Optional empty;
  // No member is set, so nothing is written and the result is null rather than an empty object.
  EXPECT_EQ(encodeOf(empty), Json::Value());
  decodeInto(parseJson("{}"), empty);
  EXPECT_FALSE(empty.value);

  Optional shared;
  shared.value = boost::make_shared<double>(1.0);
  boost::shared_ptr<double> otherHolder = shared.value;
  decodeInto(parseJson(R"({"value": "2.5", "level": "mid"})"), shared);
  EXPECT_EQ(*shared.value, 2.5);
  // Unlike the shared string above, an optional double gets a new object: the other holder still
  // reads 1.0.
  EXPECT_EQ(*otherHolder, 1.0);
  EXPECT_EQ(shared.level->getValue(), ScalarLevel::Mid);
  EXPECT_EQ(encodeOf(shared), parseJson(R"({"value": 2.5, "level": "mid"})"));
  // The optional form names its key in its errors, as the others do.
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(R"({"value": "abc"})"), shared); }),
            "value cant not parse [abc] as double");
  EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(R"({"level": "MID"})"), shared); }),
            std::string("level ") + typeid(ScalarLevel::Type).name() + " value is [MID]");
}
