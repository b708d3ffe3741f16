// The operation-selection cache: parked operations come back in the order
// they were first parked once their resource reaches their time, early only
// when nothing else is left, and an operation parked six times is not parked
// again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/StubOperation.h"
#include "kernel/strategy/CacheForOperationSelection.h"
#include "testsupport/Times.h"

namespace {

using aps::CacheForOperationSelection;
using testsupport::at;

// An operation whose placement state the test sets.
class WaitingOperation : public fakes::StubOperation {
 public:
  explicit WaitingOperation(std::string id) : StubOperation(std::move(id)) {}
  bool predecessorsPlaced = true;
  bool allAssigned = false;
  bool isPrevAssigned(const std::set<const aps::Operation*>&) const override { return predecessorsPlaced; }
  bool isAllAssigned() const override { return allAssigned; }
};

std::vector<std::string> idsOf(const std::vector<boost::shared_ptr<CacheForOperationSelection::CachedNode>>& nodes) {
  std::vector<std::string> ids;
  for (const auto& node : nodes) ids.push_back(node->operation->getId());
  return ids;
}

TEST(CacheForOperationSelection, NotifiedNodesComeBackInFirstParkedOrder) {
  WaitingOperation a("A"), b("B"), c("C"), blocked("X");
  blocked.predecessorsPlaced = false;
  CacheForOperationSelection cache;
  cache.cacheOperation("R1", at(10), &a);
  cache.cacheOperation("R1", at(9), &blocked);
  cache.cacheOperation("R1", at(10), &b);
  cache.cacheOperation("R1", at(12), &c);
  EXPECT_EQ(idsOf(cache.getPending().at("R1")), (std::vector<std::string>{"X", "A", "B", "C"}));

  cache.notify("R2", at(23));  // nothing parked there
  cache.notify("R1", at(10));
  EXPECT_EQ(idsOf(cache.getCurrent()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(idsOf(cache.getPending().at("R1")), (std::vector<std::string>{"X", "C"}))
      << "a node waiting for its predecessors stays, the walk ends at a later time";

  // B parked again while it is the last one handed out reuses its node and
  // keeps its first-parked index, so it still comes before a newer one.
  a.allAssigned = true;
  const auto node = cache.popCurrent();
  ASSERT_TRUE(node);
  EXPECT_EQ(node->operation, &b) << "A is placed meanwhile and is skipped";
  EXPECT_EQ(idsOf(cache.getCurrent()), (std::vector<std::string>{"A"}));
  WaitingOperation d("D");
  cache.cacheOperation("R3", at(8), &d);
  cache.cacheOperation("R3", at(8), &b);
  EXPECT_EQ(cache.getPending().at("R3").back(), node);
  EXPECT_EQ(node->key, "R1");
  cache.notify("R3", at(8));
  EXPECT_EQ(idsOf(cache.getCurrent()), (std::vector<std::string>{"A", "B", "D"}));
}

TEST(CacheForOperationSelection, PopTakesAParkedOperationEarlyWhenItsPredecessorsArePlaced) {
  WaitingOperation blocked("X"), later("L");
  blocked.predecessorsPlaced = false;
  CacheForOperationSelection cache;
  EXPECT_EQ(cache.pop(), nullptr);
  EXPECT_FALSE(cache.popCurrent());
  cache.cacheOperation("A", at(9), &blocked);
  cache.cacheOperation("B", at(20), &later);
  EXPECT_EQ(cache.pop(), &later) << "its time has not come, but nothing else is left";
  EXPECT_EQ(cache.pop(), nullptr);
}

TEST(CacheForOperationSelection, AnOperationParkedSixTimesIsNotParkedAgain) {
  WaitingOperation a("A");
  CacheForOperationSelection cache;
  EXPECT_TRUE(cache.resetLast()) << "nothing handed out yet";
  for (int parked = 1; parked <= 6; ++parked) {
    cache.cacheOperation("R", at(8), &a);
    ASSERT_EQ(cache.pop(), &a);
    EXPECT_EQ(cache.resetLast(), parked < 6) << "after " << parked << " parkings";
  }

  // A clone shares the nodes but keeps its own lists.
  cache.cacheOperation("R", at(8), &a);
  const auto copy = cache.clone();
  EXPECT_EQ(copy->pop(), &a);
  EXPECT_EQ(cache.getPending().at("R").size(), 1u);
}

TEST(CacheForOperationSelection, TakesAParkedNodeOutWithoutHandingItOut) {
  WaitingOperation a("A"), b("B");
  CacheForOperationSelection cache;
  cache.cacheOperation("R1", at(10), &a);
  cache.cacheOperation("R1", at(11), &b);
  EXPECT_FALSE(cache.takePending("R2", &a)) << "parked under another key";
  EXPECT_TRUE(cache.takePending("R1", &a));
  EXPECT_FALSE(cache.takePending("R1", &a)) << "taken once";
  EXPECT_EQ(idsOf(cache.getPending().at("R1")), (std::vector<std::string>{"B"}));
  EXPECT_TRUE(cache.takePending("R1", &b));
  EXPECT_TRUE(cache.getPending().empty()) << "an emptied key goes";
  cache.notify("R1", at(23));
  EXPECT_FALSE(cache.pop());
}

}  // namespace
