#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "kernel/utility/CompactJsonWriter.h"

namespace {

// What the result files were written with before the writer of their own:
// the reference its bytes are checked against.
std::string compactJsonByJsoncpp(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["emitUTF8"] = true;
  builder["indentation"] = "";
  builder["precision"] = 2;
  builder["precisionType"] = "decimal";
  return Json::writeString(builder, value);
}

std::string compactJsonWhole(const Json::Value& value) {
  std::ostringstream out;
  aps::CompactJsonWriter writer(out);
  writer.value(value);
  writer.flush();
  return out.str();
}

class CompactJsonRandom {
 public:
  explicit CompactJsonRandom(unsigned seed) : engine_(seed) {}

  Json::Value value(int depth) {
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
        for (int i = pick(5); i > 0; --i) object[text()] = value(depth - 1);
        return object;
      }
    }
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

  Json::Value integer() {
    static const Json::Int64 kEdges[] = {0, -1, 1, 42, -9876543210LL, std::numeric_limits<Json::Int64>::min(),
                                         std::numeric_limits<Json::Int64>::max()};
    switch (pick(3)) {
      case 0:
        return Json::Value(kEdges[pick(7)]);
      case 1:
        return Json::Value(std::numeric_limits<Json::UInt64>::max() - static_cast<Json::UInt64>(pick(3)));
      default:
        return Json::Value(std::uniform_int_distribution<int>(-100000, 100000)(engine_));
    }
  }

  Json::Value real() {
    static const double kEdges[] = {0.0,    -0.0,   100.0,   1.0 / 3.0, 2.0 / 3.0, 0.005,   0.015,    -0.004,
                                    1e20,   -1e-20, 123.456, 0.1,       99.999,    1e300,   -2.5,     3.14159,
                                    NAN,    INFINITY, -INFINITY};
    if (pick(2) == 0) return Json::Value(kEdges[pick(sizeof kEdges / sizeof kEdges[0])]);
    return Json::Value(std::uniform_real_distribution<double>(-1e6, 1e6)(engine_) / std::pow(10.0, pick(8)));
  }

  // Mostly plain text, with every byte kind that is escaped or passed raw.
  std::string text() {
    static const char* const kPieces[] = {"a", "id", "名称", "炉子", "\"", "\\", "/", "\b", "\f", "\n", "\r", "\t",
                                          "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xff", " ", "operationId"};
    std::string text;
    for (int i = pick(5); i > 0; --i) text += kPieces[pick(sizeof kPieces / sizeof kPieces[0])];
    if (pick(8) == 0) text.push_back('\0');
    return text;
  }

  std::mt19937 engine_;
};

TEST(CompactJsonWriter, WritesEveryValueAsTheJsoncppWriterDid) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    CompactJsonRandom random(seed);
    const Json::Value value = random.value(4);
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

}  // namespace
