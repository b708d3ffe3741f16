// Transport durations between resources: wildcard rows, priorities, the memo
// and its safety under the worker threads that placements run on.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/manager/TransportationDuration.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace {

using aps::TransportationDuration;
using aps::TransportationDurMgr;
using boost::posix_time::minutes;
using boost::posix_time::time_duration;

// Rows live in the test's table; the manager only points at them.
class TransportTable {
 public:
  // product "" stands for a row without a product.
  TransportationDuration* add(const std::string& product, const std::string& prev, const std::string& next,
                              int mins, int priority) {
    // Each row is allocated on its own, so the returned pointer stays valid when rows_ grows: the
    // vector moves the unique_ptrs, not the rows.
    rows_.emplace_back(new TransportationDuration());
    TransportationDuration* row = rows_.back().get();
    if (!product.empty()) row->productId.reset(new std::string(product));
    row->prevResourceId = prev;
    row->nextResourceId = next;
    row->dur = minutes(mins);
    row->priority = priority;
    return row;
  }
  // The list keeps the order of the add calls, which decides between rows of equal priority. The
  // pointers are borrowed, so the table must outlive every manager that still looks them up.
  std::vector<TransportationDuration*> rows() const {
    std::vector<TransportationDuration*> result;
    for (const auto& row : rows_) result.push_back(row.get());
    return result;
  }

 private:
  std::vector<std::unique_ptr<TransportationDuration>> rows_;
};

// The two lookups report a miss differently: the row lookup gives null, the duration lookup gives
// zero. A caller that must tell a missing row from a row of zero minutes needs the first.
TEST(TransportationDurMgr, NoRowsAnswerZero) {
  TransportationDurMgr manager;
  EXPECT_EQ(nullptr, manager.findTransportationDur("P", "A", "B"));
  EXPECT_EQ(time_duration(0, 0, 0), manager.getTransportationDur("P", "A", "B"));
}

// Priority alone ranks the matching rows, not how specific they are. For P from A to B the rows
// with priorities 5, 1 and 9 all match, and the one with 1 gives 20 minutes.
TEST(TransportationDurMgr, SmallestPriorityWinsAmongMatchingRows) {
  TransportTable table;
  TransportationDuration* anyProduct = table.add("*", "A", "B", 10, 5);
  TransportationDuration* forP = table.add("P", "A", "B", 20, 1);
  TransportationDuration* fromAnywhere = table.add("", "*", "C", 30, 0);
  // This row and the next share priority 2 and differ in product, so Q matches both and gets 40 by
  // list order, while R matches only the second and gets 50.
  TransportationDuration* firstOfEqual = table.add("Q", "A", "D", 40, 2);
  table.add("*", "A", "D", 50, 2);
  table.add("*", "*", "*", 60, 9);
  TransportationDurMgr manager;
  manager.updateTransportations(table.rows());

  struct Case {
    const char* product;
    const char* prev;
    const char* next;
    int minutes;
    const TransportationDuration* row;
  };
  const std::vector<Case> cases = {
      {"P", "A", "B", 20, forP},               // the product's own row beats the "*" row
      {"Q", "A", "B", 10, anyProduct},         // any other product
      {"Q", "X", "C", 30, fromAnywhere},       // "*" previous resource, own next resource
      {"P", "Y", "C", 30, fromAnywhere},       // a row without a product is for every product
      {"Q", "A", "D", 40, firstOfEqual},       // equal priorities: the first in the list
      {"R", "A", "D", 50, nullptr},            // the first of equal ones that matches
      {"P", "C", "A", 60, nullptr},            // only the catch-all row matches
      {"p", "A", "B", 10, anyProduct},         // product ids compare exactly
  };
  for (const Case& c : cases) {
    const TransportationDuration* found = manager.findTransportationDur(c.product, c.prev, c.next);
    ASSERT_NE(nullptr, found) << c.product << " " << c.prev << "->" << c.next;
    EXPECT_EQ(minutes(c.minutes), found->dur) << c.product << " " << c.prev << "->" << c.next;
    // A null row in a case means that only the duration is checked; the rows expected there were
    // not kept in a variable when added.
    if (c.row) {
      EXPECT_EQ(c.row, found) << c.product << " " << c.prev << "->" << c.next;
    }
    EXPECT_EQ(minutes(c.minutes), manager.getTransportationDur(c.product, c.prev, c.next));
  }
}

TEST(TransportationDurMgr, WildcardPreviousResourceKeepsItsNextResource) {
  TransportTable table;
  table.add("*", "*", "B", 15, 0);
  TransportationDurMgr manager;
  manager.updateTransportations(table.rows());
  EXPECT_EQ(minutes(15), manager.getTransportationDur("P", "A", "B"));
  EXPECT_EQ(minutes(15), manager.getTransportationDur("P", "Z", "B"));
  // The wildcard stands for the previous resource only. Going to A finds nothing, since the row
  // still demands B as the next resource.
  EXPECT_EQ(nullptr, manager.findTransportationDur("P", "B", "A"));
  EXPECT_EQ(time_duration(0, 0, 0), manager.getTransportationDur("P", "B", "A"));
}

TEST(TransportationDurMgr, NewRowsForgetEveryMemoisedAnswer) {
  TransportTable first;
  first.add("*", "A", "B", 10, 0);
  TransportationDurMgr manager;
  manager.updateTransportations(first.rows());
  EXPECT_EQ(minutes(10), manager.getTransportationDur("P", "A", "B"));
  // Asking for a missing route matters here: if the zero were remembered past the update, the 5
  // minutes expected below would not appear.
  EXPECT_EQ(time_duration(0, 0, 0), manager.getTransportationDur("P", "B", "C"));

  TransportTable second;
  second.add("P", "A", "B", 25, 0);
  second.add("*", "B", "C", 5, 0);
  manager.updateTransportations(second.rows());
  EXPECT_EQ(minutes(25), manager.getTransportationDur("P", "A", "B"));
  EXPECT_EQ(minutes(5), manager.getTransportationDur("P", "B", "C"));
  // The first table's row for any product is gone, not merged with the new ones, so Q no longer
  // gets its 10 minutes.
  EXPECT_EQ(time_duration(0, 0, 0), manager.getTransportationDur("Q", "A", "B"));
}

// A step that takes the table out for a while hands back the rows it read.
TEST(TransportationDurMgr, RowsReadTakenOutAndHandedBackAnswerAsBefore) {
  TransportTable table;
  table.add("*", "A", "B", 10, 0);
  table.add("P", "B", "C", 5, 0);
  TransportationDurMgr manager;
  EXPECT_TRUE(manager.getTransportations().empty());
  manager.updateTransportations(table.rows());
  EXPECT_EQ(minutes(10), manager.getTransportationDur("P", "A", "B"));
  // This is a copy of the pointer list, so emptying the manager below leaves it intact. The
  // comparison with the table also checks the order, on which ties depend.
  const std::vector<TransportationDuration*> saved = manager.getTransportations();
  EXPECT_EQ(table.rows(), saved);

  manager.updateTransportations({});
  EXPECT_EQ(time_duration(0, 0, 0), manager.getTransportationDur("P", "A", "B")) << "no memoised answer survives";
  manager.updateTransportations(saved);
  EXPECT_EQ(minutes(10), manager.getTransportationDur("P", "A", "B"));
  EXPECT_EQ(minutes(5), manager.getTransportationDur("P", "B", "C"));
}

// Placements on worker threads ask at once; every answer must be the one a
// single thread gets from the table.
TEST(TransportationDurMgr, ConcurrentLookupsAnswerAsTheTableSays) {
  TransportTable table;
  const std::vector<std::string> resources = {"R0", "R1", "R2", "R3", "R4", "R5"};
  const std::vector<std::string> products = {"P0", "P1", "P2", "P3"};
  // The rows form a ring plus one product row for each start, which wins by its smaller priority.
  // For i = 1, any product takes 11 minutes from R1 to R2, but P1 takes 101 from R1 to anywhere.
  // P0 from R1 to R3 matches no row and takes zero.
  for (std::size_t i = 0; i < resources.size(); ++i) {
    table.add("*", resources[i], resources[(i + 1) % resources.size()], 10 + static_cast<int>(i), 5);
    table.add(products[i % products.size()], resources[i], "*", 100 + static_cast<int>(i), 1);
  }
  TransportationDurMgr manager;
  manager.updateTransportations(table.rows());

  struct Question {
    std::string product, prev, next;
    time_duration expected;
  };
  std::vector<Question> questions;
  {
    // A separate manager keeps the one under test untouched, so the threads make its very first
    // lookups together.
    TransportationDurMgr reference;  // answers of one thread, without memo reuse
    reference.updateTransportations(table.rows());
    for (const auto& p : products)
      for (const auto& a : resources)
        for (const auto& b : resources) {
          // A missing row becomes zero here, as getTransportationDur answers it, so both sides can
          // be compared directly. The 4 products and 6 by 6 resources give 144 questions, routes
          // from a resource to itself included.
          const TransportationDuration* row = reference.findTransportationDur(p, a, b);
          questions.push_back({p, a, b, row ? row->dur : time_duration(0, 0, 0)});
        }
  }

  const int threads = 8;
  // All threads wait on this one gate, so that they start asking at nearly the same time instead
  // of one finishing before the next is launched.
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::vector<std::future<int>> wrong;
  for (int t = 0; t < threads; ++t) {
    // The async policy forces real threads; a deferred task would run only inside get(), one after
    // another. t is captured by value because the loop changes it while the threads run.
    wrong.push_back(std::async(std::launch::async, [&, t] {
      start.wait();
      int mismatches = 0;
      for (int round = 0; round < 20; ++round) {
        // each thread walks the questions from a different point
        for (std::size_t i = 0; i < questions.size(); ++i) {
          // The step 7 shares no factor with 144, so each round covers every question exactly
          // once. Thread 0 asks 0, 7, 14 and thread 1 asks 13, 20, 27, which mixes different
          // questions at the same moment.
          const Question& q = questions[(i * 7 + static_cast<std::size_t>(t) * 13) % questions.size()];
          // Mismatches are counted in a local variable and returned through the future, so the
          // test adds no shared state of its own between the threads.
          if (manager.getTransportationDur(q.product, q.prev, q.next) != q.expected) ++mismatches;
        }
      }
      return mismatches;
    }));
  }
  // The gate opens only after every thread is launched, and it must open before the get() calls
  // below, which would otherwise wait forever.
  go.set_value();
  for (auto& w : wrong) EXPECT_EQ(0, w.get());
}

TEST(TransportationDuration, RowBinding) {
  TransportationDuration row;
  testsupport::decodeInto(
      testsupport::parseJson(R"({"productId": "P", "prevResourceId": "A", "nextResourceId": "*",
                                 "dur": "01:30:00", "priority": 3})"),
      row);
  // This must be an ASSERT, since the next line dereferences the pointer.
  ASSERT_TRUE(row.productId);
  EXPECT_EQ("P", *row.productId);
  EXPECT_EQ("A", row.prevResourceId);
  EXPECT_EQ("*", row.nextResourceId);
  EXPECT_EQ(minutes(90), row.dur);
  EXPECT_EQ(3, row.priority);

  // Product and priority may be left out. The row then serves every product and has priority 0,
  // which beats any positive one.
  TransportationDuration bare;
  testsupport::decodeInto(testsupport::parseJson(R"({"prevResourceId": "A", "nextResourceId": "B", "dur": "00:05:00"})"),
                          bare);
  EXPECT_FALSE(bare.productId);
  EXPECT_EQ(0, bare.priority);

  struct Case {
    const char* json;
    const char* error;
  };
  // The first three cases each leave out one required key, and the last has a dur that is text but
  // no duration. Messages are compared whole, so a change of wording fails here too.
  const std::vector<Case> errors = {
      {R"({"nextResourceId": "B", "dur": "00:05:00"})", "prevResourceId not found"},
      {R"({"prevResourceId": "A", "dur": "00:05:00"})", "nextResourceId not found"},
      {R"({"prevResourceId": "A", "nextResourceId": "B"})", "dur not found"},
      {R"({"prevResourceId": "A", "nextResourceId": "B", "dur": "later"})",
       "dur cant not parse [later] as duration"},
  };
  for (const Case& c : errors) {
    TransportationDuration failing;
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(c.json), failing); });
    EXPECT_EQ("objweave::ParseErrorException", thrown.type) << c.json;
    EXPECT_EQ(c.error, thrown.what) << c.json;
  }
}

}  // namespace
