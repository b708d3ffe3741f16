// The sheet inventory counter "inventoryCounter": which operations produce
// or consume which item, the stock a solved plan leaves, and that a
// withdrawal undoes exactly its commit.
#include <gtest/gtest.h>

#include <string>

#include "CounterPlant.h"
#include "MinuteGrid.h"
#include "algorithm/counters/InventoryCounter.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/InventoryManager.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::onDay;

const char kSheetHollowItem[] = "中空配片";
const char kSheetLaminatedItem[] = "夹层配片";

double sheetStockOf(const char* item) { return kernel::InventoryManager::instance().getInventory(item); }

class InventoryCounterPlant : public CounterPlant {
 protected:
  // X (laminated) feeds Y (hollow); Z carries both items; W neither.
  void SetUp() override {
    CounterPlant::SetUp();
    resource("M1", {{onDay(1, 8), onDay(3, 0)}});
    loadWithCounters(context,
                     {op("X", MinuteGrid::candidate("M1", 60) + R"(, "tags": ["夹层配片"], "nextOperationId": "Y")"),
                      op("Y", MinuteGrid::candidate("M1", 60) + R"(, "tags": ["中空配片"], "prevOperationId": "X")"),
                      op("Z", MinuteGrid::candidate("M1", 60) + R"(, "tags": ["夹层配片", "中空配片"])"),
                      op("W", MinuteGrid::candidate("M1", 60))},
                     {"X", "Y", "Z", "W"}, R"([{"inventoryCounter": {}}])");
    counter = dynamic_cast<lunmar::InventoryCounter*>(const_cast<kernel::ICounter*>(&onlyCounter()));
    ASSERT_TRUE(counter);
  }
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
  const testsupport::Thrown thrown = testsupport::thrownBy([] {
    aps::RegistersManager::createObj<boost::shared_ptr<kernel::ICounter>>(aps::RegistersKey::COUNTERS,
                                                                          R"({"inventoryCounter": {"items": []}})");
  });
  EXPECT_NE(std::string::npos, thrown.what.find("unknown json key:[items]")) << thrown.what;
}

TEST_F(InventoryCounterPlant, AFollowerDecidesWhatAnOperationProduces) {
  const aps::Operation* x = find(context, "X");
  ASSERT_TRUE(counter->getProducerTag(x));
  EXPECT_EQ(kSheetHollowItem, *counter->getProducerTag(x)) << "夹层配片 followed by 中空配片 produces 中空配片";
  EXPECT_FALSE(counter->getProducerTag(find(context, "Y")));
  EXPECT_EQ(kSheetHollowItem, *counter->getConsumerTag(find(context, "Y")));
  EXPECT_EQ(kSheetHollowItem, *counter->getConsumerTag(find(context, "Z"))) << "both items: the first in the counter's order";
  EXPECT_FALSE(counter->isWorkWithThis(find(context, "W")));
  EXPECT_EQ(1u, x->getCounters().size());
  EXPECT_TRUE(find(context, "W")->getCounters().empty());
}

TEST_F(InventoryCounterPlant, ASolvedPlanMovesTheStockAndNothingIsRefused) {
  setQuantity("X", 5);
  setQuantity("Y", 3);
  setQuantity("Z", 1);
  kernel::InventoryManager::instance().produce(kSheetHollowItem, 10);
  const double hollow = sheetStockOf(kSheetHollowItem), laminated = sheetStockOf(kSheetLaminatedItem);
  solve(context);
  for (const char* id : {"X", "Y", "Z", "W"}) EXPECT_TRUE(placed(*find(context, id))) << id;
  EXPECT_DOUBLE_EQ(hollow + 5 - 3 - 1, sheetStockOf(kSheetHollowItem));
  EXPECT_DOUBLE_EQ(laminated, sheetStockOf(kSheetLaminatedItem)) << "the producer does not consume its own item";
}

// Commit then withdraw, one operation at a time, from a known stock.
TEST_F(InventoryCounterPlant, AWithdrawalRestoresTheStockItsCommitChanged) {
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
    stock.consume(kSheetHollowItem, sheetStockOf(kSheetHollowItem) + 1);  // drop the item
    if (c.stockBefore > 0) stock.produce(kSheetHollowItem, c.stockBefore);
    setQuantity(c.id, c.quantity);
    const aps::OperationSchedule* schedule = placed(*find(context, c.id));
    ASSERT_TRUE(schedule);
    const kernel::ICounter::Block block = blockOf(processOf(*find(context, c.id)));
    EXPECT_TRUE(counter->testIncrease(schedule, block));
    EXPECT_TRUE(counter->increase(schedule, block));
    EXPECT_TRUE(counter->getIllegalTimeSlot(schedule, block).end_time_.is_not_a_date_time());
    EXPECT_TRUE(counter->testDecrease(schedule, block));
    EXPECT_TRUE(counter->decrease(schedule, block));
    EXPECT_DOUBLE_EQ(c.stockBefore, sheetStockOf(kSheetHollowItem));
  }
  // A withdrawal that no commit of this counter preceded gives nothing back.
  stock.consume(kSheetHollowItem, sheetStockOf(kSheetHollowItem) + 1);
  lunmar::InventoryCounter fresh;
  EXPECT_TRUE(fresh.decrease(placed(*find(context, "Y")), blockOf(processOf(*find(context, "Y")))));
  EXPECT_DOUBLE_EQ(0, sheetStockOf(kSheetHollowItem));
}

}  // namespace
}  // namespace algorithm_test
