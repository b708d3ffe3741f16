// The data loader's counter file: loaded only when asked, from the input
// folder under its configured name, replacing the process-wide counters and
// attaching them to the operations they concern.
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <string>

#include "CounterPlant.h"
#include "MinuteGrid.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::onDay;

class CounterFilePlant : public CounterPlant {
 protected:
  void SetUp() override {
    CounterPlant::SetUp();
    resource("M1", {{onDay(1, 8), onDay(3, 0)}});
    // The "inventoryBoundaries" counter reads this file when it is created, so it has to exist
    // before any counter file naming that counter is loaded.
    writeFile("input/maxInventory.json", R"([{"resourceCode": "S", "maxResourceCount": 1, "maxQuantity": 5,
                                              "prevOperationTag": "P", "nextOperationTag": "C"}])");
  }
  void loadPlant() {
    // A is built to match several counters, through the resource tag T and the operation tags P
    // and B. D carries none of these and serves as the counterexample.
    load(context,
         {op("A", MinuteGrid::candidate("M1", 60, {"T"}) + R"(, "tags": ["P", "B"])"),
          op("D", MinuteGrid::candidate("M1", 60))},
         {"A", "D"});
  }
  aps::ApsContext context;
};

TEST_F(CounterFilePlant, TheLoaderReadsTheCounterFileOnlyWhenAsked) {
  // A run of the module does not read it, however broken it is.
  writeFile("input/capacity.json", "[{");
  // The file written before this call is not even valid JSON, so loading the plant would fail here
  // if it touched the counters.
  loadPlant();
  EXPECT_TRUE(kernel::CounterManager::instance().getCounters().empty());
  EXPECT_TRUE(find(context, "A")->getCounters().empty());

  // A is reached by three of the four: the resource limit through T, the storage boundaries
  // through their producer tag P, and the begin-time boundary through B.
  writeFile("input/limits.json", R"([{"resourceLimitOneTime": {"resourceTags": ["T"]}}, {"inventoryCounter": {}},
                                      {"inventoryBoundaries": {}},
                                      {"operationBoundaryForBeginTime": {"beginTimeRanges": [{"timeBegin": "08:00:00"}],
                                                                         "operationTags": ["B"]}}])");
  testsupport::LogCapture log;
  loadCounters(context, "limits.json");
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "load file:" + inputFolder() + "/limits.json with 4 counters"))
      << log.text();
  EXPECT_EQ(4u, kernel::CounterManager::instance().getCounters().size());
  EXPECT_EQ(3u, find(context, "A")->getCounters().size()) << "all but the inventory counter";
  EXPECT_TRUE(find(context, "D")->getCounters().empty());

  // A missing file keeps the counters in force.
  loadCounters(context, "none.json");
  EXPECT_EQ(4u, kernel::CounterManager::instance().getCounters().size());
}

TEST_F(CounterFilePlant, ABadCounterFileNamesItselfAndChangesNothing) {
  loadPlant();
  writeFile("input/capacity.json", R"([{"inventoryCounter": {}}])");
  // A good file is loaded first so that one counter is in force. With none loaded, a failed load
  // that cleared the counters would go unnoticed.
  loadCounters(context);
  ASSERT_EQ(1u, kernel::CounterManager::instance().getCounters().size());
  // The expected texts are fragments: the first two name the file, the entry's position counted
  // from zero and the member, while the broken JSON has to mention at least the file name.
  const struct {
    const char* file;
    const char* error;
  } cases[] = {
      {R"([{"resourceLimitOneTime": {}}])", "capacity.json.0.resourceTags not found"},
      {R"([{"operationBoundaryForBeginTime": {"beginTimeRanges": []}}])", "capacity.json.0.beginTimeRanges is empty"},
      {R"([{"noSuchCounter": {}}])", "noSuchCounter"},
      {"[{", "capacity.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    writeFile("input/capacity.json", c.file);
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { loadCounters(context); });
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find(c.error)) << thrown.what;
    // Still one counter after each failure means the new list is built completely before it
    // replaces the old one.
    EXPECT_EQ(1u, kernel::CounterManager::instance().getCounters().size());
  }
}

}  // namespace
}  // namespace algorithm_test
