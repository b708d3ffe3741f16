/*
 * Pins down how a statistics container renders its entries, who owns them and how it behaves under
 * concurrent use. A container becomes a JSON object with one member, its name, holding an array
 * with one single-member object per entry in insertion order. Entries passed to addStat belong to
 * the container, merge moves them to another one, and a small class that counts its destructions
 * shows when they are deleted. The last test appends, counts and renders from several threads and
 * checks the totals once all of them are joined.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "libkestrel/statistics/CountStatistics.h"
#include "libkestrel/statistics/DistributionStatistics.h"
#include "libkestrel/statistics/JsonStatistics.h"
#include "libkestrel/statistics/NumStatistics.h"
#include "libkestrel/statistics/PercentStatistics.h"
#include "libkestrel/statistics/StatisticsContainer.h"
#include "libkestrel/statistics/TimeStatistics.h"
#include "testsupport/Json.h"

using namespace libkestrel;

namespace {

using testsupport::parseJson;

// Counts its destructions so a test can see that every entry is deleted
// exactly once.
class Tracked : public CommonStatistics {
 public:
  explicit Tracked(int id) : id_(id) {}
  ~Tracked() override { ++deleted[id_]; }
  Json::Value toJsonValue4Bind() override { return id_; }
  static std::map<int, int> deleted;

 private:
  int id_;
};
// Shared by the whole process, so a test that reads it has to clear it first.
std::map<int, int> Tracked::deleted;

}  // namespace

TEST(StatisticsContainerTest, RendersEveryKindInInsertionOrder) {
  StatisticsContainer root("N");
  root.getCountStatistics("count", 3);
  root.getPercentStatistics("percent", 4)->inc(1);
  root.getDistributionStatistics("dist");  // empty: still an item, holding null
  Json::Value snapshot = parseJson(R"({"s":1})");
  root.getJsonStatistics("json", &snapshot);
  root.getJsonStatistics("nothing", nullptr);
  root.addStat("num", new NumStatistics(10));
  StatisticsContainer* child = root.getStatisticsContainer("C");
  child->getTimeStatistics("T");
  root.getCountStatistics("count", 5);  // same name again: a second entry

  EXPECT_EQ(parseJson(R"({"N":[
      {"count":3},
      {"percent":"1/4;25%"},
      {"dist":null},
      {"json":{"s":1}},
      {"nothing":null},
      {"num":null},
      {"C":[{"T":{"minutes":0.0}}]},
      {"count":5}
  ]})"),
            root.toJsonValue4Bind());
}

TEST(StatisticsContainerTest, NamesOfEmptyContainersChildrenAndTimeSeries) {
  EXPECT_EQ(parseJson(R"({"X":[]})"), StatisticsContainer("X").toJsonValue4Bind());
  EXPECT_EQ(parseJson(R"({"":[]})"), StatisticsContainer("").toJsonValue4Bind());

  StatisticsContainer stats("stats");
  // An empty name falls back to the container's own name followed by Time_Dur, here
  // "statsTime_Dur".
  stats.getTimeStatistics("");
  stats.getTimeStatistics("own");
  auto* other = new StatisticsContainer("inner");
  stats.addStat("entryName", other);  // renders under its own name
  EXPECT_EQ(parseJson(R"({"stats":[
      {"statsTime_Dur":{"minutes":0.0}},
      {"own":{"minutes":0.0}},
      {"inner":[]}
  ]})"),
            stats.toJsonValue4Bind());
  EXPECT_EQ("stats", stats.getName());
}

TEST(StatisticsContainerTest, MergeMovesEntriesAndEachIsDeletedOnce) {
  Tracked::deleted.clear();
  auto a = std::make_unique<StatisticsContainer>("a");
  auto b = std::make_unique<StatisticsContainer>("b");
  a->addStat("one", new Tracked(1));
  b->addStat("two", new Tracked(2));
  // This entry sits one level down: merge moves "sub" as a whole, and its content goes with it.
  b->getStatisticsContainer("sub")->addStat("three", new Tracked(3));

  a->merge(b.get());
  EXPECT_EQ(parseJson(R"({"a":[{"one":1},{"two":2},{"sub":[{"three":3}]}]})"), a->toJsonValue4Bind());
  EXPECT_EQ(parseJson(R"({"b":[]})"), b->toJsonValue4Bind());

  a->merge(a.get());  // no-op, not a loss of every entry
  a->merge(nullptr);
  EXPECT_EQ(3u, a->toJsonValue4Bind()["a"].size());

  // Destroy b first: if merge had left it owning a moved entry, the map would no longer be empty.
  b.reset();
  EXPECT_TRUE(Tracked::deleted.empty());
  a.reset();
  EXPECT_EQ((std::map<int, int>{{1, 1}, {2, 1}, {3, 1}}), Tracked::deleted);
}

TEST(StatisticsContainerTest, RefusesEntriesThatWouldBeDeletedTwice) {
  Tracked::deleted.clear();
  StatisticsContainer c("c");
  EXPECT_THROW(c.addStat("null", nullptr), std::invalid_argument);
  // A container that owned itself would delete itself again from its own destructor.
  EXPECT_THROW(c.addStat("self", &c), std::invalid_argument);
  auto* held = new Tracked(1);
  c.addStat("first", held);
  EXPECT_THROW(c.addStat("again", held), std::invalid_argument);
  EXPECT_EQ(parseJson(R"({"c":[{"first":1}]})"), c.toJsonValue4Bind());
  // A refused call must not delete its argument either; c still owns the held entry.
  EXPECT_TRUE(Tracked::deleted.empty());
}

// Workers append and count while another thread renders: the final tree
// holds every entry and every increment.
TEST(StatisticsContainerTest, ConcurrentAppendCountAndRender) {
  StatisticsContainer root("root");
  // The workers keep using these two pointers while root grows, so appending must not move or free
  // existing entries.
  CountStatistics* shared = root.getCountStatistics("shared", 0);
  DistributionStatistics* dist = root.getDistributionStatistics("dist");
  std::atomic<bool> done{false};
  std::thread renderer([&] {
    while (!done) root.toJsonValue4Bind();
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < 6; ++t) {
    workers.emplace_back([&, t] {
      StatisticsContainer* mine = root.getStatisticsContainer("w" + std::to_string(t));
      for (int i = 0; i < 200; ++i) {
        shared->inc();
        dist->inc("k", 1);
        mine->getCountStatistics("i", i);
      }
    });
  }
  // Join the workers before raising done, so that rendering goes on during all of their appends.
  for (auto& w : workers) w.join();
  done = true;
  renderer.join();

  const Json::Value json = root.toJsonValue4Bind()["root"];
  // Two shared entries plus six worker containers, whose order depends on scheduling.
  ASSERT_EQ(8u, json.size());
  // 6 workers times 200 increments.
  EXPECT_EQ(1200, json[0]["shared"].asInt64());
  EXPECT_EQ(1200, json[1]["dist"]["__sum__"].asInt64());
  for (Json::ArrayIndex i = 2; i < json.size(); ++i) {
    // The name at this position may be any of w0 to w5, so it is taken from the object itself.
    EXPECT_EQ(200u, json[i][json[i].getMemberNames()[0]].size());
  }
}
