// The running stock: produce/consume arithmetic with its log lines, and the
// lock that lets counters on worker threads share it.
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <future>
#include <string>
#include <vector>

#include "kernel/manager/InventoryManager.h"
#include "testsupport/LogCapture.h"

namespace {

using kernel::InventoryManager;

TEST(InventoryManager, ProduceAndConsumeArithmetic) {
  struct Step {
    bool produce;
    double quantity;
    const char* logged;  // the quantity in the INFO line
    double stock;        // getInventory afterwards
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"never produced", {}},
      {"produce twice", {{true, 5, "5", 5}, {true, 2.5, "7.5", 7.5}}},
      {"consume to exactly zero keeps the entry",
       {{true, 3, "3", 3}, {false, 3, "0", 0}, {false, 1, "-1", 0}, {false, 1, "0", 0}}},
      {"consume below zero removes the entry", {{true, 3, "3", 3}, {false, 4, "-1", 0}, {false, 1, "0", 0}}},
      {"consume without an entry", {{false, 2, "0", 0}, {true, 1, "1", 1}}},
      {"a negative production may leave a debt", {{true, -2, "-2", -2}, {false, 1, "-3", 0}}},
  };
  for (const Case& c : cases) {
    InventoryManager manager;
    testsupport::LogCapture log;
    EXPECT_EQ(0.0, manager.getInventory("item"));
    for (const Step& step : c.steps) {
      log.clear();
      if (step.produce) {
        manager.produce("item", step.quantity);
      } else {
        manager.consume("item", step.quantity);
      }
      const auto records = log.records();
      ASSERT_EQ(1u, records.size()) << c.name;
      EXPECT_EQ(log4cplus::INFO_LOG_LEVEL, records[0].level) << c.name;
      EXPECT_EQ(std::string("inventory:item qty:") + step.logged, records[0].message) << c.name;
      EXPECT_EQ(step.stock, manager.getInventory("item")) << c.name;
    }
    EXPECT_EQ(0.0, manager.getInventory("other")) << c.name;
  }
}

// Producing the answer of consume again restores the stock as it was.
TEST(InventoryManager, ConsumeAnswersWhatLeftTheStock) {
  const struct {
    const char* name;
    double stock;  // produced first; 0 leaves the item absent
    double consumed;
    double taken;
  } cases[] = {
      {"part of the stock", 5, 3, 3},
      {"all of it", 3, 3, 3},
      {"more than there is: the stock", 3, 4, 3},
      {"an absent item: nothing", 0, 2, 0},
      {"a debt below zero: the debt", -2, 1, -2},
  };
  for (const auto& c : cases) {
    InventoryManager manager;
    if (c.stock != 0) manager.produce("item", c.stock);
    EXPECT_EQ(c.taken, manager.consume("item", c.consumed)) << c.name;
    manager.produce("item", c.taken);
    EXPECT_EQ(c.stock, manager.getInventory("item")) << c.name;
  }
}

TEST(InventoryManager, InstanceIsOneObject) {
  EXPECT_EQ(&InventoryManager::instance(), &InventoryManager::instance());
}

// Counters on worker threads produce and consume the same items while
// comparators read them; no update may be lost and no read may see a torn or
// impossible stock.
TEST(InventoryManager, ConcurrentUpdatesLoseNothing) {
  InventoryManager manager;
  {
    testsupport::LogCapture quiet;  // keeps the many INFO lines off the console
    const int writers = 6;
    const int rounds = 400;
    std::promise<void> go;
    std::shared_future<void> start = go.get_future().share();
    std::vector<std::future<void>> work;
    for (int w = 0; w < writers; ++w) {
      work.push_back(std::async(std::launch::async, [&, w] {
        const std::string own = "own" + std::to_string(w);
        start.wait();
        for (int i = 0; i < rounds; ++i) {
          manager.produce("shared", 1.0);
          manager.produce(own, 2.0);
          manager.consume(own, 1.0);
        }
      }));
    }
    std::future<int> reader = std::async(std::launch::async, [&] {
      start.wait();
      int impossible = 0;
      for (int i = 0; i < 2000; ++i) {
        const double shared = manager.getInventory("shared");
        if (shared < 0 || shared > writers * rounds || shared != static_cast<int>(shared)) ++impossible;
      }
      return impossible;
    });
    go.set_value();
    for (auto& w : work) w.get();
    EXPECT_EQ(0, reader.get());
    EXPECT_EQ(writers * rounds, manager.getInventory("shared"));
    for (int w = 0; w < writers; ++w) EXPECT_EQ(rounds, manager.getInventory("own" + std::to_string(w)));
  }
}

}  // namespace
