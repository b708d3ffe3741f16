// The fulfilment step: routing links between supplying and demanding
// operations, customer orders attached to their supplying operation, and the
// loops such links may close.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "DataLoaderFixture.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Order.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::thrownBy;

// A null list and an empty list both come back as an empty vector, so a row that expects no
// neighbours need not care which of the two the operation holds. Ids keep the list's order, which
// makes the comparisons order-sensitive.
std::vector<std::string> neighbours(const boost::shared_ptr<std::vector<aps::Operation*>>& list) {
  std::vector<std::string> ids;
  if (list) {
    for (const aps::Operation* operation : *list) ids.push_back(operation->getId());
  }
  return ids;
}

// Kind stays the dynamic type behind the returned base pointer. That lets a test mix customer
// orders with a plain aps::Order of the same id in one list.
template <class Kind>
boost::shared_ptr<aps::Order> order(const std::string& id, int quantity) {
  const boost::shared_ptr<Kind> made = boost::make_shared<Kind>();
  made->id = id;
  made->quantity = quantity;
  return made;
}

class DataLoaderLinks : public DataLoaderTest {
 protected:
  // Returns the first operation with the id, as a reference into the context, so it must not
  // outlive that context. A missing id throws with the id in the text instead of giving the caller
  // a null to dereference.
  aps::Operation& operation(aps::ApsContext& context, const std::string& id) {
    for (const auto& candidate : context.operations) {
      if (candidate->getId() == id) return *candidate;
    }
    throw std::logic_error("no operation " + id);
  }
};

TEST_F(DataLoaderLinks, RecordsLinkOperationsOrAttachCustomerOrdersByTheirTypes) {
  struct Row {
    const char* name;
    std::string record;
    std::vector<std::string> nextOfA;
    std::vector<std::string> prevOfB;
    std::vector<int> ordersOfA;  // quantities of the attached orders
    std::string warning;         // after the file's path; empty: nothing logged
  };
  // In the first row the demand carries both "operationId": "X" and "id": "B". No operation X is
  // loaded, so the link from A to B can come about only if the second key replaced the value of
  // the first.
  const std::vector<Row> rows = {
      {"work order link, the later id key wins",
       R"({"demand": {"operationId": "X", "id": "B"}, "supply": {"operationId": "A"}, "isVirtual": false})", {"B"},
       {"A"}, {}, ""},
      {"customer orders of the id, in their order",
       R"({"demand": {"operationId": "C1", "type": "CUSTOMER_ORDER_DEMAND"},
           "supply": {"operationId": "A", "type": "WORK_ORDER_SUPPLY"}})",
       {}, {}, {1, 3}, ""},
      {"purchase order supply", R"({"demand": {"operationId": "B"}, "supply": {"operationId": "A", "type": "PURCHASE_ORDER_SUPPLY"}})",
       {}, {}, {}, ""},
      {"a demand that names no operation", R"({"demand": {"operationId": "Z"}, "supply": {"operationId": "A"}})", {},
       {}, {}, "[0] demand operation:[Z] not found, the record is skipped!"},
      {"neither id names an operation", R"({"demand": {"operationId": "Z"}, "supply": {"operationId": "Y"}})", {}, {},
       {}, "[0] supply operation:[Y] demand operation:[Z] not found, the record is skipped!"},
      {"a customer order supplied by no operation",
       R"({"demand": {"operationId": "C1", "type": "CUSTOMER_ORDER_DEMAND"}, "supply": {"operationId": "Y"}})", {}, {},
       {}, "[0] supply operation:[Y] not found, the record is skipped!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext context;
    loadThroughOperations(context, "[" + op("A") + "," + op("B") + "]");
    // The list tests the filter on both id and type. For demand C1 the order of quantity 2 has the
    // right id but is no customer order, and the one of quantity 4 has another id, which leaves 1
    // and 3 in list order.
    context.originalOrders = {order<aps::CustomerOrder>("C1", 1), order<aps::Order>("C1", 2),
                              order<aps::CustomerOrder>("C2", 4), order<aps::CustomerOrder>("C1", 3)};
    writeInput("fulfillment.json", "[" + row.record + "]");
    // Capturing starts after the operations are loaded, so the counts below cover the fulfilment
    // step alone.
    testsupport::LogCapture log;
    makeLoader()->loadFulFillment(&context);
    EXPECT_EQ(row.nextOfA, neighbours(operation(context, "A").getNext4Routing()));
    EXPECT_EQ(row.prevOfB, neighbours(operation(context, "B").getPrev4Routing()));
    std::vector<int> orders;
    // Quantities stand in for the orders here because the matching ones share the id C1.
    for (const auto& attached : operation(context, "A").getCustomerOrders()) orders.push_back(attached->quantity);
    EXPECT_EQ(row.ordersOfA, orders);
    if (row.warning.empty()) {
      EXPECT_TRUE(log.records().empty()) << log.text();
    } else {
      ASSERT_EQ(1u, log.records().size()) << log.text();
      EXPECT_EQ(log4cplus::WARN_LOG_LEVEL, log.records()[0].level);
      EXPECT_EQ(inputPath("fulfillment.json") + row.warning, log.records()[0].message);
    }
  }
}

TEST_F(DataLoaderLinks, NoFileLinksNothingAndSaysNothing) {
  aps::ApsContext context;
  loadThroughOperations(context, "[" + op("A") + "," + op("B") + "]");
  testsupport::LogCapture log;
  makeLoader()->loadFulFillment(&context);
  // Either a null list or an empty one counts as not linked.
  EXPECT_FALSE(operation(context, "A").getNext4Routing() && !operation(context, "A").getNext4Routing()->empty());
  EXPECT_TRUE(log.records().empty()) << log.text();
}

TEST_F(DataLoaderLinks, LoopsClosedByFulfilmentStopTheLoad) {
  struct Row {
    const char* name;
    std::string records;
    std::string error;
  };
  // Operation A already names B as its next operation in the operation file. In the second row B
  // supplies A, which closes A to B to A: the message starts at code a and lists b after the
  // colon. Messages show the lower-case code that op() derives, not the id.
  const std::vector<Row> rows = {
      {"an operation supplying itself", R"([{"demand": {"operationId": "A"}, "supply": {"operationId": "A"}}])",
       "operatoin:a fulfillments has circle:"},
      {"a loop through the operation file's routing",
       R"([{"demand": {"operationId": "A"}, "supply": {"operationId": "B"}}])", "operatoin:a fulfillments has circle:b,"},
      {"a record without its demand", R"([{"supply": {"operationId": "A"}}])", "fulfillment.json.[0].demand not found"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext context;
    loadThroughOperations(context, "[" + op("A", R"(, "nextOperationId": "B")") + "," + op("B") + "]");
    writeInput("fulfillment.json", row.records);
    const testsupport::Thrown thrown = thrownBy([&] { makeLoader()->loadFulFillment(&context); });
    // A substring search, so the text may carry more before or after the expected part, such as
    // the folder in front of the file name.
    EXPECT_NE(std::string::npos, thrown.what.find(row.error)) << thrown.what;
  }
}

}  // namespace
}  // namespace algorithm_test
