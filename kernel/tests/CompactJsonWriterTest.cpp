/*
 * Checks that aps::CompactJsonWriter produces the same bytes as jsoncpp's stream writer with fixed
 * settings. Most tests build a Json::Value, write it once through jsoncpp for the reference, and
 * once through the writer, either whole with value() or piece by piece with begin, key, scalar and
 * end calls. The inputs are seeded random trees, parsed texts with comments, and tables of edge
 * values. Times are compared with their text form instead, and the member order check with its
 * exact exception message. The writer buffers its output, so a test flushes it before reading the
 * stream.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "kernel/utility/CompactJsonWriter.h"
#include "libkestrel/time/TimeFormat.h"
#include "testsupport/Thrown.h"

namespace {

// What the result files were written with before the writer of their own:
// the reference its bytes are checked against.
std::string compactJsonByJsoncpp(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["emitUTF8"] = true;
  builder["indentation"] = "";
  // Together with the "decimal" type this means two digits after the point, not two significant
  // digits: 1.0 / 3.0 becomes 0.33.
  builder["precision"] = 2;
  builder["precisionType"] = "decimal";
  return Json::writeString(builder, value);
}

// Hands the whole tree to the writer in a single value() call. The flush has to come before
// out.str(), or the text still held in the buffer would be lacking.
std::string compactJsonWhole(const Json::Value& value) {
  std::ostringstream out;
  aps::CompactJsonWriter writer(out);
  writer.value(value);
  writer.flush();
  return out.str();
}

// Lets the caller drive the writer call by call and returns the bytes. The callback must close
// what it opens but need not flush.
std::string compactJsonPieces(const std::function<void(aps::CompactJsonWriter&)>& write) {
  std::ostringstream out;
  aps::CompactJsonWriter writer(out);
  write(writer);
  writer.flush();
  return out.str();
}

// The third argument of parse keeps the comments on the values. A failure is reported with
// EXPECT_TRUE because gtest's ASSERT macros return without a value and cannot be used in a
// function that returns one.
Json::Value compactJsonParsedWithComments(const std::string& text) {
  Json::Value value;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, value, true)) << text;
  return value;
}

// Draws random JSON trees from one engine, so a seed reported by a failing test rebuilds the same
// tree with the same standard library. Adding or reordering draws changes what each seed yields.
class CompactJsonRandom {
 public:
  explicit CompactJsonRandom(unsigned seed) : engine_(seed) {}

  Json::Value value(int depth) {
    // Cases 7 and 8 are the containers. At depth 0 the draw covers only 0 to 6, so nothing but
    // scalars come out and the recursion ends.
    switch (pick(depth > 0 ? 9 : 7)) {
      case 0:
        return Json::Value();
      case 1:
        return Json::Value(pick(2) == 0);
      case 2:
        return integer();
      case 3:
        return real();
      case 4:
      case 5:
      case 6:
        return Json::Value(text());
      case 7: {
        Json::Value list(Json::arrayValue);
        for (int i = pick(4); i > 0; --i) list.append(value(depth - 1));
        return list;
      }
      default: {
        Json::Value object(Json::objectValue);
        // A name drawn twice overwrites the earlier member, so four draws may leave fewer than
        // four members. Names can also be empty or hold escaped bytes.
        for (int i = pick(5); i > 0; --i) object[text()] = value(depth - 1);
        return object;
      }
    }
  }

 private:
  // Gives 0 to n - 1, both included, so n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

  Json::Value integer() {
    static const Json::Int64 kEdges[] = {0, -1, 1, 42, -9876543210LL, std::numeric_limits<Json::Int64>::min(),
                                         std::numeric_limits<Json::Int64>::max()};
    switch (pick(3)) {
      case 0:
        return Json::Value(kEdges[pick(7)]);
      case 1:
        // The three largest unsigned values, all beyond the range of Int64, so a writer that went
        // through a signed number would show a minus sign.
        return Json::Value(std::numeric_limits<Json::UInt64>::max() - static_cast<Json::UInt64>(pick(3)));
      default:
        return Json::Value(std::uniform_int_distribution<int>(-100000, 100000)(engine_));
    }
  }

  Json::Value real() {
    // Holds values near a rounding step of two decimals (0.005, 0.015), small ones that round to
    // zero (-0.004, -1e-20), very large ones, and the non-finite ones JSON has no number for.
    static const double kEdges[] = {0.0,    -0.0,   100.0,   1.0 / 3.0, 2.0 / 3.0, 0.005,   0.015,    -0.004,
                                    1e20,   -1e-20, 123.456, 0.1,       99.999,    1e300,   -2.5,     3.14159,
                                    NAN,    INFINITY, -INFINITY};
    if (pick(2) == 0) return Json::Value(kEdges[pick(sizeof kEdges / sizeof kEdges[0])]);
    // Dividing by up to ten million spreads the sizes: 12345 / 1e7 is about 0.0012, which two
    // decimals turn into zero.
    return Json::Value(std::uniform_real_distribution<double>(-1e6, 1e6)(engine_) / std::pow(10.0, pick(8)));
  }

  // Mostly plain text, with every byte kind that is escaped or passed raw.
  std::string text() {
    // "\xff" can never occur in valid UTF-8, while "\xc3\xa9" is one character of two bytes.
    static const char* const kPieces[] = {"a", "id", "名称", "炉子", "\"", "\\", "/", "\b", "\f", "\n", "\r", "\t",
                                          "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xff", " ", "operationId"};
    std::string text;
    for (int i = pick(5); i > 0; --i) text += kPieces[pick(sizeof kPieces / sizeof kPieces[0])];
    // A NUL would end a C string in kPieces, so it is appended as a single character.
    if (pick(8) == 0) text.push_back('\0');
    return text;
  }

  std::mt19937 engine_;
};

TEST(CompactJsonWriter, WritesEveryValueAsTheJsoncppWriterDid) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    CompactJsonRandom random(seed);
    const Json::Value value = random.value(4);
    // ASSERT stops at the first differing seed, since one difference is enough to trace and later
    // trees would only add noise.
    ASSERT_EQ(compactJsonByJsoncpp(value), compactJsonWhole(value)) << "seed " << seed;
  }
}

TEST(CompactJsonWriter, KeepsTheCommentsOfParsedInputWhereJsoncppPutThem) {
  const char* const texts[] = {
      "// head\n{\"b\": 1, // after b\n \"a\": [1, /* in */ 2, 3 // three\n], \"c\": {\"x\": \"y\" /* x */}}\n// tail",
      "[/* one */ 1, 2 // two\n, {\"k\": null}]",
      "{\"extra\": {\"cipInfo\": /* before */ {\"changeTypes\": [\"T\"]}}}",
  };
  for (const char* text : texts) {
    Json::Value value;
    Json::Reader reader;
    ASSERT_TRUE(reader.parse(text, value, true)) << text;
    EXPECT_EQ(compactJsonByJsoncpp(value), compactJsonWhole(value)) << text;
  }
}

// A document written piece by piece has the bytes of the same document
// written whole, however small the pieces and wherever the buffer spills.
TEST(CompactJsonWriter, WritesADocumentPieceByPieceAsItWouldWriteItWhole) {
  CompactJsonRandom random(7);
  Json::Value whole(Json::objectValue);
  std::ostringstream out;
  aps::CompactJsonWriter writer(out);
  writer.beginObject();
  // The names go in as "empty", "nothing", "records", "z", the ascending order in which jsoncpp
  // keeps the members of `whole`.
  writer.key("empty");
  writer.beginArray();
  writer.endArray();
  whole["empty"] = Json::Value(Json::arrayValue);
  writer.key("nothing");
  writer.beginObject();
  writer.endObject();
  whole["nothing"] = Json::Value(Json::objectValue);
  writer.key("records");
  writer.beginArray();
  Json::Value& records = whole["records"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < 6000; ++i) {
    Json::Value record(Json::objectValue);
    record["n"] = i;
    record["v"] = random.value(3);
    writer.value(record);
    records.append(record);
    // Six times, at 0, 1000 and so on to 5000, an object made by hand goes between whole values,
    // so separators are checked across both ways of writing.
    if (i % 1000 == 0) {
      writer.beginObject();
      writer.key("at");
      writer.value(Json::Value(i));
      writer.endObject();
      records.append(Json::Value(Json::objectValue))["at"] = i;
    }
  }
  writer.endArray();
  writer.key("z");
  writer.value(Json::Value("last"));
  whole["z"] = "last";
  writer.endObject();
  writer.flush();
  ASSERT_GT(out.str().size(), 128u * 1024) << "the buffer spilled more than once";
  EXPECT_EQ(compactJsonByJsoncpp(whole), out.str());
}

// Every typed scalar gives the bytes of the same value written whole, alone,
// as an element and as a member.
TEST(CompactJsonWriter, TypedScalarsGiveTheBytesOfTheEquivalentValue) {
  // Pairs a value for the reference writer with the typed call that must give the same bytes.
  struct Case {
    Json::Value same;
    std::function<void(aps::CompactJsonWriter&)> write;
  };
  std::vector<Case> cases;
  // 0.125 is exact in binary and so a true tie at two decimals, while 0.005 and 0.015 only lie
  // near one. 9007199254740993.0 is 2^53 + 1, which a double cannot hold, so the value tested is
  // 9007199254740992.
  const double reals[] = {0.0,
                          -0.0,
                          0.1,
                          33.333,
                          100.0,
                          5.0,
                          -3.0,
                          -1.0,
                          2.0 / 3.0,
                          1e21,
                          -1e21,
                          1e300,
                          999999999999999.0,
                          1e15,
                          -1e15,
                          9007199254740993.0,
                          0.005,
                          0.015,
                          0.125,
                          -0.004,
                          99.999,
                          -2.5,
                          1.0 / 3.0,
                          123456789.125,
                          NAN,
                          INFINITY,
                          -INFINITY,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::lowest()};
  for (double real : reals) cases.push_back({Json::Value(real), [real](aps::CompactJsonWriter& w) { w.real(real); }});
  // 4294967296 is 2^32, the first value that no longer fits 32 bits.
  for (std::uint64_t number : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{4294967296ULL},
                               std::numeric_limits<std::uint64_t>::max()}) {
    cases.push_back({Json::Value(Json::UInt64(number)), [number](aps::CompactJsonWriter& w) {
                       w.unsignedInteger(number);
                     }});
  }
  for (std::int64_t number : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0},
                              std::numeric_limits<std::int64_t>::max()}) {
    cases.push_back({Json::Value(Json::Int64(number)), [number](aps::CompactJsonWriter& w) { w.integer(number); }});
  }
  // "a\0b" needs its length given, or the string would end at the NUL and hold only "a".
  for (const std::string& text : {std::string(), std::string("a\"b\\c\n\t\x01\x1f/"), std::string("名称 炉子"),
                                  std::string("a\0b", 3), std::string("\xff\xc3\xa9")}) {
    cases.push_back({Json::Value(text), [text](aps::CompactJsonWriter& w) { w.text(text); }});
  }
  // Each byte kind at every place of texts tested bytewise, as two halves
  // that may overlap, as whole blocks, and as blocks whose last one overlaps
  // the one before it.
  for (const char kind : {'"', '\\', '\0', '\x01', '\x1f', ' ', '\x7f', '\x80', '\xff'}) {
    for (const std::size_t size : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 19, 31, 32, 33}) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text[at] = kind;
        // The text is captured by copy, because the case runs after this loop's string is gone.
        cases.push_back({Json::Value(text), [text](aps::CompactJsonWriter& w) { w.text(text); }});
      }
    }
  }
  cases.push_back({Json::Value(true), [](aps::CompactJsonWriter& w) { w.boolean(true); }});
  cases.push_back({Json::Value(false), [](aps::CompactJsonWriter& w) { w.boolean(false); }});
  cases.push_back({Json::Value(), [](aps::CompactJsonWriter& w) { w.null(); }});

  for (const Case& c : cases) {
    SCOPED_TRACE(compactJsonByJsoncpp(c.same));
    EXPECT_EQ(compactJsonByJsoncpp(c.same), compactJsonPieces(c.write));
    EXPECT_EQ(compactJsonByJsoncpp(c.same), compactJsonWhole(c.same));
    Json::Value whole(Json::objectValue);
    // Appending to the null member turns it into an array. Two equal elements show the separator
    // between them, and "list" sorts before "one" as the calls below need.
    whole["list"].append(c.same);
    whole["list"].append(c.same);
    whole["one"] = c.same;
    EXPECT_EQ(compactJsonByJsoncpp(whole), compactJsonPieces([&c](aps::CompactJsonWriter& w) {
                w.beginObject();
                w.key("list");
                w.beginArray();
                c.write(w);
                c.write(w);
                w.endArray();
                w.key("one");
                c.write(w);
                w.endObject();
              }));
  }
}

// Parsed values keep their comments where the whole document has them when
// they are written whole into a frame made by hand, as members or elements.
TEST(CompactJsonWriter, AFrameKeepsTheCommentsOfWholeValuesWhereTheDocumentHasThem) {
  const Json::Value document = compactJsonParsedWithComments(
      "{\"a\": /* before a */ {\"x\": 1} // after a\n, \"b\": [/* first */ {\"y\": 2} /* one */, 3, \"z\" // "
      "last\n], \"c\": \"c\" /* after c */, \"d\": [1 /* only */],\n \"e\": /* plain */ 5 }");
  // These two arrays are opened by hand with beginArray, which is given no Json::Value and so no
  // comment. The comparison is only fair if the parsed arrays carry none in front.
  ASSERT_FALSE(document["b"].hasComment(Json::commentBefore));
  ASSERT_FALSE(document["d"].hasComment(Json::commentBefore));
  const std::string streamed = compactJsonPieces([&document](aps::CompactJsonWriter& w) {
    w.beginObject();
    // getMemberNames returns the names in the object's own sorted order, so the hand-made frame
    // follows the whole document.
    for (const std::string& name : document.getMemberNames()) {
      w.key(name);
      const Json::Value& member = document[name];
      if (name == "b" || name == "d") {
        w.beginArray();
        for (const Json::Value& element : member) w.value(element);
        w.endArray();
      } else {
        w.value(member);
      }
    }
    w.endObject();
  });
  EXPECT_EQ(compactJsonWhole(document), streamed);
  // In the input the comment stands between the name and its value, but the expected output has it
  // in front of the name.
  EXPECT_NE(std::string::npos, streamed.find("/* before a */\"a\":")) << streamed;
  EXPECT_NE(std::string::npos, streamed.find("/* plain */\"e\":")) << streamed;
}

// A time goes its own way into the text: the same bytes as its text would
// give, and one that cannot be written leaves the document as it was.
TEST(CompactJsonWriter, TimesGiveTheBytesOfTheirText) {
  namespace bpt = boost::posix_time;
  namespace bg = boost::gregorian;
  // Besides two ordinary times, these are the first and last days that Boost's Gregorian date can
  // hold.
  const bpt::ptime times[] = {bpt::ptime(bg::date(2021, 3, 4), bpt::time_duration(8, 30, 0)),
                              bpt::ptime(bg::date(2021, 3, 4), bpt::time_duration(23, 59, 59)),
                              bpt::ptime(bg::date(1400, 1, 1)),
                              bpt::ptime(bg::date(9999, 12, 31), bpt::time_duration(23, 59, 59))};
  for (const bpt::ptime& t : times) {
    const std::string text = libkestrel::time2str(t);
    SCOPED_TRACE(text);
    // Runs the same frame with either time() or text(), so that a time is tested as first element,
    // as later element and as member.
    const auto write = [&t, &text](bool asTime) {
      return compactJsonPieces([&](aps::CompactJsonWriter& w) {
        w.beginObject();
        w.key("list");
        w.beginArray();
        for (int i = 0; i < 2; ++i) asTime ? w.time(t) : w.text(text);
        w.endArray();
        w.key("one");
        asTime ? w.time(t) : w.text(text);
        w.endObject();
      });
    };
    EXPECT_EQ(write(false), write(true));
  }
  // The reference is an array with the single element 1.
  const std::string plain = compactJsonPieces([](aps::CompactJsonWriter& w) {
    w.beginArray();
    w.integer(1);
    w.endArray();
  });
  for (const bpt::ptime special : {bpt::ptime(bpt::not_a_date_time), bpt::ptime(bpt::pos_infin),
                                   bpt::ptime(bpt::neg_infin)}) {
    EXPECT_EQ(plain, compactJsonPieces([&special](aps::CompactJsonWriter& w) {
                w.beginArray();
                // The refusal must come before a byte or separator is written and before the array
                // counts an element. Otherwise the 1 that follows would stand behind a stray
                // comma.
                EXPECT_ANY_THROW(w.time(special));
                w.integer(1);
                w.endArray();
              }));
  }
}

// Members out of byte order would give other bytes than the same document
// written whole, so a debug build refuses a name that does not sort after
// the previous one of its object (bytes unsigned, a prefix first), and only
// of its object: each object, nested ones and array elements included, has
// an order of its own. What is accepted has jsoncpp's bytes.
TEST(CompactJsonWriter, ADebugBuildRefusesAMemberOutOfByteOrder) {
#ifdef NDEBUG
  GTEST_SKIP() << "the order check is compiled into debug builds only";
#else
  struct Case {
    std::vector<std::string> names;  // members of one object, in writing order
    const char* refused;             // the message, "" when accepted
  };
  // {"z", "\x7f", "\xc3\xa9"} is accepted only when bytes compare as unsigned: as signed chars,
  // \xc3 would be negative and sort before "z". {"B", "_", "a"} shows plain byte order, with no
  // folding of case.
  const Case cases[] = {
      {{"a", "b", "c"}, ""},
      {{"a", "ab", "b"}, ""},
      {{"B", "_", "a"}, ""},
      {{"z", "\x7f", "\xc3\xa9"}, ""},
      {{"b", "a"}, "CompactJsonWriter: member \"a\" written after \"b\"; an object's members go in ascending byte "
                   "order of their names"},
      {{"a", "a"}, "CompactJsonWriter: member \"a\" written after \"a\"; an object's members go in ascending byte "
                   "order of their names"},
      {{"ab", "a"}, "CompactJsonWriter: member \"a\" written after \"ab\"; an object's members go in ascending "
                    "byte order of their names"},
      {{"a", "B"}, "CompactJsonWriter: member \"B\" written after \"a\"; an object's members go in ascending byte "
                   "order of their names"},
      {{"\xc3\xa9", "z"}, "CompactJsonWriter: member \"z\" written after \"\xc3\xa9\"; an object's members go in "
                           "ascending byte order of their names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.back());
    Json::Value whole(Json::objectValue);
    std::ostringstream out;
    aps::CompactJsonWriter writer(out);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] {
      writer.beginObject();
      for (const std::string& name : c.names) {
        writer.key(name);
        writer.integer(1);
        // Reached only when key() accepted the name, so `whole` never holds a refused member.
        whole[name] = 1;
      }
      writer.endObject();
    });
    EXPECT_EQ(c.refused, thrown.what);
    if (thrown.thrown) {
      EXPECT_EQ("std::logic_error", thrown.type);
      // The refused object was left open, so its output is no full document and is not compared.
      continue;
    }
    writer.flush();
    EXPECT_EQ(compactJsonByJsoncpp(whole), out.str());
  }

  // Nested objects and the objects of a list start afresh; the outer object
  // goes on from its own last name.
  Json::Value whole(Json::objectValue);
  whole["b"]["y"] = 1;
  whole["b"]["z"] = 1;
  // The list holds "z" in its first object and "a" in its second, which would be refused if the
  // last name carried over from one element to the next.
  whole["c"].append(Json::Value(Json::objectValue))["z"] = 1;
  whole["c"].append(Json::Value(Json::objectValue))["a"] = 1;
  EXPECT_EQ(compactJsonByJsoncpp(whole), compactJsonPieces([](aps::CompactJsonWriter& w) {
              w.beginObject();
              w.key("b");
              w.beginObject();
              w.key("y");
              w.integer(1);
              w.key("z");
              w.integer(1);
              w.endObject();
              w.key("c");
              w.beginArray();
              for (const char* name : {"z", "a"}) {
                w.beginObject();
                w.key(name);
                w.integer(1);
                w.endObject();
              }
              w.endArray();
              w.endObject();
            }));
  // "a" would be refused after "z" as well as after "b", so the throw alone proves little. The
  // message has to name "b", which shows that closing the inner object brought back the outer
  // one's last name.
  const testsupport::Thrown outer = testsupport::thrownBy([] {
    compactJsonPieces([](aps::CompactJsonWriter& w) {
      w.beginObject();
      w.key("b");
      w.beginObject();
      w.key("z");
      w.integer(1);
      w.endObject();
      w.key("a");
    });
  });
  EXPECT_NE(std::string::npos, outer.what.find("member \"a\" written after \"b\"")) << outer.what;
#endif
}

}  // namespace
