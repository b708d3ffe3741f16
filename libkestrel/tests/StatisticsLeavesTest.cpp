/*
 * Fixes the JSON form and the arithmetic of the single statistics kinds: counters, percentages,
 * distributions over keys, bucketed numbers, time series and stored JSON. Most tests feed an
 * object a few values, render it with toJsonValue4Bind and compare exact text or types, including
 * empty, zero and extreme input. Others update or merge objects from several threads and check
 * that nothing is lost or blocked. The final tests write statistics to disk through dumpToFile,
 * inside a temporary directory, and cover both replaced files and paths that cannot be written.
 */
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>
#include <log4cplus/loglevel.h>

#include "libkestrel/backtrace/BackTraceException.h"
#include "libkestrel/statistics/CountStatistics.h"
#include "libkestrel/statistics/DistributionStatistics.h"
#include "libkestrel/statistics/JsonStatistics.h"
#include "libkestrel/statistics/NumStatistics.h"
#include "libkestrel/statistics/PercentStatistics.h"
#include "libkestrel/statistics/TimeStatistics.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

using namespace libkestrel;
namespace pt = boost::posix_time;

namespace {

using testsupport::parseJson;
using testsupport::timeOf;

}  // namespace

TEST(CountStatisticsTest, RendersCountAsSignedInteger) {
  for (int64_t initial : {int64_t(0), int64_t(-5), std::numeric_limits<int64_t>::max()}) {
    CountStatistics count(initial);
    // Equality of Json::Value also compares the type, so an unsigned or floating-point rendering
    // would fail even with the same number.
    EXPECT_EQ(Json::Value(static_cast<Json::Int64>(initial)), count.toJsonValue4Bind()) << initial;
    EXPECT_TRUE(count.toJsonValue4Bind().isInt64());
  }
}

TEST(PercentStatisticsTest, RendersPartTotalAndPercentInShortNotation) {
  struct Case {
    int64_t part;
    uint64_t total;
    std::string text;
  } cases[] = {
      {1, 3, "1/3;33.3333%"}, {3, 4, "3/4;75%"}, {0, 5, "0/5;0%"}, {4, 4, "4/4;100%"}, {1, 0, "1/0;inf%"},
  };
  // The percentage has six significant digits, so 1 of 3 gives 33.3333 while 3 of 4 gives plain
  // 75. A zero total is divided as floating point and yields inf instead of failing.
  for (const auto& c : cases) {
    PercentStatistics percent(c.total);
    percent.inc(c.part);
    EXPECT_EQ(c.text, percent.toJsonValue4Bind().asString());
  }
  // 0/0 is not a number, and its printed form may carry a sign, so only the "nan" part is looked
  // for.
  PercentStatistics none(0);
  EXPECT_NE(std::string::npos, none.toJsonValue4Bind().asString().find("nan"));
}

// Workers update counters while another thread renders: no increment lost.
TEST(CountStatisticsTest, ConcurrentIncrementsAreNotLost) {
  CountStatistics count(0);
  // The total equals 8 threads times 1000 increments, so the result is 100% only if none is lost.
  PercentStatistics percent(8000);
  DistributionStatistics distribution;
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) {
        count.inc();
        percent.inc();
        // All threads share these two keys, so inserting a key and raising its count are both
        // contended.
        distribution.inc(i % 2 ? "odd" : "even", 1);
      }
    });
  }
  std::thread reader([&] {
    for (int i = 0; i < 200; ++i) {
      count.toJsonValue4Bind();
      percent.toJsonValue4Bind();
      distribution.toJsonValue4Bind();
    }
  });
  for (auto& w : workers) w.join();
  reader.join();
  EXPECT_EQ(8000, count.get());
  EXPECT_EQ("8000/8000;100%", percent.toJsonValue4Bind().asString());
  EXPECT_EQ(8000u, distribution.getCountSum());
}

TEST(DistributionStatisticsTest, RendersKeysInByteOrderWithSumAndKeyCount) {
  DistributionStatistics empty;
  EXPECT_TRUE(empty.toJsonValue4Bind().isNull());
  EXPECT_EQ(0u, empty.getCountSum());

  DistributionStatistics d;
  d.inc("b", 1);
  d.inc("a", 2);
  d.inc("B", 1);
  // Adding zero to an existing key changes nothing: the counts stay a=2, b=1 and B=1, which gives
  // sum 4 and 3 keys.
  d.inc("a", 0);
  const Json::Value json = d.toJsonValue4Bind();
  // Capitals sort before the underscore and the underscore before small letters, so the two
  // summary members land between "B" and "a".
  EXPECT_EQ((std::vector<std::string>{"B", "__key_count__", "__sum__", "a", "b"}), json.getMemberNames());
  EXPECT_EQ("count=2, proportion=50%", json["a"].asString());
  EXPECT_EQ("count=1, proportion=25%", json["b"].asString());
  EXPECT_EQ(4, json["__sum__"].asInt64());
  EXPECT_EQ(3, json["__key_count__"].asInt64());
  EXPECT_TRUE(json["__sum__"].isInt64());

  // get() yields the plain counts; the summary members exist only in the JSON form.
  auto copy = d.get();
  std::vector<std::string> keys;
  for (const auto& e : copy) keys.push_back(e.first);
  EXPECT_EQ((std::vector<std::string>{"B", "a", "b"}), keys);
}

TEST(DistributionStatisticsTest, RepeatedKeyAndMerge) {
  DistributionStatistics one;
  one.inc("x", 2);
  one.inc("x", 3);
  EXPECT_EQ("count=5, proportion=100%", one.toJsonValue4Bind()["x"].asString());

  DistributionStatistics a, b;
  a.inc("k", 3);
  b.inc("k", 1);
  b.inc("j", 4);
  // Counts are added key by key into a (k: 3+1, j: 0+4), and b keeps its own.
  a.merge(&b);
  EXPECT_EQ((std::map<std::string, unsigned long>{{"j", 4}, {"k", 4}}), a.get());
  EXPECT_EQ((std::map<std::string, unsigned long>{{"j", 4}, {"k", 1}}), b.get());
  a.merge(&a);  // no self-deadlock
  // Merging an object with itself doubles every count, so the sum goes from 8 to 16.
  EXPECT_EQ(16u, a.getCountSum());
  a.merge(nullptr);
  EXPECT_EQ(16u, a.getCountSum());

  DistributionStatistics zeros;
  // A key added with zero is still stored, so its proportion is computed as 0/0.
  zeros.inc("z", 0);
  EXPECT_NE(std::string::npos, zeros.toJsonValue4Bind()["z"].asString().find("nan")) << "0/0 is not guarded";
}

// Two objects merged into each other from two threads must not deadlock.
TEST(DistributionStatisticsTest, CrossMergeFromTwoThreads) {
  DistributionStatistics a, b;
  a.inc("a", 1);
  b.inc("b", 1);
  std::thread t1([&] {
    for (int i = 0; i < 30; ++i) a.merge(&b);  // counts grow fast: stay far from overflow
  });
  std::thread t2([&] {
    for (int i = 0; i < 30; ++i) b.merge(&a);
  });
  t1.join();
  t2.join();
  // The interleaving decides the totals, so no exact value can be expected; the first merge into a
  // already adds at least 1.
  EXPECT_GT(a.getCountSum(), 1u);
}

TEST(NumStatisticsTest, RendersBucketsAndSummary) {
  NumStatistics empty;
  EXPECT_TRUE(empty.toJsonValue4Bind().isNull());

  NumStatistics n(10);
  // With width 10, the value 5 falls into [0-10), and 15 and 17 fall into [10-20).
  for (double v : {5.0, 15.0, 17.0}) n.add(v);
  Json::Value json = n.toJsonValue4Bind();
  EXPECT_EQ("1,   33.33%", json["[0-10)"].asString());
  EXPECT_EQ("2,   66.67%", json["[10-20)"].asString());
  EXPECT_DOUBLE_EQ(5.0, json["min"].asDouble());
  EXPECT_DOUBLE_EQ(17.0, json["max"].asDouble());
  EXPECT_DOUBLE_EQ(37.0, json["sum"].asDouble());
  EXPECT_TRUE(json["count"].isUInt64());
  EXPECT_EQ(3u, json["count"].asUInt64());
  EXPECT_DOUBLE_EQ(37.0 / 3, json["sum/count"].asDouble());
  // Two buckets plus min, max, sum, count and sum/count; buckets without values are not rendered.
  EXPECT_EQ(7u, json.size());
}

TEST(NumStatisticsTest, BucketBoundariesAndOutOfRangeValues) {
  // A bucket starts at a multiple of the width: for width 7, the value 15 gives 15/7 = 2 whole
  // widths, hence [14-21). The upper bound is exclusive, so 20 with width 10 belongs to [20-30).
  struct Case {
    uint64_t width;
    double value;
    std::string bucket;
  } cases[] = {
      {10, 20.0, "[20-30)"},
      {10, 29.99, "[20-30)"},
      {7, 15.0, "[14-21)"},
      {1, 0.5, "[0-1)"},
      {10, -3.0, "[0-10)"},  // clamped into the lowest bucket
      {10, 1e30, "[18446744073709551610-18446744073709551620)"},  // clamped into the topmost bucket
      // Buckets that end above 2^64 - 1 keep their values and their true bounds.
      {uint64_t(1) << 63, 9223372036854775808.0, "[9223372036854775808-18446744073709551616)"},
      {10000000000000000000u, 1.5e19, "[10000000000000000000-20000000000000000000)"},
  };
  for (const auto& c : cases) {
    NumStatistics n(c.width);
    n.add(c.value);
    const Json::Value json = n.toJsonValue4Bind();
    EXPECT_EQ("1,   100.00%", json[c.bucket].asString()) << c.value << "\n" << json.toStyledString();
    // Clamping affects only the choice of bucket; min still reports the value as it was added,
    // such as -3.
    EXPECT_DOUBLE_EQ(c.value, json["min"].asDouble());
  }
  // A width of zero would leave no bucket to divide values into, so the constructor refuses it.
  EXPECT_THROW(NumStatistics(0), std::invalid_argument);
}

TEST(TimeStatisticsTest, RendersWholeSecondMinutesAndTimestamps) {
  TimeStatistics empty;
  const Json::Value emptyJson = empty.toJsonValue4Bind();
  // Without any time the "timestamps" member is absent, not an empty array.
  EXPECT_EQ((std::vector<std::string>{"minutes"}), emptyJson.getMemberNames());
  EXPECT_TRUE(emptyJson["minutes"].isDouble());
  EXPECT_EQ(0.0, emptyJson["minutes"].asDouble());
  EXPECT_EQ(pt::seconds(0), empty.getDur());

  TimeStatistics one;
  one.appendTime(timeOf("2021-03-04 08:30:59.999"));
  Json::Value json = one.toJsonValue4Bind();
  EXPECT_EQ(0.0, json["minutes"].asDouble());
  ASSERT_EQ(1u, json["timestamps"].size());
  // Fractions of a second are cut off, not rounded: 59.999 shows as 59.
  EXPECT_EQ("2021-03-04 08:30:59", json["timestamps"][0].asString());

  struct Case {
    const char* last;
    double minutes;
  } cases[] = {
      {"2021-03-04 08:01:30.900", 1.5},
      {"2021-03-04 08:00:59.900", 59 / 60.0},
      {"2021-03-04 10:00:00", 120.0},
  };
  for (const auto& c : cases) {
    TimeStatistics series;
    series.appendTime(timeOf("2021-03-04 08:00:00"));
    // Only the first and last appended times make up the duration; this middle one is later than
    // some of the last ones and must not count.
    series.appendTime(timeOf("2021-03-04 09:00:00"));
    series.appendTime(timeOf(c.last));
    json = series.toJsonValue4Bind();
    // Minutes come from whole seconds: 08:00:00 to 08:01:30.900 is 90.9 seconds, cut to 90, which
    // is 1.5 minutes.
    EXPECT_DOUBLE_EQ(c.minutes, json["minutes"].asDouble()) << c.last;
    ASSERT_EQ(3u, json["timestamps"].size());
    EXPECT_EQ("2021-03-04 09:00:00", json["timestamps"][1].asString());
    // Unlike the rendered minutes, getDur() keeps the fraction of a second.
    EXPECT_EQ(timeOf(c.last) - timeOf("2021-03-04 08:00:00"), series.getDur());
  }

  TimeStatistics now;
  now.appendCurrentLocalTime();
  now.appendCurrentLocalTime();
  EXPECT_GE(now.getDur(), pt::seconds(0));
}

TEST(JsonStatisticsTest, KeepsItsOwnCopy) {
  JsonStatistics none(nullptr);
  EXPECT_TRUE(none.toJsonValue4Bind().isNull());

  Json::Value source = parseJson(R"({"a":[1,2],"b":"x"})");
  JsonStatistics held(&source);
  // Changing the source after construction must not show in the statistic.
  source["a"] = 0;
  EXPECT_EQ(parseJson(R"({"a":[1,2],"b":"x"})"), held.toJsonValue4Bind());
}

TEST(CommonStatisticsTest, CannotBeReadBackFromJson) {
  CountStatistics count(1);
  EXPECT_THROW(count.fromJsonValue4Bind(Json::Value(1)), BackTraceException);
}

TEST(CommonStatisticsTest, JsonStringIsIndentedByOneBlank) {
  Json::Value value = parseJson(R"({"a":1,"b":[true]})");
  JsonStatistics stat(&value);
  EXPECT_EQ("{\n \"a\" : 1,\n \"b\" : [ true ]\n}\n", stat.dumpAsJsonString());
}

class DumpToFileTest : public testsupport::TempDirTest {};

TEST_F(DumpToFileTest, WritesStyledJsonIntoCreatedDirectoriesAndReturnsAbsolutePath) {
  CountStatistics count(42);
  // The path is relative and its parent directories do not exist yet; the result is the absolute
  // path under the temporary directory.
  const std::string written = count.dumpToFile("out/deeper/stat.json");
  EXPECT_EQ(tempDir() + "/out/deeper/stat.json", written);
  EXPECT_EQ("42\n", readFile(written));

  Json::Value value = parseJson(R"({"k":"v"})");
  // The static overload writes any JSON value, without a statistics object.
  EXPECT_EQ(tempDir() + "/v.json", CommonStatistics::dumpToFile("v.json", value));
  EXPECT_EQ("{\n \"k\" : \"v\"\n}\n", readFile("v.json"));

  // An existing file is replaced, not appended to.
  CountStatistics(7).dumpToFile("v.json");
  EXPECT_EQ("7\n", readFile("v.json"));
}

TEST_F(DumpToFileTest, UnwritableFileFailsLoudlyNamingThePath) {
  boost::filesystem::create_directories("taken.json");  // a directory where the file should go
  // Capturing has to start before the failing call, or its log line would be missed.
  testsupport::LogCapture log;
  const testsupport::Thrown thrown = testsupport::thrownBy([] { CountStatistics(1).dumpToFile("taken.json"); });
  ASSERT_NE(nullptr, thrown.as<BackTraceException>()) << thrown.type;
  EXPECT_NE(std::string::npos, thrown.what.find("real_file:" + tempDir() + "/taken.json"));
  // The expected text contains the full signature of dumpToFile, so changing its parameters or
  // qualifiers means changing this string too.
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL,
                           "static std::string libkestrel::CommonStatistics::dumpToFile(const "
                           "boost::filesystem::path&, const Json::Value&) src_file:taken.json real_file:" +
                               tempDir() + "/taken.json"));

  // A parent that is a file cannot become a directory: that fails too.
  writeFile("plain", "x");
  EXPECT_ANY_THROW(CountStatistics(1).dumpToFile("plain/stat.json"));
}
