// The stock-up calculator: reading its file strictly from the input folder,
// filing records under the resources they name (and giving those resources
// a switch-over table), and the dated change-over it answers for a pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include "algorithm/calculator/SwitchingTimeCalculatorForMaximizeProduct.h"
#include "kernel/kernel/ApsContext.h"
#include "switching/Neighbours.h"
#include "testsupport/Binding.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace {

using boost::posix_time::minutes;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;
using switching::OrderOperation;
// Writes small JSON files into a temporary input folder, lets init() load them against a context
// of four resources, and inspects both the filed records and the answers for pairs of operations.
// The first fixture covers loading, where init() also changes the context by giving tables to
// resources. The second one builds on it, loads a fixed set of records and asks for change-overs
// at given times. The order is fixed: resources, then the file and its name, then init(), then
// questions, because the records are read during init().
typedef algorithm::SwitchingTimeCalculatorForMaximizeProduct StockUp;
typedef aps::SwitchDur::Result Result;

// A record of the file; `ids` and `specs` are JSON array texts.
std::string record(const char* ids, const char* begin, const char* end, const char* specs, const char* dur) {
  return std::string(R"({"beginDate":")") + begin + R"(","endDate":")" + end +
         R"(","changeType":"stock","changeDur":")" + dur + R"(","specs":)" + specs + R"(,"resourceIds":)" + ids +
         R"(,"priority":2})";
}

// Resources M1 to M3 without tables and M4 with a table of its own.
class StockUpSwitchingTime : public testsupport::TempDirTest {
 protected:
  // The base SetUp runs first, since the input folder path is built from tempDir().
  void SetUp() override {
    TempDirTest::SetUp();
    context.inputFolder = tempDir() + "/input";
    for (const char* id : {"M1", "M2", "M3", "M4"}) {
      auto r = boost::make_shared<aps::Resource>(false);
      r->resourceId = id;
      context.resources.push_back(r);
    }
    ownTable = boost::make_shared<aps::SwitchDur>(true);
    resource("M4")->switchDur = ownTable;
  }

  boost::shared_ptr<aps::Resource> resource(const std::string& id) const {
    for (const auto& r : context.resources)
      if (r->resourceId == id) return r;
    return nullptr;
  }

  // The default name is the one the calculator looks for when no other has been configured; a test
  // that passes its own name has to set it on the calculator as well.
  void writeRecords(const std::vector<std::string>& records, const std::string& name = "maximizeProduction.json") {
    std::string text = "[";
    for (std::size_t i = 0; i < records.size(); ++i) text += (i ? "," : "") + records[i];
    writeFile("input/" + name, text + "]");
  }

  // An operation of a work order with these specs.
  OrderOperation& operation(const std::vector<std::pair<std::string, Json::Value>>& specs) {
    // The operation is made without a product, as these answers depend on the work order's specs
    // and the main resource.
    OrderOperation& op = world.operation(nullptr);
    world.orderSpecs(op, specs);
    return op;
  }

  // The returned raw pointer stays valid for the whole test because schedules keeps a shared
  // pointer to the object. Growth of the vector moves the shared pointers, not the schedules they
  // own.
  const aps::Schedule* on(const std::string& main, OrderOperation& op) {
    const auto candidate = boost::make_shared<aps::CandidateResource>(resource(main));
    schedules.push_back(
        aps::TBQ_SharedNew<aps::OperationSchedule>(op, candidate, std::vector<aps::OperationSchedule::Candidate>{}));
    return schedules.back().get();
  }

  boost::shared_ptr<Result> ask(const aps::Schedule* prev, const aps::Schedule* next, const char* time) const {
    aps::ISwitchingTimeCalculator::Parameter p;
    p.prev = prev;
    p.next = next;
    // An empty text stands for an unknown time, passed on as not-a-date-time.
    p.time = *time ? time_from_string(time) : ptime(boost::posix_time::not_a_date_time);
    return calculator.getSwitchTime(p);
  }

  aps::ApsContext context;
  boost::shared_ptr<aps::SwitchDur> ownTable;
  switching::Neighbours world;
  std::vector<boost::shared_ptr<aps::OperationSchedule>> schedules;
  StockUp calculator;
};

TEST_F(StockUpSwitchingTime, AMissingFileIsLoggedAndChangesNothing) {
  // The folder name holds a quote and an ampersand to pin down how the path is logged: quoted,
  // with & placed before both characters, so the name appears as in&"&&put. The folder does not
  // exist, and init() logs that and returns instead of throwing.
  context.inputFolder = tempDir() + "/in\"&put";
  testsupport::LogCapture log;
  calculator.init(&context);
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "批量备货配置文件:\"" + tempDir() +
                                                           "/in&\"&&put/maximizeProduction.json\"不存在！"))
      << log.text();
  EXPECT_FALSE(resource("M1")->switchDur);
  EXPECT_TRUE(calculator.recordsOf("M1").empty());
}

TEST_F(StockUpSwitchingTime, FilesRecordsUnderTheResourcesTheyName) {
  // X9 stands between two known resources, so M1's count of two below proves that an unknown id is
  // logged and skipped without losing the ids after it.
  writeRecords({record(R"(["M2","X9","M1"])", "2024-03-01", "2024-03-01", "[]", "00:30:00"),
                record(R"(["M1"])", "2024-03-01", "2024-03-01", "[]", "00:40:00"),
                record(R"(["M4"])", "2024-03-01", "2024-03-01", "[]", "00:50:00")});
  testsupport::LogCapture log;
  calculator.init(&context);
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "批量备货文件配置的资源:X9不存在！请核实数据.")) << log.text();

  ASSERT_EQ(calculator.recordsOf("M1").size(), 2u);
  // The 40-minute record comes second in the file but first in the list. New records go to the
  // front, and the lookup uses this order to prefer later ones.
  EXPECT_EQ(calculator.recordsOf("M1")[0]->changeDur, minutes(40)) << "the record filed last is asked first";
  EXPECT_EQ(calculator.recordsOf("M2").size(), 1u);
  ASSERT_TRUE(resource("M1")->switchDur);
  // Pointer equality: the resources without a table share a single new one, so a later change
  // through M1 would also show on M2.
  EXPECT_EQ(resource("M1")->switchDur, resource("M2")->switchDur) << "one empty table for all";
  EXPECT_FALSE(resource("M1")->switchDur->noSwitchIfSameProduct);
  EXPECT_TRUE(resource("M1")->switchDur->unionSpecSwitchDurs.empty());
  EXPECT_EQ(resource("M4")->switchDur, ownTable) << "a table of its own stays";
  EXPECT_FALSE(resource("M3")->switchDur) << "a resource no record names is left alone";
}

// With a star among the ids the whole list means every resource. X9 is then not reported as
// unknown, and M1, named again after the star, still gets one record and not two.
TEST_F(StockUpSwitchingTime, AStarFilesUnderEveryResourceOnceAndIgnoresTheOtherIds) {
  Json::Value settings;
  settings["maximizeProductionFile"] = "star.json";
  // The name has to be set before init(), which reads the file at once.
  testsupport::decodeInto(settings, calculator);
  EXPECT_EQ(calculator.getFileName(), "star.json");
  writeRecords({record(R"(["X9","*","M1"])", "2024-03-01", "2024-03-01", "[]", "00:30:00")}, "star.json");
  testsupport::LogCapture log;
  calculator.init(&context);
  EXPECT_FALSE(log.contains("X9")) << log.text();
  for (const char* id : {"M1", "M2", "M3", "M4"}) {
    EXPECT_EQ(calculator.recordsOf(id).size(), 1u) << id;
    EXPECT_TRUE(resource(id)->switchDur) << id;
  }
  EXPECT_TRUE(calculator.recordsOf("X9").empty());
}

TEST_F(StockUpSwitchingTime, AMalformedFileStopsTheLoaderNamingFileAndKey) {
  struct Case {
    std::string text;
    std::string key;  // last node of the key path
    std::string reason;
  };
  const std::string good = record(R"(["M1"])", "2024-03-01", "2024-03-01", "[]", "00:30:00");
  std::string extraKey = good;
  // Position 1 is just behind the opening brace, so the text stays valid JSON and only the unknown
  // key can cause the failure.
  extraKey.insert(1, R"("x":1,)");
  std::string noDur = good;
  // The comma is removed together with the key, which keeps the JSON valid and makes the missing
  // duration the only fault.
  noDur.replace(noDur.find(R"("changeDur":"00:30:00",)"), std::string(R"("changeDur":"00:30:00",)").size(), "");
  std::string badDate = good;
  // Finds the first date in the text, which is beginDate, so the error path must end in that key.
  badDate.replace(badDate.find("2024-03-01"), 10, "2024/03/01");
  const std::vector<Case> cases = {
      {extraKey, "[0]", "unknown json key:[x]"},
      {noDur, "changeDur", "not found"},
      {badDate, "beginDate", "cant not parse [2024/03/01] as date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    writeRecords({c.text});
    // A new calculator per case keeps records or state of an earlier failed load out of the next
    // one.
    StockUp fresh;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { fresh.init(&context); });
    const auto* error = thrown.as<objweave::ParseErrorException>();
    ASSERT_TRUE(error) << thrown.what;
    EXPECT_EQ(error->getReason(), c.reason);
    ASSERT_FALSE(error->getKeyPath().empty());
    // The key path starts with the full file name and ends at the faulty node. An unknown key is
    // reported against the record that contains it, hence "[0]", while a missing or unreadable
    // value is reported under its own key.
    EXPECT_EQ(error->getKeyPath().front(), context.inputFolder + "/maximizeProduction.json");
    EXPECT_EQ(error->getKeyPath().back(), c.key) << thrown.what;
  }
}

// M1: grade A on 1 March only; M2: any grade all March, grade B from the
// 10th (filed later); M3: any spec at all in 2024.
class StockUpAnswers : public StockUpSwitchingTime {
 protected:
  // init() comes last because it needs both the resources from the base SetUp and the file written
  // here.
  void SetUp() override {
    StockUpSwitchingTime::SetUp();
    writeRecords({record(R"(["M1"])", "2024-03-01", "2024-03-01", R"([{"name":"grade","value":"A"}])", "00:30:00"),
                  record(R"(["M2"])", "2024-03-01", "2024-03-31", R"([{"name":"grade","value":"*"}])", "00:20:00"),
                  record(R"(["M2"])", "2024-03-10", "2024-03-31",
                         R"([{"name":"size","value":"L"},{"name":"grade","value":"B"}])", "00:45:00"),
                  record(R"(["M3"])", "2024-01-01", "2024-12-31", R"([{"name":"*","value":"*"}])", "00:10:00")});
    calculator.init(&context);
  }
};

TEST_F(StockUpAnswers, GivesTheDurationOfTheLastValidMatchingRecordBeforeTheNextOrder) {
  struct Case {
    const char* main;
    const char* grade;  // "" for a work order without specs
    const char* time;   // "" for not-a-date-time
    int minutes;        // -1: no answer
  };
  // Dates include the whole last day: 23:59:59 on 1 March still gives 30, and midnight after it
  // gives nothing. On M2, grade B on the 15th fits two records and the later one gives 45; on the
  // 5th that one is not yet valid, so 20 remains. It also lists size L, which the order lacks, so
  // one matching spec is enough. The star record on M3 still needs some spec to match, so an order
  // without specs gets no answer.
  const std::vector<Case> cases = {
      {"M1", "A", "2024-03-01 00:00:00", 30},  {"M1", "A", "2024-03-01 23:59:59", 30},
      {"M1", "A", "2024-03-02 00:00:00", -1},  {"M1", "A", "2024-02-29 23:59:59", -1},
      {"M1", "B", "2024-03-01 08:00:00", -1},  {"M2", "B", "2024-03-15 08:00:00", 45},
      {"M2", "A", "2024-03-15 08:00:00", 20},  {"M2", "B", "2024-03-05 08:00:00", 20},
      {"M3", "C", "2024-06-01 08:00:00", 10},  {"M3", "", "2024-06-01 08:00:00", -1},
      {"M1", "A", "", -1},                     {"M4", "A", "2024-03-01 08:00:00", -1},
  };
  // Grade Z appears in no record, so the matches on grade A or B come from the next order's specs.
  OrderOperation& before = operation({{"grade", "Z"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.main) + " " + c.grade + " " + c.time);
    OrderOperation& after = *c.grade ? operation({{"grade", c.grade}}) : operation({});
    const auto answer = ask(on(c.main, before), on(c.main, after), c.time);
    if (c.minutes < 0) {
      EXPECT_FALSE(answer);
      continue;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->first.dur, minutes(c.minutes));
    // The whole duration sits in the first entry, and the second stays zero.
    EXPECT_EQ(answer->second.dur, minutes(0));
  }
}

TEST_F(StockUpAnswers, SplitSiblingsGetTwoZerosAndOddPairsNothing) {
  const auto whole = boost::make_shared<OrderOperation>("whole");
  OrderOperation& first = operation({{"grade", "A"}});
  OrderOperation& second = operation({{"grade", "A"}});
  first.pieceOf(whole);
  second.pieceOf(whole);
  // M1 has a record that would give 30 minutes for grade A, and M4 has no records. Both give
  // zeros, so the check for a shared parent comes before the record lookup, and the answer is two
  // zeros rather than null.
  for (const char* main : {"M1", "M4"}) {
    const auto answer = ask(on(main, first), on(main, second), "2024-03-01 08:00:00");
    ASSERT_TRUE(answer) << main;
    EXPECT_EQ(answer->first.dur, minutes(0));
    EXPECT_EQ(answer->second.dur, minutes(0));
  }

  // The previous operation is still a piece, but this one has no parent, so the pair counts as
  // ordinary and the M1 record applies.
  OrderOperation& plain = operation({{"grade", "A"}});
  EXPECT_TRUE(ask(on("M1", first), on("M1", plain), "2024-03-01 08:00:00")) << "a piece before a whole operation";
  // The next operation's resource M1 has a record that fits the date and grade, yet a pair on two
  // different main resources gets null.
  EXPECT_FALSE(ask(on("M2", first), on("M1", plain), "2024-03-01 08:00:00")) << "two main resources";
  // Without a work order there are no specs to match, and the result is null instead of an error.
  OrderOperation& orphan = world.operation(nullptr, false);
  EXPECT_FALSE(ask(on("M1", first), on("M1", orphan), "2024-03-01 08:00:00")) << "no work order";
}

}  // namespace
