// The sheet inventory counter "inventoryCounter": which operations produce
// or consume which item, the stock a solved plan leaves, and that a
// withdrawal undoes exactly its commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CounterPlant.h"
#include "MinuteGrid.h"
#include "algorithm/counters/InventoryCounter.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/InventoryManager.h"
#include "testsupport/Json.h"
#include "testsupport/Random.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::onDay;

// Loads small plants with the counter configured, then either solves them or calls the counter's
// commit and withdrawal directly, and compares the stock in InventoryManager with worked or
// modelled figures. That manager is one shared instance whose levels outlast a test, so a test
// that checks amounts first reads the current levels or drops the items. Quantities are set after
// loading and before the solve or commit whose stock effect is checked. The seeded tests replay
// the same backlog on a MinuteGrid, with a map standing in for the stock.
const char kSheetHollowItem[] = "中空配片";
const char kSheetLaminatedItem[] = "夹层配片";

double sheetStockOf(const char* item) { return kernel::InventoryManager::instance().getInventory(item); }

class InventoryCounterPlant : public CounterPlant {
 protected:
  // X (laminated) feeds Y (hollow); Z carries both items; W neither.
  void SetUp() override {
    CounterPlant::SetUp();
    resource("M1", {{onDay(1, 8), onDay(3, 0)}});
    // The tags and the links between operations are all the counter has to go by, since its own
    // settings are empty. Four operations of 60 minutes fit easily into the 40 hours M1 is open,
    // so room on the resource does not affect the stock results.
    loadWithCounters(context,
                     {op("X", MinuteGrid::candidate("M1", 60) + R"(, "tags": ["夹层配片"], "nextOperationId": "Y")"),
                      op("Y", MinuteGrid::candidate("M1", 60) + R"(, "tags": ["中空配片"], "prevOperationId": "X")"),
                      op("Z", MinuteGrid::candidate("M1", 60) + R"(, "tags": ["夹层配片", "中空配片"])"),
                      op("W", MinuteGrid::candidate("M1", 60))},
                     {"X", "Y", "Z", "W"}, R"([{"inventoryCounter": {}}])");
    // onlyCounter() gives a const reference, but the tests call increase and decrease on this very
    // instance, hence the const_cast. The dynamic_cast yields null if the settings bound to
    // another counter type, which the assertion below catches.
    counter = dynamic_cast<lunmar::InventoryCounter*>(const_cast<kernel::ICounter*>(&onlyCounter()));
    ASSERT_TRUE(counter);
  }
  // Gives the operation and its split parts the same quantity, so the amount moved does not depend
  // on which of them a schedule refers to. Each part gets the full quantity, not a share of it.
  void setQuantity(const char* id, double quantity) {
    aps::Operation* operation = find(context, id);
    operation->setQuantity(quantity);
    for (const auto& part : operation->getSplittedOperations()) part->setQuantity(quantity);
  }
  aps::ApsContext context;
  lunmar::InventoryCounter* counter = nullptr;
};

TEST(InventoryCounterBinding, HasNoKeysAndItsOwnEffectiveTime) {
  const auto counter = aps::RegistersManager::createObj<boost::shared_ptr<kernel::ICounter>>(
      aps::RegistersKey::COUNTERS, R"({"inventoryCounter": {}})");
  ASSERT_TRUE(boost::dynamic_pointer_cast<lunmar::InventoryCounter>(counter));
  EXPECT_EQ(testsupport::timeOf("1990-01-01 01:01:01"), counter->effectiveTime.beginTime());
  EXPECT_EQ(testsupport::timeOf("9999-09-09 01:01:01"), counter->effectiveTime.endTime());
  // The counter's settings object must be empty: even a plausible key with an empty list makes the
  // binding throw, and the message names the key.
  const testsupport::Thrown thrown = testsupport::thrownBy([] {
    aps::RegistersManager::createObj<boost::shared_ptr<kernel::ICounter>>(aps::RegistersKey::COUNTERS,
                                                                          R"({"inventoryCounter": {"items": []}})");
  });
  EXPECT_NE(std::string::npos, thrown.what.find("unknown json key:[items]")) << thrown.what;
}

// The producer role comes from the successor's tags, not from the operation's own. X carries the
// laminated item, yet produces the hollow one because Y carries it; Y has no successor and so
// produces nothing.
TEST_F(InventoryCounterPlant, AFollowerDecidesWhatAnOperationProduces) {
  const aps::Operation* x = find(context, "X");
  ASSERT_TRUE(counter->getProducerTag(x));
  EXPECT_EQ(kSheetHollowItem, *counter->getProducerTag(x)) << "夹层配片 followed by 中空配片 produces 中空配片";
  EXPECT_FALSE(counter->getProducerTag(find(context, "Y")));
  EXPECT_EQ(kSheetHollowItem, *counter->getConsumerTag(find(context, "Y")));
  EXPECT_EQ(kSheetHollowItem, *counter->getConsumerTag(find(context, "Z")))
      << "both items: the first in the counter's order";
  EXPECT_FALSE(counter->isWorkWithThis(find(context, "W")));
  EXPECT_EQ(1u, x->getCounters().size());
  EXPECT_TRUE(find(context, "W")->getCounters().empty());
}

TEST_F(InventoryCounterPlant, ASolvedPlanMovesTheStockAndNothingIsRefused) {
  setQuantity("X", 5);
  setQuantity("Y", 3);
  setQuantity("Z", 1);
  // Ten units up front keep the stock above zero in whatever order the plan commits: even if Y and
  // Z came before X, 10 - 3 - 1 leaves 6. Without them a consumer could drop the item and the sum
  // below would no longer hold.
  kernel::InventoryManager::instance().produce(kSheetHollowItem, 10);
  const double hollow = sheetStockOf(kSheetHollowItem), laminated = sheetStockOf(kSheetLaminatedItem);
  solve(context);
  for (const char* id : {"X", "Y", "Z", "W"}) EXPECT_TRUE(placed(*find(context, id))) << id;
  EXPECT_DOUBLE_EQ(hollow + 5 - 3 - 1, sheetStockOf(kSheetHollowItem));
  EXPECT_DOUBLE_EQ(laminated, sheetStockOf(kSheetLaminatedItem)) << "the producer does not consume its own item";
}

// Commit then withdraw, one operation at a time, from a known stock.
TEST_F(InventoryCounterPlant, AWithdrawalRestoresTheStockItsCommitChanged) {
  // Solving gives each operation the schedule and process block that the cases pass to the
  // counter. The stock it moves does not matter, because every case sets its own starting level.
  solve(context);
  const struct {
    const char* id;
    double quantity;
    double stockBefore;  // of 中空配片; 0 makes it absent
  } cases[] = {
      {"X", 4, 2},    // a producer
      {"Y", 3, 10},   // a consumer that leaves stock
      {"Y", 30, 10},  // a consumer that drives the stock below zero: the item is dropped
      {"Y", 3, 0},    // a consumer of an absent item
      {"Z", 3, 3},    // down to exactly zero
  };
  kernel::InventoryManager& stock = kernel::InventoryManager::instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.quantity) + " from " + std::to_string(c.stockBefore));
    // Consuming one more than is there drives the level below zero, which makes the manager drop
    // the item; it then reads as 0. This clears what the solve or the previous case left.
    stock.consume(kSheetHollowItem, sheetStockOf(kSheetHollowItem) + 1);  // drop the item
    if (c.stockBefore > 0) stock.produce(kSheetHollowItem, c.stockBefore);
    setQuantity(c.id, c.quantity);
    const aps::OperationSchedule* schedule = placed(*find(context, c.id));
    ASSERT_TRUE(schedule);
    const kernel::ICounter::Block block = blockOf(processOf(*find(context, c.id)));
    EXPECT_TRUE(counter->testIncrease(schedule, block));
    EXPECT_TRUE(counter->increase(schedule, block));
    // A not-a-date-time end means there is no forbidden slot, so a search has nothing to skip
    // over.
    EXPECT_TRUE(counter->getIllegalTimeSlot(schedule, block).end_time_.is_not_a_date_time());
    EXPECT_TRUE(counter->testDecrease(schedule, block));
    EXPECT_TRUE(counter->decrease(schedule, block));
    // The withdrawal must return what the commit really took, not the quantity. For Y with 30 from
    // 10, the commit drops the item and 10 must come back; adding 30 to an absent item would give
    // 30. For Y with 3 from an absent item, nothing may come back.
    EXPECT_DOUBLE_EQ(c.stockBefore, sheetStockOf(kSheetHollowItem));
  }
  // A withdrawal that no commit of this counter preceded gives nothing back.
  stock.consume(kSheetHollowItem, sheetStockOf(kSheetHollowItem) + 1);
  // A new counter has no commit on record for Y, so its withdrawal succeeds but must leave the
  // dropped item at 0 instead of adding Y's quantity.
  lunmar::InventoryCounter fresh;
  EXPECT_TRUE(fresh.decrease(placed(*find(context, "Y")), blockOf(processOf(*find(context, "Y")))));
  EXPECT_DOUBLE_EQ(0, sheetStockOf(kSheetHollowItem));
}

// Random plants of two-step routings whose steps carry no item, one or
// both; placed in backlog order. The counter never refuses, so each process
// begins at the earliest minute its resource is free, and the stock ends
// where the role rules, applied in that order with the manager's rule that
// a stock driven below zero is dropped, leave it.
class InventoryCounterOracle : public CounterPlant, public testing::WithParamInterface<std::uint32_t> {};

TEST_P(InventoryCounterOracle, PlacementsAndStockMatchAMinuteGrid) {
  testsupport::Random random(GetParam());
  // The last choice lists the laminated item first on purpose: the hollow one must still win,
  // which shows that the counter's order decides and not the order of the tags.
  const std::vector<std::vector<std::string>> tagChoices = {
      {}, {kSheetHollowItem}, {kSheetLaminatedItem}, {kSheetLaminatedItem, kSheetHollowItem}};
  const int horizon = 3 * 1440;
  const int resources = random.between(1, 2);
  for (int m = 0; m < resources; ++m) {
    resource("M" + std::to_string(m), {{MinuteGrid::atMinute(0), MinuteGrid::atMinute(horizon)}});
  }
  struct Step {
    std::string id;
    int resource, length, quantity;
    int tags;  // into tagChoices
    int next;  // the successor's index, -1 for none
  };
  std::vector<Step> steps;
  std::vector<std::string> records, backlog;
  std::ostringstream plant;
  for (int chain = random.between(1, 4); chain > 0; --chain) {
    const int first = static_cast<int>(steps.size());
    for (int k = 0; k < 2; ++k) {
      // Both steps are added before any record is written, because the first step's record needs
      // its successor's id. A braced list is evaluated left to right, so a seed gives the same
      // draws on every run.
      steps.push_back({"S" + std::to_string(first + k), random.below(resources), random.between(10, 120),
                       random.between(1, 20), random.below(4), k == 0 ? first + 1 : -1});
    }
    for (int k = 0; k < 2; ++k) {
      const Step& step = steps[first + k];
      std::string tags;
      for (const std::string& tag : tagChoices[step.tags]) tags += (tags.empty() ? "\"" : ",\"") + tag + "\"";
      // The step's quantity is passed as the basis of the duration, so the step takes exactly its
      // length: 45 minutes per 7 units is 45 minutes for 7 units. The grid can then ignore
      // quantities when placing.
      records.push_back(
          op(step.id, MinuteGrid::candidate("M" + std::to_string(step.resource), step.length, {}, step.quantity) +
                          R"(, "tags": [)" + tags + "]" +
                          (k == 0 ? R"(, "nextOperationId": ")" + steps[first + 1].id + "\""
                                  : R"(, "prevOperationId": ")" + steps[first].id + "\"")));
      backlog.push_back(step.id);
      plant << step.id << " M" << step.resource << " " << step.length << "min q" << step.quantity << " tags"
            << step.tags << " | ";
    }
  }
  SCOPED_TRACE(plant.str());
  kernel::InventoryManager& stock = kernel::InventoryManager::instance();
  std::map<std::string, double> expected;
  for (const char* item : {kSheetHollowItem, kSheetLaminatedItem}) {
    stock.consume(item, sheetStockOf(item) + 1);
    // The assignment creates the map entry only when stock is produced, so an item missing from
    // the map means an item absent from the manager. The consume rule below relies on that
    // difference.
    if (random.chance(50)) stock.produce(item, expected[item] = random.between(1, 30));
  }
  aps::ApsContext context;
  loadWithCounters(context, records, backlog, R"([{"inventoryCounter": {}}])");
  for (const Step& step : steps) find(context, step.id)->setQuantity(step.quantity);
  solve(context);

  // The first item, in the counter's order, among the given tags.
  const auto firstItem = [&](int tags) -> std::string {
    const std::vector<std::string>& carried = tagChoices[tags];
    for (const char* item : {kSheetHollowItem, kSheetLaminatedItem}) {
      if (std::find(carried.begin(), carried.end(), item) != carried.end()) return item;
    }
    return "";
  };
  MinuteGrid grid;
  std::map<int, int> readyAt;  // a successor's index to its predecessor's end
  for (const Step& step : steps) {
    const std::string r = "M" + std::to_string(step.resource);
    const int index = static_cast<int>(&step - &steps.front());
    // Backlog order puts a predecessor before its successor, so its end is already stored here.
    // The search below needs no upper limit: at most 8 steps of 120 minutes make 960, well inside
    // the horizon of 4320.
    int begin = readyAt.count(index) ? readyAt[index] : 0;
    while (!grid.free(r, begin, step.length)) ++begin;
    if (step.next >= 0) readyAt[step.next] = begin + step.length;
    EXPECT_EQ(begin, MinuteGrid::minuteOf(processOf(*find(context, step.id)).first)) << step.id;
    grid.take(r, begin, step.length);
    const std::string produced = step.next >= 0 ? firstItem(steps[step.next].tags) : "";
    const std::string used = firstItem(step.tags);
    // Producing takes precedence: a step that produces does not also consume its own item. A step
    // whose successor carries no item falls through and consumes like a last step.
    if (!produced.empty()) {
      expected[produced] += step.quantity;
    } else if (!used.empty() && expected.count(used)) {
      expected[used] -= step.quantity;
      // Exactly zero stays in the map, while a negative level is erased and not kept as a debt.
      // From 5, using 8 gives -3 and drops the item; producing 4 later then gives 4, not 1.
      if (expected[used] < 0) expected.erase(used);
    }
  }
  for (const char* item : {kSheetHollowItem, kSheetLaminatedItem}) {
    // Asking count first keeps an absent item absent and compares it as 0.
    EXPECT_DOUBLE_EQ(expected.count(item) ? expected[item] : 0.0, sheetStockOf(item)) << item;
  }
}

// The range's end is exclusive, so the seeds are 1 to 30.
INSTANTIATE_TEST_SUITE_P(Seeds, InventoryCounterOracle, testing::Range<std::uint32_t>(1, 31));

}  // namespace
}  // namespace algorithm_test
