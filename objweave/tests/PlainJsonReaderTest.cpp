/*
 * PlainJsonReader is held against jsoncpp: whatever text it takes, jsoncpp must take too and build
 * the identical tree, while it is free to refuse a text. plainReaderAgrees runs both readers on
 * one text and leaves the comparison to plainReaderSameTree; its result tells the caller whether
 * the plain reader took the text. The texts come from a fixed table and from PlainJsonTextWriter,
 * which draws random ones. A second group of tests parses over the value of an earlier text and
 * compares with a fresh parse. The last test swaps the global locale and has to put it back.
 */
#include "objweave/PlainJsonReader.h"
#include "testsupport/Random.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>
#include <string>
#include <vector>

namespace {

// Equal down to the representation: type, every double's bits (-0.0 is not
// 0.0), every string's bytes, every key.
::testing::AssertionResult plainReaderSameTree(const Json::Value& plain, const Json::Value& jsoncpp,
                                               const std::string& at = "root") {
  // Types come first because the number 1 can be held as signed, unsigned or real, and because the
  // accessors below are chosen by the type both sides share.
  if (plain.type() != jsoncpp.type()) {
    return ::testing::AssertionFailure() << at << ": type " << plain.type() << " where jsoncpp gives "
                                         << jsoncpp.type();
  }
  switch (plain.type()) {
    case Json::nullValue:
      return ::testing::AssertionSuccess();
    case Json::intValue:
      if (plain.asLargestInt() == jsoncpp.asLargestInt()) return ::testing::AssertionSuccess();
      break;
    case Json::uintValue:
      if (plain.asLargestUInt() == jsoncpp.asLargestUInt()) return ::testing::AssertionSuccess();
      break;
    case Json::realValue: {
      const double a = plain.asDouble();
      const double b = jsoncpp.asDouble();
      // Comparing bytes tells -0.0 from 0.0, which == would call equal.
      if (std::memcmp(&a, &b, sizeof a) == 0) return ::testing::AssertionSuccess();
      break;
    }
    case Json::booleanValue:
      if (plain.asBool() == jsoncpp.asBool()) return ::testing::AssertionSuccess();
      break;
    case Json::stringValue: {
      const char* aBegin = nullptr;
      const char* aEnd = nullptr;
      const char* bBegin = nullptr;
      const char* bEnd = nullptr;
      // Begin and end pointers carry the length, so bytes after a NUL inside the string are
      // compared too.
      plain.getString(&aBegin, &aEnd);
      jsoncpp.getString(&bBegin, &bEnd);
      if (std::string(aBegin, aEnd) == std::string(bBegin, bEnd)) return ::testing::AssertionSuccess();
      break;
    }
    case Json::arrayValue:
      // Each break out of the switch ends at the failure below, which prints both subtrees.
      if (plain.size() != jsoncpp.size()) break;
      for (Json::ArrayIndex i = 0; i < plain.size(); ++i) {
        // The path grows on the way down, so a mismatch is reported at a place such as root.a[2].
        const ::testing::AssertionResult same =
            plainReaderSameTree(plain[i], jsoncpp[i], at + "[" + std::to_string(i) + "]");
        if (!same) return same;
      }
      return ::testing::AssertionSuccess();
    case Json::objectValue: {
      // Equal name lists ensure that both lookups below find their member, so neither pointer is
      // null.
      if (plain.getMemberNames() != jsoncpp.getMemberNames()) break;
      for (const std::string& key : plain.getMemberNames()) {
        // Looking up by begin and end keeps a key with a NUL in it whole; the table below has such
        // a key.
        const ::testing::AssertionResult same = plainReaderSameTree(*plain.find(key.data(), key.data() + key.size()),
                                                                    *jsoncpp.find(key.data(), key.data() + key.size()),
                                                                    at + "." + key);
        if (!same) return same;
      }
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << at << ": " << plain.toStyledString() << " where jsoncpp gives "
                                       << jsoncpp.toStyledString();
}

// What the list file asks of jsoncpp: the text parses and nothing but blanks
// follows the value.
bool plainReaderJsoncppTakes(const std::string& text, Json::Value& value) {
  Json::Reader reader;
  if (!reader.parse(text.data(), text.data() + text.size(), value, true)) return false;
  // The parser stops at the end of the first value, so the rest is checked here. For "1 2" the
  // value ends at offset 1, the blank there passes, and the 2 at offset 2 makes the text refused.
  for (std::size_t i = static_cast<std::size_t>(value.getOffsetLimit()); i < text.size(); ++i) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// Whenever the plain reader takes a text, jsoncpp takes it too and builds the
// same tree; returns whether the plain reader took it.
bool plainReaderAgrees(const std::string& text) {
  Json::Value byJsoncpp;
  const bool jsoncppTakes = plainReaderJsoncppTakes(text, byJsoncpp);
  objweave::PlainJsonReader reader;
  Json::Value byPlain;
  const bool plainTakes = reader.parse(text.data(), text.data() + text.size(), byPlain);
  if (plainTakes) {
    // Only this direction is a failure. When the plain reader refuses, nothing is compared and the
    // caller judges the returned false. EXPECT is used since ASSERT cannot stand in a function
    // that returns a value.
    EXPECT_TRUE(jsoncppTakes) << "jsoncpp refuses what the plain reader took";
    if (jsoncppTakes) {
      EXPECT_TRUE(plainReaderSameTree(byPlain, byJsoncpp));
    }
  }
  return plainTakes;
}

TEST(PlainJsonReader, BuildsWhatJsoncppBuildsOrRefuses) {
  struct Case {
    // A std::string and not a char pointer, so that the row with a NUL inside can give its length
    // of 14 bytes.
    std::string text;
    bool plainTakes;
  };
  // The flag speaks of the plain reader alone; false does not say that jsoncpp refuses as well.
  // Surrogate escapes are refused, while the same kind of character in raw UTF-8 is taken. The
  // last two rows pin the nesting limit loosely: 200 levels pass and 300 do not.
  const std::vector<Case> cases = {
      // integers at the Int, Int64 and UInt64 limits and one past each
      {"0", true},
      {"-0", true},
      {"2147483647", true},
      {"2147483648", true},
      {"-2147483648", true},
      {"-2147483649", true},
      {"4294967296", true},
      {"9223372036854775807", true},
      {"9223372036854775808", true},
      {"-9223372036854775808", true},
      {"-9223372036854775809", true},
      {"18446744073709551615", true},
      {"18446744073709551616", true},
      {"18446744073709551619", true},
      {"184467440737095516150", true},
      {"99999999999999999999999999999999", true},
      {"007", true},
      {"-007", true},
      {"00", true},
      // doubles
      {"1.0", true},
      {"-0.0", true},
      {"0.1", true},
      {"1e5", true},
      {"1E-3", true},
      {"1e+5", true},
      {"-2.5e-7", true},
      {"00.5", true},
      {"1.7976931348623157e308", true},
      {"4.9406564584124654e-324", true},
      {"2.2250738585072014e-308", true},
      {"0.30000000000000004", true},
      {"123456789012345678901234567890.123456789", true},
      {"1e400", false},
      {"-1e400", false},
      {"1e-400", false},
      {"1.", false},
      {"-", false},
      {".5", false},
      {"-.5", false},
      {"1e", false},
      {"1e+", false},
      {"+1", false},
      {"1.5.3", false},
      {"0x10", false},
      {"NaN", false},
      {"Infinity", false},
      // strings
      {"\"\"", true},
      {"\"plain text\"", true},
      {"\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", true},
      {"\"\\u0041\\u00e9\\u4e2d\\uFFFF\\u0000 end\"", true},
      {"\"\\ud83d\\ude00\"", false},
      {"\"\\udc00\"", false},
      {"\"\\u12\"", false},
      {"\"\\u12g4\"", false},
      {"\"\\x\"", false},
      {"\"raw \t tab \x01 and \x1f controls\"", true},
      {std::string("\"nul \0 inside\"", 14), true},
      {"\"\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\"", true},
      {"\"\xFF\xFE not UTF-8\"", true},
      {"\"unterminated", false},
      {"\"ends in \\", false},
      // words
      {"true", true},
      {"false", true},
      {"null", true},
      {"tru", false},
      {"truex", false},
      {"nul", false},
      // containers
      {"{}", true},
      {"[]", true},
      {" { } ", true},
      {"[[], {}, [[]], {\"\": {}}]", true},
      {"{\"a\": [1, -1, 1.5, \"x\", true, false, null, {\"b\": []}]}", true},
      {"{\"a\": 1, \"a\": 2}", true},
      {"{\"a\": {\"x\": 1}, \"b\": 0, \"a\": {\"y\": 2}}", true},
      {"{\"a\": [1, 2], \"a\": \"text\"}", true},
      {"{\"k\\u0041\\n\": 1, \"kA\\n\": 2}", true},
      {"{\"\\u0000\": 1, \"\": 2}", true},
      {"{\"" + std::string(100, 'k') + "\": 1, \"" + std::string(64, 'k') + "\": 2}", true},
      {"\n\t{\r\n \"a\"\t:\n1 ,\"b\" : [ 1 , 2 ] }\r\n", true},
      {"[1, 2, ]", false},
      {"{\"a\": 1, }", false},
      {"{\"\": 1, }", false},
      {"[1,, 2]", false},
      {"[1 2]", false},
      {"{\"a\" 1}", false},
      {"{\"a\": 1 \"b\": 2}", false},
      {"{a: 1}", false},
      {"{1: 1}", false},
      {"{\"a\": }", false},
      {"[", false},
      {"{", false},
      {"{\"a\": 1", false},
      {"[1]]", false},
      {"{} {}", false},
      {"1 2", false},
      {"", false},
      {"  ", false},
      {"[1] // note", false},
      {"{\"a\": /* note */ 1}", false},
      {"[true\"x\"]", false},
      {std::string(300, '[') + std::string(300, ']'), false},
      {std::string(200, '[') + std::string(200, ']'), true},
  };
  for (const Case& c : cases) {
    // The failures raised inside plainReaderAgrees do not name the text, so the trace adds it.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.plainTakes, plainReaderAgrees(c.text));
  }
}

// Random trees written out in varied but plain forms (spacing, escapes,
// number spellings) and read back by both readers.
class PlainJsonTextWriter {
 public:
  // All the write methods draw from the one random_, so an extra draw anywhere changes the texts
  // that follow for the same seed.
  explicit PlainJsonTextWriter(std::uint32_t seed) : random_(seed) {}

  // depth is the number of container levels still allowed; at 0 only scalars come out.
  std::string value(int depth) {
    std::string text;
    writeValue(text, depth);
    return text;
  }

 private:
  void blanks(std::string& text) {
    // These are the same four blanks that plainReaderJsoncppTakes lets follow a value.
    static const char kBlanks[] = {' ', '\t', '\n', '\r'};
    while (random_.chance(20)) text += kBlanks[random_.below(4)];
  }

  void writeValue(std::string& text, int depth) {
    blanks(text);
    // Kinds 6 and 7 are the containers. At depth 0 the draw stops at 5, which ends the recursion,
    // as each container passes on a depth one lower.
    const int kind = random_.below(depth > 0 ? 8 : 6);
    switch (kind) {
      case 0: text += random_.chance(50) ? "true" : (random_.chance(50) ? "false" : "null"); break;
      case 1: writeInteger(text); break;
      case 2: writeReal(text); break;
      case 3: writeNumberSpelling(text); break;
      case 4:
      case 5: writeString(text); break;
      case 6: writeArray(text, depth - 1); break;
      default: writeObject(text, depth - 1); break;
    }
    blanks(text);
  }

  void writeInteger(std::string& text) {
    // Around each limit jsoncpp's types change at.
    static const std::uint64_t kEdges[] = {0, 2147483647ull, 4294967295ull, 9223372036854775807ull,
                                           18446744073709551615ull};
    std::uint64_t magnitude = kEdges[random_.below(5)];
    const int step = random_.between(-3, 3);
    // The step is widened with its sign and then added modulo 2^64, so it can cross either end: 0
    // with a step of -1 becomes 18446744073709551615, and that limit with a step of 1 becomes 0.
    magnitude += static_cast<std::uint64_t>(static_cast<std::int64_t>(step));
    if (random_.chance(30)) magnitude = static_cast<std::uint64_t>(random_.between(0, 1000000));
    // The sign is put before any magnitude, so -0 and numbers below the Int64 range turn up as
    // well.
    if (random_.chance(40)) text += '-';
    text += std::to_string(magnitude);
  }

  void writeReal(std::string& text) {
    std::uint64_t bits = 0;
    // Four draws of 16 bits fill all 64, so the exponent varies as freely as the digits and both
    // very large and very small reals appear.
    for (int i = 0; i < 4; ++i) bits = (bits << 16) | static_cast<std::uint64_t>(random_.below(1 << 16));
    double real = 0;
    std::memcpy(&real, &bits, sizeof real);
    // JSON has no spelling for NaN or the infinities. NaN differs from itself, and an infinity
    // minus itself is NaN, which is not 0; both are replaced.
    if (real != real || real - real != 0) real = 1.5;
    char buffer[64];
    if (random_.chance(50)) {
      // Seventeen significant digits are enough to identify a double, though often more than it
      // needs; the other branch writes the shortest text that reads back as the same value.
      std::snprintf(buffer, sizeof buffer, "%.17g", real);
      text += buffer;
    } else {
      const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, real);
      // to_chars writes no terminating NUL, so the text is bounded by the end pointer.
      text.append(buffer, end.ptr);
    }
  }

  // Builds a number from digits and not from a value, which gives leading zeros, integer parts of
  // up to 25 digits, beyond the 20 of the UInt64 limit, and exponents of up to three digits. Some,
  // such as 1e999, are out of a double's range and are refused.
  void writeNumberSpelling(std::string& text) {
    if (random_.chance(30)) text += '-';
    text += digits(random_.between(1, 25));
    if (random_.chance(50)) text += "." + digits(random_.between(1, 20));
    if (random_.chance(50)) {
      text += random_.chance(50) ? 'e' : 'E';
      if (random_.chance(60)) text += random_.chance(50) ? '+' : '-';
      text += digits(random_.between(1, 3));
    }
  }

  std::string digits(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + random_.below(10));
    return out;
  }

  void writeString(std::string& text) {
    // Each piece is one the plain reader accepts inside a string: escapes, raw control bytes,
    // UTF-8 sequences, and brackets, commas and colons that must not be read as structure. A piece
    // that it refuses, such as a surrogate escape, would lower the count of texts taken.
    static const char* const kPieces[] = {"a",      "Z",      " ",      "\\\"",     "\\\\",    "\\/",
                                          "\\b",    "\\f",    "\\n",    "\\r",      "\\t",     "\\u0041",
                                          "\\u00e9", "\\u4E2D", "\\u0000", "\x01",     "\t",      "\x7f",
                                          "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "/", "{", "[", ",", ":"};
    text += '"';
    const int length = random_.below(12);
    for (int i = 0; i < length; ++i) text += kPieces[random_.below(static_cast<int>(sizeof kPieces / sizeof *kPieces))];
    text += '"';
  }

  void writeArray(std::string& text, int depth) {
    text += '[';
    const int size = random_.below(5);
    for (int i = 0; i < size; ++i) {
      if (i > 0) text += ',';
      writeValue(text, depth);
    }
    // Elements write the blanks around themselves, so an empty array needs its own call to get
    // forms such as "[ ]".
    if (size == 0) blanks(text);
    text += ']';
  }

  void writeObject(std::string& text, int depth) {
    text += '{';
    const int size = random_.below(5);
    for (int i = 0; i < size; ++i) {
      if (i > 0) text += ',';
      blanks(text);
      // Few distinct keys, so that some repeat.
      text += random_.chance(50) ? "\"id\"" : (random_.chance(50) ? "\"k\\u0041\"" : "\"kA\"");
      blanks(text);
      text += ':';
      writeValue(text, depth);
    }
    if (size == 0) blanks(text);
    text += '}';
  }

  testsupport::Random random_;
};

TEST(PlainJsonReader, AgreesWithJsoncppOnRandomTexts) {
  PlainJsonTextWriter writer(20261214);
  int taken = 0;
  // More than 4000 * 3 / 4 = 3000 texts have to be taken for the check at the end to pass.
  const int kTexts = 4000;
  for (int i = 0; i < kTexts; ++i) {
    const std::string text = writer.value(4);
    SCOPED_TRACE(text);
    if (plainReaderAgrees(text)) ++taken;
    // The first disagreement ends the loop, so its trace is not buried under those of later texts.
    if (::testing::Test::HasFailure()) break;
  }
  // Refusals are numbers out of range only; most texts must take the plain
  // way or this compares nothing.
  EXPECT_GT(taken, kTexts * 3 / 4);
}

// Reading a text over the value of an earlier one gives what reading it
// afresh gives: members the new text lacks go, repeated keys keep the later
// value, arrays grow and shrink, values change kind.
::testing::AssertionResult plainReaderOverAgrees(objweave::PlainJsonReader& reader, Json::Value& over,
                                                 const std::string& text) {
  Json::Value fresh;
  // A new reader and a null value make the reference, free of anything kept from earlier texts.
  const bool freshTakes = objweave::PlainJsonReader().parse(text.data(), text.data() + text.size(), fresh);
  const bool overTakes = reader.parseOver(text.data(), text.data() + text.size(), over);
  if (freshTakes != overTakes) return ::testing::AssertionFailure() << "read over, the text is taken: " << overTakes;
  if (!overTakes) {
    // What a refused text leaves in the value is not compared, so the next text starts from null.
    // In the sequence with "[1, 2" the text after it is therefore read over null.
    over = Json::Value();
    return ::testing::AssertionSuccess();
  }
  return plainReaderSameTree(over, fresh);
}

TEST(PlainJsonReader, ReadsOverAnEarlierValueAsAfresh) {
  // Each text is read over the result of the one before it. In the second sequence the repeated
  // "a" must end as {"y":3}, with the x of its first occurrence gone as well as the members left
  // from the text before.
  const std::vector<std::vector<std::string>> sequences = {
      {R"({"a":1,"b":{"x":[1,2,3]},"c":"t"})", R"({"a":"s","b":{"x":[4]}})", R"({"b":{"x":[],"y":null},"a":2})"},
      {R"({"a":{"x":1,"y":2}})", R"({"a":{"x":1},"a":{"y":3}})", R"({"a":{"y":3,"y":4}})", R"({"a":{}})"},
      {R"([{"k":1},{"k":2},{"k":3}])", R"([{"k":1,"j":0},[1]])", R"([])", R"([{"k":1}])", R"({"k":[1]})"},
      {R"({"a":1})", R"({"a":1.5e3,"b":true})", "[1, 2", R"({"a":false})", "7", R"({"a":[{"b":{}}]})"},
      // Elements one array drops are read over where another one grows.
      {R"({"a":[{"x":1},{"y":[2]}],"n":"s"})", R"({"n":"s","a":[{"x":1}],"b":[]})",
       R"({"b":[[3],{"y":{"z":1}},{"x":2}],"a":[{"x":"t"},{}]})", R"({"b":[],"a":[]})", R"({"a":[[],{"y":[2]}]})"},
  };
  for (const std::vector<std::string>& sequence : sequences) {
    // Reader and value live for a whole sequence, so what either keeps from one text meets the
    // next, but nothing passes between sequences.
    objweave::PlainJsonReader reader;
    Json::Value over;
    for (const std::string& text : sequence) EXPECT_TRUE(plainReaderOverAgrees(reader, over, text)) << text;
  }
}

TEST(PlainJsonReader, ReadsRandomTextsOverOneAnotherAsAfresh) {
  PlainJsonTextWriter writer(20261215);
  // One reader and one value serve all 4000 texts, which lets leftovers build up; ASSERT stops at
  // the first text that differs from a fresh parse.
  objweave::PlainJsonReader reader;
  Json::Value over;
  for (int i = 0; i < 4000; ++i) {
    const std::string text = writer.value(4);
    ASSERT_TRUE(plainReaderOverAgrees(reader, over, text)) << text;
  }
}

// Under a global locale whose decimal point is not '.', jsoncpp reads reals
// otherwise; the plain reader leaves every real to it and still takes the rest.
TEST(PlainJsonReader, LeavesRealsToJsoncppUnderAnotherDecimalPoint) {
  struct PlainReaderCommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes ownership of the facet, so the bare new needs no delete. The call returns the
  // previous global locale, kept here to be restored.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new PlainReaderCommaPoint));
  // One real is enough for the whole text to be refused, and the next case shows that a real
  // without a decimal point counts too.
  EXPECT_FALSE(plainReaderAgrees("[1, 1.5]"));
  EXPECT_FALSE(plainReaderAgrees("1e5"));
  // Integers do not depend on the decimal point, and the "1.5" here is a string, so this text is
  // still taken.
  EXPECT_TRUE(plainReaderAgrees("{\"a\": [1, -2, 18446744073709551615, \"1.5\"]}"));
  // The global locale is shared by the whole process, so it must go back before other tests run.
  // The checks above are EXPECT, which lets a failing one still reach this line.
  std::locale::global(before);
  // Taken again once the locale is back, so the refusal is not fixed for the rest of the process.
  EXPECT_TRUE(plainReaderAgrees("[1, 1.5]"));
}

}  // namespace
