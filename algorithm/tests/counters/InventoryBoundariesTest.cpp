// The storage limit "inventoryBoundaries": its rows file, the units a
// producer takes and a consumer gives back, withdrawals undoing commits,
// its diagnostic dump, and random plants against a minute-grid oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CounterPlant.h"
#include "MinuteGrid.h"
#include "algorithm/counters/InventoryBoundaries.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "testsupport/Json.h"
#include "testsupport/Random.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::InventoryBoundaries;
using testsupport::onDay;
using testsupport::parseJson;
typedef InventoryBoundaries::ResourceCapacity::InnerType StorageRowOf;

std::string storageRow(const std::string& code, int units, double perUnit, const std::string& extra = "",
                       const std::string& producer = "P", const std::string& consumer = "C") {
  // `extra` is placed behind the last member and so must begin with a comma. `std::to_string`
  // writes a double with six decimals, so 40 becomes 40.000000, which is still a valid JSON
  // number.
  return R"({"resourceCode": ")" + code + R"(", "maxResourceCount": )" + std::to_string(units) +
         R"(, "maxQuantity": )" + std::to_string(perUnit) + R"(, "prevOperationTag": ")" + producer +
         R"(", "nextOperationTag": ")" + consumer + "\"" + extra + "}";
}

// "count@from-to" per run of free units (a time without any is a gap; a
// run may span touching slots), in minutes of the test day; "<" and ">"
// for bounds outside the first days.
std::string unitsOf(const StorageRowOf& row) {
  // The window covers four days from the start of the test day. A bound exactly on its edge is
  // still printed as a minute; those beyond it become "<" or ">", which keeps the far ends of the
  // capacity out of the expected texts.
  const boost::posix_time::ptime first = MinuteGrid::atMinute(0), last = MinuteGrid::atMinute(4 * 1440);
  const auto minute = [&](const boost::posix_time::ptime& t) {
    return t < first ? std::string("<") : t > last ? std::string(">") : std::to_string(MinuteGrid::minuteOf(t));
  };
  std::vector<utility::TimeSlot> runs;
  for (const utility::TimeSlot& slot : row.freeCapacity.time_slots_) {
    // Touching slots with equal counts are joined, so 1@540-600 and 1@600-720 read as 1@540-720.
    // The expected texts then depend on the free units and not on how the capacity happens to be
    // cut up. This needs the slots in time order.
    if (!runs.empty() && runs.back().end_time_ == slot.begin_time_ && runs.back().blockCount == slot.blockCount) {
      runs.back().end_time_ = slot.end_time_;
    } else {
      runs.push_back(slot);
    }
  }
  std::string text;
  for (const utility::TimeSlot& run : runs) {
    text += (text.empty() ? "" : " ") + std::to_string(run.blockCount) + "@" + minute(run.begin_time_) + "-" +
            minute(run.end_time_);
  }
  return text;
}

// The counter is created through the registry by its JSON name, as a configuration would do it.
// Its rows file is read during that creation, so file errors are thrown from here. A registered
// counter of another type would give null, which is why callers check the result.
boost::shared_ptr<InventoryBoundaries> storageLimit(const std::string& settings = "{}") {
  return boost::dynamic_pointer_cast<InventoryBoundaries>(
      aps::RegistersManager::createObj<boost::shared_ptr<kernel::ICounter>>(
          aps::RegistersKey::COUNTERS, R"({"inventoryBoundaries": )" + settings + "}"));
}

class InventoryBoundariesPlant : public CounterPlant {};

TEST_F(InventoryBoundariesPlant, TheRowsFileIsReadStrictly) {
  const struct {
    const char* name;
    std::string file;  // empty: no file
    const char* error;
  } cases[] = {
      {"no file", "", "Can not open file [input/maxInventory.json]"},
      {"not JSON", "[{", "input/maxInventory.json"},
      {"not a list", "{}", "should be a list"},
      {"a key the row does not know", "[" + storageRow("S1", 1, 10, R"(, "comment": "x")") + "]",
       "input/maxInventory.json.[0] unknown json key:[comment]"},
      {"a storage method in another case", "[" + storageRow("S1", 1, 10, R"(, "storageMethod": "es")") + "]",
       " value is [es]"},
      {"a required key missing",
       R"([{"resourceCode": "S1", "maxResourceCount": 1, "prevOperationTag": "P", "nextOperationTag": "C"}])",
       "input/maxInventory.json.[0].maxQuantity not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so the previous file is removed first; otherwise the case
    // without a file would find one.
    boost::filesystem::remove("input/maxInventory.json");
    if (!c.file.empty()) writeFile("input/maxInventory.json", c.file);
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([] { storageLimit(); });
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    const std::string what = thrown.what;
    EXPECT_NE(std::string::npos, what.find(c.error)) << what;
    if (std::string(c.name) == "a storage method in another case") {
      // For this case the message must end with the rejected value, so text added behind it would
      // fail although the search above still succeeds.
      EXPECT_EQ(" value is [es]", what.substr(what.size() - std::string(" value is [es]").size()));
    }
  }

  // Rows are grouped by their pair of tags: S1 and S3 share P and C, S2 stands alone with Q and D.
  // The group of S2 comes first in the file but second in the result, while S1 and S3 keep their
  // file order within their group.
  writeFile("input/rows.json", "[" + storageRow("S2", 2, 10, "", "Q", "D") + "," +
                                   storageRow("S1", 1, 5, R"(, "storageMethod": "SS")") + "," + storageRow("S3", 0, 5) +
                                   "]");
  const auto limit = storageLimit(R"({"detailFile": "rows.json"})");
  ASSERT_TRUE(limit);
  ASSERT_EQ(2u, limit->getGroups().size());
  EXPECT_EQ("P", limit->getGroups()[0]->prevOperationTag) << "\"PC\" sorts before \"QD\"";
  ASSERT_EQ(2u, limit->getGroups()[0]->rows.size());
  EXPECT_EQ("S1", limit->getGroups()[0]->rows[0].resourceCode);
  EXPECT_EQ(aps::IOperation::ConnTypeEnum::SS, limit->getGroups()[0]->rows[0].storageMethod);
  EXPECT_EQ(aps::IOperation::ConnTypeEnum::ES, limit->getGroups()[1]->rows[0].storageMethod) << "the default";
  EXPECT_EQ("1@<->", unitsOf(limit->getGroups()[0]->rows[0]));
  // A row configured with no units still has one endless slot with count 0, so it prints as
  // "0@<->". Units used up by producers look different: they leave a gap.
  EXPECT_EQ("0@<->", unitsOf(limit->getGroups()[0]->rows[1]));
  EXPECT_EQ(testsupport::timeOf("1990-01-01 00:00:00"), limit->effectiveTime.beginTime());
  EXPECT_EQ(testsupport::timeOf("9999-01-01 00:00:00"), limit->effectiveTime.endTime());
  // The dump holds one entry per group, and a group that no producer occupies yet is written as
  // null.
  EXPECT_EQ(parseJson(R"([{"inventoryBoundaries": null}, {"inventoryBoundaries": null}])"), limit->dump());
}

// Producer P (08:00-09:00 on M1) and its consumer C (from 12:00 on M2), and
// a producer L without consumer, solved without counters; each case asks a
// fresh counter about P or L with quantity q.
TEST_F(InventoryBoundariesPlant, AProducerTakesUnitsUntilItsQuantityIsCovered) {
  // The opening times fix the minutes in the table below: P runs 480-540 and L 540-600 on M1, and
  // C runs 720-780 on M2.
  resource("M1", {{onDay(1, 8), onDay(3, 0)}});
  resource("M2", {{onDay(1, 12), onDay(3, 0)}});
  aps::ApsContext context;
  load(context,
       {op("P", MinuteGrid::candidate("M1", 60) + R"(, "tags": ["P"], "nextOperationId": "C")"),
        op("C", MinuteGrid::candidate("M2", 60) + R"(, "tags": ["C"], "prevOperationId": "P")"),
        op("L", MinuteGrid::candidate("M1", 60) + R"(, "tags": ["P"])")},
       {"P", "C", "L"});
  // The plan is made before any counter exists, so the placements are the same for each case and a
  // refusal cannot move them.
  solve(context);
  // The units needed are the quantity divided by the unit's quantity, rounded up: 100 over 40
  // needs three, 80 needs exactly two. An ES row is occupied from the producer's end to the
  // consumer's begin, minutes 540 to 720, and the SS row from 480 to 780. In the row-to-row case S
  // covers 40 and T the other 40. L has no consumer, so its unit is gone from 600 onwards.
  const struct {
    const char* name;
    const char* producer;
    std::string rows;
    double quantity;
    bool accepted;
    const char* unitsAfter;  // of the first row, after the commit
  } cases[] = {
      {"100 over 40s with three free units", "P", storageRow("S", 3, 40), 100, true, "3@<-540 3@720->"},
      {"100 over 40s with two free units", "P", storageRow("S", 2, 40), 100, false, "2@<-540 2@720->"},
      {"80 over 40s with three free units takes two", "P", storageRow("S", 3, 40), 80, true,
       "3@<-540 1@540-720 3@720->"},
      {"80 over 40s with two free units", "P", storageRow("S", 2, 40), 80, true, "2@<-540 2@720->"},
      {"a zero quantity takes nothing", "P", storageRow("S", 2, 40), 0, true, "2@<->"},
      {"no units: a positive quantity is refused", "P", storageRow("S", 0, 40), 1, false, "0@<->"},
      {"no units: a zero quantity is accepted", "P", storageRow("S", 0, 40), 0, true, "0@<->"},
      {"the rest carries to the next row", "P", storageRow("S", 1, 40) + "," + storageRow("T", 1, 40), 80, true,
       "1@<-540 1@720->"},
      {"other methods wait from the begin to the consumer's end", "P",
       storageRow("S", 1, 40, R"(, "storageMethod": "SS")"), 40, true, "1@<-480 1@780->"},
      {"without a consumer the units stay taken", "L", storageRow("S", 2, 40), 40, true, "2@<-600 1@600->"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("input/maxInventory.json", "[" + c.rows + "]");
    // A new counter per case starts with its full units, so earlier commits do not add up.
    const auto limit = storageLimit();
    ASSERT_TRUE(limit);
    aps::Operation* producer = find(context, c.producer);
    const aps::OperationSchedule* schedule = placed(*producer);
    ASSERT_TRUE(schedule);
    // The quantity is set on the operation that owns the schedule. `placed` may return the
    // schedule of a split part, in which case setting it on the original operation would miss the
    // one handed to the counter.
    schedule->getOperation()->setQuantity(c.quantity);
    const kernel::ICounter::Block block = blockOf(processOf(*producer));
    // Asking must not take anything. With 80 over three units, the commit afterwards leaves one;
    // had the question taken units as well, none would remain.
    EXPECT_EQ(c.accepted, limit->testIncrease(schedule, block));
    if (!c.accepted) {
      const utility::TimeSlot refused = limit->getIllegalTimeSlot(schedule, block);
      // The refused time is the whole block that was asked about, from its begin to its end.
      EXPECT_EQ(block.beginTime(), refused.begin_time_);
      EXPECT_EQ(block.endTime(), refused.end_time_);
    }
    // A commit succeeds even where the question was answered with no, and it takes what is there:
    // with two units for a quantity of 100, both are gone between 540 and 720.
    EXPECT_TRUE(limit->increase(schedule, block));
    EXPECT_EQ(c.unitsAfter, unitsOf(limit->getGroups()[0]->rows[0]));
  }
}

// Solved with the counter: producer P (08:00-09:00, quantity 60) and its
// consumer C (from 12:00), over ES rows S (one unit of 40) and T (two);
// then a second commit of C, and withdrawals, latest first.
TEST_F(InventoryBoundariesPlant, ConsumersGiveUnitsBackAndWithdrawalsUndoCommits) {
  resource("M1", {{onDay(1, 8), onDay(3, 0)}});
  resource("M2", {{onDay(1, 12), onDay(3, 0)}});
  writeFile("input/maxInventory.json", "[" + storageRow("S", 1, 40) + "," + storageRow("T", 2, 40) + "]");
  aps::ApsContext context;
  loadWithCounters(context,
                   {op("P", MinuteGrid::candidate("M1", 60, {}, 60) + R"(, "tags": ["P"], "nextOperationId": "C")"),
                    op("C", MinuteGrid::candidate("M2", 60) + R"(, "tags": ["C"], "prevOperationId": "P")")},
                   {"P", "C"}, R"([{"inventoryBoundaries": {}}])");
  // The quantity must be set before the solve, because the counter reads it while P is being
  // placed. The value of 60 is chosen to need more than the one unit of 40 in S.
  find(context, "P")->setQuantity(60);
  // `onlyCounter` returns a constant reference, but this test commits and withdraws on the very
  // counter the solver used, so the constness is removed.
  auto* limit = dynamic_cast<InventoryBoundaries*>(const_cast<kernel::ICounter*>(&onlyCounter()));
  ASSERT_TRUE(limit);
  solve(context);
  ASSERT_TRUE(placed(*find(context, "P")) && placed(*find(context, "C")));
  const StorageRowOf& s = limit->getGroups()[0]->rows[0];
  const StorageRowOf& t = limit->getGroups()[0]->rows[1];
  // P took one unit of each row from its end on; C gave one back in each
  // from its begin on.
  EXPECT_EQ("1@<-540 1@720->", unitsOf(s));
  // S covers 40 of the 60 and T the remaining 20 with one whole unit, so T keeps one of its two
  // units while P's output waits for C.
  EXPECT_EQ("2@<-540 1@540-720 2@720->", unitsOf(t));
  const Json::Value dumped = limit->dump();
  ASSERT_EQ(1u, dumped.size()) << dumped.toStyledString();
  const Json::Value& details = dumped[0]["inventoryBoundaries"]["details"];
  // There is one detail for each row that P occupies, in row order, both belonging to the single
  // group.
  ASSERT_EQ(2u, details.size()) << dumped.toStyledString();
  EXPECT_EQ("P", details[0]["currentOperationId"].asString());
  EXPECT_EQ("S", details[0]["occupyResource"].asString());
  EXPECT_EQ("T", details[1]["occupyResource"].asString());
  EXPECT_EQ("1990-01-01 00:00:00", details[0]["beginTime"].asString());
  EXPECT_EQ("9999-01-01 00:00:00", details[0]["endTime"].asString());
  EXPECT_DOUBLE_EQ(60, details[0]["quantity"].asDouble());
  ASSERT_EQ(1u, s.occupations.size());
  // The occupation belongs to the producer, and its records count the consumer commits that gave
  // units back to it. C has been committed once so far.
  ASSERT_EQ(1u, s.occupations.begin()->second.records.size());

  aps::Operation* c = find(context, "C");
  aps::Operation* p = find(context, "P");
  // Committing C again would raise S to two units from 720 on, so the count is capped at the row's
  // one unit. The commit is still recorded, which lets each withdrawal later be matched with one
  // commit.
  EXPECT_TRUE(limit->increase(placed(*c), blockOf(processOf(*c))));
  EXPECT_EQ("1@<-540 1@720->", unitsOf(s)) << "never above the row's units";
  EXPECT_EQ("2@<-540 1@540-720 2@720->", unitsOf(t));
  EXPECT_EQ(2u, s.occupations.begin()->second.records.size());

  // The withdrawal affects the counter alone. The plan keeps its placements, so the same operation
  // can be withdrawn again with the same block.
  const auto withdraw = [&](aps::Operation* operation) {
    EXPECT_TRUE(limit->decrease(placed(*operation), blockOf(processOf(*operation))));
  };
  // This undoes the second commit of C. It had added nothing because of the cap, so the free units
  // stay as they are and just the record disappears.
  withdraw(c);
  EXPECT_EQ("1@<-540 1@720->", unitsOf(s));
  EXPECT_EQ(1u, s.occupations.begin()->second.records.size());
  withdraw(c);
  // With the first commit undone too, no consumer ends the occupation, and P's unit is missing
  // from 540 onwards without limit.
  EXPECT_EQ("1@<-540", unitsOf(s));
  EXPECT_EQ("2@<-540 1@540->", unitsOf(t));
  EXPECT_TRUE(s.occupations.begin()->second.records.empty());
  // P is withdrawn last, when its occupation has no records left. Both rows return to their full
  // units and the occupation itself is removed.
  withdraw(p);
  EXPECT_EQ("1@<->", unitsOf(s));
  EXPECT_EQ("2@<->", unitsOf(t));
  EXPECT_TRUE(s.occupations.empty());
  EXPECT_EQ(parseJson(R"([{"inventoryBoundaries": null}])"), limit->dump());
  withdraw(p);
  EXPECT_EQ("1@<->", unitsOf(s)) << "a second withdrawal has nothing to undo";
}

// Random plants of producer-consumer pairs on a few resources, rows of a
// few units with random unit quantities and storage methods. A producer's
// process begin must be the earliest minute at which its resource is free
// and the rows, as a minute grid, cover its quantity; consumers are never
// refused, so the grid takes their placements as they come and gives their
// units back.
class InventoryBoundariesOracle : public CounterPlant, public testing::WithParamInterface<std::uint32_t> {};

TEST_P(InventoryBoundariesOracle, SearchesMatchAMinuteGrid) {
  // The plant depends on the seed alone, so a failing case can be repeated by its parameter, and
  // the trace text spells out what was generated.
  testsupport::Random random(GetParam());
  const int horizon = 3 * 1440;
  std::ostringstream plant;
  struct GridRow {
    int units;
    double perUnit;
    bool es;
    // The oracle keeps one counter for each of the 4320 minutes, so taking and returning units is
    // plain arithmetic, independent of the slot lists it is compared with.
    std::vector<int> free;  // per minute of the horizon
    // One number is enough for the time after the horizon, because a unit taken or returned there
    // applies to all of it alike.
    int tail;               // from the horizon on
    std::vector<std::string> holders;
  };
  std::vector<GridRow> rows;
  std::string file;
  for (int r = random.between(1, 2); r > 0; --r) {
    // Zero units are allowed on purpose, while the quantity per unit is at least 10. About 60 in
    // 100 rows use ES, the others EE.
    GridRow row{random.between(0, 3), static_cast<double>(random.between(10, 50)), random.chance(60), {}, 0, {}};
    row.free.assign(horizon, row.units);
    row.tail = row.units;
    rows.push_back(row);
    // Rows are written to the file in the same order as in `rows`. Both sides rely on it, since a
    // producer uses up one row before it turns to the next.
    file += (file.empty() ? "" : ",") +
            storageRow("S" + std::to_string(r), row.units, row.perUnit, row.es ? "" : R"(, "storageMethod": "EE")");
    plant << "row " << row.units << "x" << row.perUnit << (row.es ? " ES" : " EE") << " | ";
  }
  writeFile("input/maxInventory.json", "[" + file + "]");
  const int resources = random.between(1, 3);
  for (int m = 0; m < resources; ++m)
    resource("M" + std::to_string(m), {{MinuteGrid::atMinute(0), MinuteGrid::atMinute(horizon)}});
  struct Job {
    std::string id;
    int resource, length, quantity;
    bool producer;
    int pair;
  };
  std::vector<Job> jobs;
  std::vector<std::string> records;
  const int pairs = random.between(2, 6);
  for (int p = 0; p < pairs; ++p) {
    const std::string producer = "P" + std::to_string(p), consumer = "C" + std::to_string(p);
    // Exact multiples of a unit's quantity half the time: the edge of
    // "covered".
    const int quantity =
        random.chance(50) ? static_cast<int>(rows[0].perUnit) * random.between(1, 3) : random.between(1, 100);
    jobs.push_back({producer, random.below(resources), random.between(10, 240), quantity, true, p});
    jobs.push_back({consumer, random.below(resources), random.between(10, 240), quantity, false, p});
    // The pointers are taken after both insertions, so a growing vector cannot invalidate them
    // while the two records are written.
    for (const Job* job : {&jobs[jobs.size() - 2], &jobs.back()}) {
      records.push_back(
          op(job->id, MinuteGrid::candidate("M" + std::to_string(job->resource), job->length, {}, job->quantity) +
                          R"(, "tags": [")" + (job->producer ? "P" : "C") + "\"" +
                          (job->producer ? R"(], "nextOperationId": ")" + consumer + "\""
                                         : R"(], "prevOperationId": ")" + producer + "\"")));
      plant << job->id << " M" << job->resource << " " << job->length << "min q" << job->quantity << " | ";
    }
  }
  // Each producer before its consumer, the pairs interleaved at random.
  std::vector<std::string> backlog;
  std::vector<int> next(pairs, 0);
  for (int left = 2 * pairs; left > 0; --left) {
    // `next[p]` is 0 while the producer is due, 1 while the consumer is due and 2 when the pair is
    // finished. A finished pair is skipped by moving on to the next one; this ends because `left`
    // guarantees that some pair still has work. The producer is therefore listed before its
    // consumer.
    int p = random.below(pairs);
    while (next[p] == 2) p = (p + 1) % pairs;
    backlog.push_back((next[p]++ == 0 ? "P" : "C") + std::to_string(p));
  }
  std::vector<Job> ordered;
  for (const std::string& id : backlog) {
    // The jobs are copied in backlog order because the solver places them in that order, and the
    // grid has to replay the same sequence.
    ordered.push_back(*std::find_if(jobs.begin(), jobs.end(), [&id](const Job& job) { return job.id == id; }));
  }
  SCOPED_TRACE(plant.str());
  aps::ApsContext context;
  loadWithCounters(context, records, backlog, R"([{"inventoryBoundaries": {}}])");
  for (const Job& job : jobs) find(context, job.id)->setQuantity(job.quantity);
  solve(context);

  MinuteGrid grid;
  std::vector<int> producedAt(pairs, -1);
  // Answers whether the rows can cover the job's quantity if it starts at minute `t`. Units are
  // taken from copies, so with `take` false the call is a pure question that the search can repeat
  // for each minute. With `take` true the copies are written back.
  const auto covers = [&](const Job& job, int t, bool take) {
    double remaining = job.quantity;
    for (GridRow& row : rows) {
      if (remaining <= 0) break;
      if (row.perUnit <= 0) continue;
      const int from = row.es ? t + job.length : t;
      // No consumer is placed yet: the window runs to the end of the row's
      // free capacity (capacity before the test day never runs out).
      int capacityEnd = row.units == 0 || row.tail > 0 ? horizon + 1 : 0;
      if (capacityEnd == 0) {
        for (int m = horizon - 1; m >= 0 && capacityEnd == 0; --m) {
          if (row.free[m] > 0) capacityEnd = m + 1;
        }
      }
      std::vector<int> free = row.free;
      int tail = row.tail;
      bool took = false;
      // Each pass takes one unit from every minute of the window that has one and counts it as a
      // full unit's quantity, even if other minutes had none. With a single unit free at 600-720
      // and a window from 540, the pass still succeeds; the next finds nothing and leaves the rest
      // to the following row.
      while (remaining > 0) {
        bool any = false;
        for (int m = from; m < std::min(capacityEnd, horizon); ++m) {
          if (free[m] > 0) --free[m], any = true;
        }
        if (capacityEnd > horizon && tail > 0) --tail, any = true;
        if (!any) break;
        remaining -= row.perUnit;
        took = true;
      }
      if (take) {
        row.free = free;
        row.tail = tail;
        // Holders are noted so that a consumer later returns units just to the rows its producer
        // really used.
        if (took) row.holders.push_back(job.id);
      }
    }
    return remaining <= 0;
  };
  for (const Job& job : ordered) {
    const std::string r = "M" + std::to_string(job.resource);
    // The replay counts on a job without placement giving a negative minute. For a producer it has
    // to be -1, the value the search keeps when no minute fits.
    const int engine = MinuteGrid::minuteOf(processOf(*find(context, job.id)).first);
    if (!job.producer) {
      // Consumers are checked by the plan, not by this counter.
      if (engine < 0) continue;
      grid.take(r, engine, job.length);
      for (GridRow& row : rows) {
        const std::string producer = "P" + std::to_string(job.pair);
        if (std::find(row.holders.begin(), row.holders.end(), producer) == row.holders.end()) continue;
        // A consumer returns one unit per row, from its begin on for ES rows and from its end on
        // for the others, even if its producer took several. The cap keeps minutes that were not
        // used up from rising above the row's units, and the time after the horizon is treated the
        // same way below.
        for (int m = row.es ? engine : engine + job.length; m < horizon; ++m)
          row.free[m] = std::min(row.units, row.free[m] + 1);
        row.tail = std::min(row.units, row.tail + 1);
      }
      continue;
    }
    int expected = -1;
    for (int t = 0; t + job.length <= horizon && expected < 0; ++t) {
      // The resource is checked first because that is cheap, while the storage question copies
      // whole rows. The first minute passing both tests is the earliest possible begin.
      if (grid.free(r, t, job.length) && covers(job, t, false)) expected = t;
    }
    EXPECT_EQ(expected, engine) << job.id;
    if (expected < 0) continue;
    // The grid follows its own answer and not the engine's, so it remains an independent
    // reference. After one mismatch, later ones in the same plant may be consequences of the
    // first.
    grid.take(r, expected, job.length);
    covers(job, expected, true);
  }
  EXPECT_TRUE(checkPlan(context).empty());
}

// The upper bound is exclusive, so this runs the seeds 1 to 40.
INSTANTIATE_TEST_SUITE_P(Seeds, InventoryBoundariesOracle, testing::Range<std::uint32_t>(1, 41));

}  // namespace
}  // namespace algorithm_test
