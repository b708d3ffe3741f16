// Orders, customer orders, work orders and plan units from the input
// records: defaults, due dates given as days, merged and sorted specs, the
// product foreign key with its logged default, and plan units linked back.
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/Order.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include <map>
#include <string>
#include <vector>

#include "fakes/StubOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "specs/RegisterSpecClasses.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using boost::posix_time::ptime;
using testsupport::parseJson;
using testsupport::thrownBy;
using testsupport::timeOf;

// Keyed by the text a record carries under "productId". The decoder receives a pointer to this
// table, so the table has to outlive the decode call.
typedef std::map<std::string, boost::shared_ptr<aps::Product>> ProductTable;

using specs::registerSpecClasses;

// Decodes onto a freshly built record, so a key missing from the text leaves the constructor's
// value in place. Text with a "spec" list needs registerSpecClasses to have run first. A decoding
// error leaves as an exception, which ErrorsNameTheKeyPath catches through thrownBy.
aps::Order order(const std::string& text) {
  aps::Order record;
  testsupport::decodeInto(parseJson(text), record);
  return record;
}

// Work orders as the loader reads them: a list decoded into shared records,
// with the product table registered for "productId".
std::vector<boost::shared_ptr<aps::WorkOrder>> workOrders(const std::string& text, const ProductTable* products) {
  objweave::JsonDecodeBinder decoder;
  // The table must be registered before decode, which resolves "productId" while reading. A null
  // table registers nothing, which the "no product table" case below relies on.
  if (products) decoder.regForeignTable(products);
  std::vector<boost::shared_ptr<aps::WorkOrder>> out;
  decoder.decode(parseJson(text), &out);
  return out;
}

// Wraps one object as a list of one so that it takes the same path as a full list. Error paths
// therefore start with "[0].", a prefix the error test has to add.
boost::shared_ptr<aps::WorkOrder> workOrder(const std::string& text, const ProductTable* products) {
  auto list = workOrders("[" + text + "]", products);
  return list.at(0);
}

// Registers the spec classes itself, because the product's own specs are decoded here. Tests that
// begin with this table need no separate registration. Neither product spec has a key, which
// matters for the sort order after a merge.
ProductTable productTable() {
  registerSpecClasses();
  auto product = boost::make_shared<aps::Product>();
  testsupport::decodeInto(parseJson(R"({"productId": "P1", "type": "FinishedProduct",
      "spec": [{"strSpec": {"name": "color", "value": "blue"}}, {"strSpec": {"name": "size", "value": "L"}}]})"),
                          *product);
  return ProductTable{{"P1", product}};
}

TEST(OrderBinding, DefaultsOfAMinimalOrder) {
  const aps::Order o = order(R"({"id": "O1"})");
  EXPECT_EQ(o.id, "O1");
  EXPECT_EQ(o.type, "");
  EXPECT_EQ(o.priority, 0);
  EXPECT_EQ(o.quantity, 0);
  EXPECT_EQ(o.dueDate, timeOf("9999-01-01 00:00:00"));
  EXPECT_EQ(o.earliestBeginTime, timeOf("1990-01-01 00:00:00"));
  EXPECT_TRUE(o.spec.empty());
  // A lookup without a match gives a null pointer instead of throwing.
  EXPECT_EQ(o.getSpec("color", ""), nullptr);
}

TEST(OrderBinding, DueDateAsTimeOrAsDay) {
  struct Case {
    const char* json;
    ptime due;
  };
  // An explicit null counts as an absent key and keeps the far-future default. A day without a
  // time reads as midnight here only because the default due date is itself at midnight; the next
  // test shows the general rule.
  const std::vector<Case> cases = {
      {R"({"id": "O1"})", timeOf("9999-01-01 00:00:00")},
      {R"({"id": "O1", "dueDate": "2024-05-01"})", timeOf("2024-05-01 00:00:00")},
      {R"({"id": "O1", "dueDate": "2024-05-01 08:30:00"})", timeOf("2024-05-01 08:30:00")},
      {R"({"id": "O1", "dueDate": null})", timeOf("9999-01-01 00:00:00")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(order(c.json).dueDate, c.due);
  }
}

// A day replaces only the date part: 2020-01-01 17:45 with "2024-05-01" becomes 2024-05-01 17:45.
// Decoding onto a record that already has a due date therefore depends on the old value.
TEST(OrderBinding, ADayKeepsTheTimeOfDayTheOrderHad) {
  aps::Order o;
  o.dueDate = timeOf("2020-01-01 17:45:00");
  testsupport::decodeInto(parseJson(R"({"id": "O1", "dueDate": "2024-05-01"})"), o);
  EXPECT_EQ(o.dueDate, timeOf("2024-05-01 17:45:00"));
}

TEST(OrderBinding, ErrorsNameTheKeyPath) {
  registerSpecClasses();
  struct Case {
    const char* json;
    const char* what;
  };
  // The two time fields differ in what they take: dueDate accepts a bare day and reports a failure
  // "as date", while earliestBeginTime refuses the same bare day and reports it "as time". An
  // unregistered spec class is named by its key, "colour".
  const std::vector<Case> cases = {
      {R"({"priority": 1})", "id not found"},
      {R"({"id": "O1", "dueDate": "May 1st"})", "dueDate cant not parse [May 1st] as date"},
      {R"({"id": "O1", "earliestBeginTime": "2024-05-01"})",
       "earliestBeginTime cant not parse [2024-05-01] as time"},
      {R"({"id": "O1", "quantity": "many"})", "quantity cant not parse [many] as int"},
      {R"({"id": "O1", "spec": [{"colour": {"name": "c"}}]})", "spec colour miss register"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(thrownBy([&] { order(c.json); }).what, c.what);
  }
}

TEST(OrderBinding, SpecsAreSortedAndTheFirstOfANameIsFound) {
  registerSpecClasses();
  // The input order is width/b, gauge, width/a; after decoding it is gauge, width/a, width/b,
  // sorted by name and then by key.
  const aps::Order o = order(R"({"id": "O1", "spec": [
      {"strSpec": {"name": "width", "key": "b", "value": "wide"}},
      {"numSpec": {"name": "gauge", "value": 3}},
      {"strSpec": {"name": "width", "key": "a", "value": "narrow"}}]})");
  ASSERT_EQ(o.spec.size(), 3u);
  EXPECT_EQ(o.spec[0]->name, "gauge");
  ASSERT_NE(o.getSpec("width", ""), nullptr);
  // An empty key matches by name alone, so the first in sorted order wins: "a", although "b" came
  // first in the input. A key that is given must match exactly, and "c" finds nothing.
  EXPECT_EQ(o.getSpec("width", "")->key, "a");
  EXPECT_EQ(o.getSpec("width", "b")->value, Json::Value("wide"));
  EXPECT_EQ(o.getSpec("width", "c"), nullptr);
  aps::SpecKey key;
  key.name = "width";
  key.key = "b";
  // Compares pointers: both forms of lookup must return the very same spec object.
  EXPECT_EQ(o.getSpec(key), o.getSpec("width", "b"));
  EXPECT_EQ(o.specIndex.at("width")->key, "a");
  EXPECT_TRUE(o.hasSpec("width", Json::Value("wide")));
  EXPECT_TRUE(o.hasSpec("gauge", Json::Value(3)));
  // Values are compared as JSON, type included, so the number 3 does not equal the text "3".
  EXPECT_FALSE(o.hasSpec("gauge", Json::Value("3")));
  EXPECT_FALSE(o.hasSpec("depth", Json::Value("wide")));
}

// A plain order and a work order give the same number, so getType cannot tell those two apart.
TEST(OrderBinding, KindsAnswerTheirType) {
  EXPECT_EQ(aps::Order().getType(), 3);
  EXPECT_EQ(aps::CustomerOrder().getType(), 1);
  EXPECT_EQ(aps::WorkOrder().getType(), 3);
}

TEST(WorkOrderBinding, EveryKeyAndThePlanUnitsLinkedBack) {
  const ProductTable products = productTable();
  const auto wo = workOrder(R"({"id": "W1", "priority": 2, "quantity": 10,
      "planUnits": [{"planUnitId": "U1", "quantity": 4}, {"planUnitId": "U2"}],
      "routingId": "R", "saleOrderCode": "S", "customerOrderId": "C", "productId": "P1",
      "receiveDate": "2024-04-02", "tags": ["b", "a", "b"]})",
                            &products);
  // Pointer equality: the work order shares the table's product object and holds no copy of it.
  EXPECT_EQ(wo->product, products.at("P1"));
  EXPECT_EQ(wo->routingId, "R");
  EXPECT_EQ(wo->saleOrderCode, "S");
  EXPECT_EQ(wo->customerOrderId, "C");
  EXPECT_EQ(wo->receiveDate, timeOf("2024-04-02 00:00:00"));
  // Tags form a set, so the repeated "b" collapses and the input order is lost.
  EXPECT_EQ(wo->tags, (std::set<std::string>{"a", "b"}));
  ASSERT_EQ(wo->planUnits.size(), 2u);
  EXPECT_EQ(wo->planUnits[0]->id, "U1");
  EXPECT_EQ(wo->planUnits[0]->quantity, 4);
  EXPECT_EQ(wo->planUnits[1]->quantity, 0);
  // The link back is set while the work order is decoded; the plan unit records themselves carry
  // no key for it.
  for (const auto& unit : wo->planUnits) EXPECT_EQ(unit->getWorkOrder(), wo);
  EXPECT_EQ(wo->operationCount, 0u);
  EXPECT_EQ(wo->totalProcessDur, boost::posix_time::time_duration(0, 0, 0));
}

TEST(WorkOrderBinding, ProductSpecsMergeAndTheOrdersOwnSpecKeepsItsName) {
  const ProductTable products = productTable();
  const auto wo = workOrder(R"({"id": "W1", "planUnits": [], "productId": "P1",
      "spec": [{"strSpec": {"name": "color", "key": "z", "value": "red"}}]})",
                            &products);
  // One spec of its own plus two from the product. Both "color" specs stay, since their keys
  // differ, which leaves the order color, color/z, size.
  ASSERT_EQ(wo->spec.size(), 3u);
  // "color" from the product (no key) sorts before the order's own (key z)...
  EXPECT_EQ(wo->getSpec("color", "")->value, Json::Value("blue"));
  // ...but the index keeps the order's own spec for the name.
  EXPECT_EQ(wo->specIndex.at("color")->value, Json::Value("red"));
  // A name that only the product supplies enters the index as well.
  EXPECT_EQ(wo->specIndex.at("size")->value, Json::Value("L"));
}

TEST(WorkOrderBinding, AProductThatCannotBeFoundIsLoggedAndDefaulted) {
  const ProductTable products = productTable();
  struct Case {
    const char* name;
    const char* json;
    const ProductTable* table;
    const char* logged;
  };
  // Three ways to miss the product, all with the same outcome: one error record naming the problem
  // and the work order's id, and a default product in place of an exception.
  const std::vector<Case> cases = {
      {"unknown id", R"({"id": "W1", "planUnits": [], "productId": "P9"})", &products, "productId P9"},
      {"no productId", R"({"id": "W2", "planUnits": []})", &products, "productId not found"},
      {"no product table", R"({"id": "W3", "planUnits": [], "productId": "P1"})", nullptr, "productId"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture log;
    testing::internal::CaptureStdout();  // the foreign table reports a missing id there
    const auto wo = workOrder(c.json, c.table);
    // Ends the capture before the first assertion that can leave the test. Otherwise a failure
    // would leave stdout redirected, and googletest allows one stdout capture at a time.
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(wo->product);
    EXPECT_EQ(wo->product->productId, "");
    EXPECT_EQ(wo->product->type, aps::Product::TypeEnum::SemiFinishedProduct);
    // The default product has no specs to merge, so the order's list stays empty.
    EXPECT_TRUE(wo->spec.empty());
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u) << log.text();
    EXPECT_EQ(records[0].level, log4cplus::ERROR_LOG_LEVEL);
    EXPECT_NE(records[0].message.find(c.logged), std::string::npos) << records[0].message;
    EXPECT_NE(records[0].message.find(wo->id), std::string::npos) << records[0].message;
  }
}

TEST(WorkOrderBinding, ErrorsNameTheKeyPath) {
  const ProductTable products = productTable();
  struct Case {
    const char* json;
    const char* what;
  };
  // Unlike a missing product, a missing "planUnits" is an error, and an empty list is accepted.
  // receiveDate takes a day only, so the time of day that dueDate would accept is refused here.
  const std::vector<Case> cases = {
      {R"({"id": "W1", "productId": "P1"})", "planUnits not found"},
      {R"({"id": "W1", "productId": "P1", "planUnits": [{"quantity": 1}]})", "planUnits.[0].planUnitId not found"},
      {R"({"id": "W1", "productId": "P1", "planUnits": {}})", "planUnits should be a list"},
      {R"({"id": "W1", "productId": "P1", "planUnits": [], "receiveDate": "2024-04-02 08:00:00"})",
       "receiveDate cant not parse [2024-04-02 08:00:00] as date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(thrownBy([&] { workOrder(c.json, &products); }).what, std::string("[0].") + c.what);
  }
}

// With ids U1, U2, U2, only the first match at index 1 is replaced; the second U2 stays. A unit
// whose id is not in the list changes nothing and gets no link to the work order.
TEST(WorkOrderPlanUnits, ReplacePUSwapsOnlyTheMatchingUnitAndLinksItBack) {
  const ProductTable products = productTable();
  const auto wo = workOrder(R"({"id": "W1", "productId": "P1",
      "planUnits": [{"planUnitId": "U1"}, {"planUnitId": "U2"}, {"planUnitId": "U2"}]})",
                            &products);
  const auto first = wo->planUnits[0];
  const auto third = wo->planUnits[2];
  auto replacement = boost::make_shared<aps::PlanUnit>();
  replacement->id = "U2";
  wo->replacePU(replacement);
  EXPECT_EQ(wo->planUnits[0], first);
  EXPECT_EQ(wo->planUnits[1], replacement);
  EXPECT_EQ(wo->planUnits[2], third);
  EXPECT_EQ(replacement->getWorkOrder(), wo);

  auto stranger = boost::make_shared<aps::PlanUnit>();
  stranger->id = "U9";
  wo->replacePU(stranger);
  EXPECT_EQ(wo->planUnits.size(), 3u);
  EXPECT_FALSE(stranger->getWorkOrder());
}

// The link back must not own the work order. The order owns its units, so an owning link would
// form a cycle and neither would ever be freed. Once the last owner is gone, getWorkOrder returns
// an empty pointer.
TEST(WorkOrderPlanUnits, AUnitDoesNotKeepItsWorkOrderAlive) {
  const ProductTable products = productTable();
  auto wo = workOrder(R"({"id": "W1", "productId": "P1", "planUnits": [{"planUnitId": "U1"}]})", &products);
  const auto unit = wo->planUnits[0];
  wo.reset();
  EXPECT_FALSE(unit->getWorkOrder());
}

TEST(WorkOrderPlanUnits, OperationsAreReplacedByIdAndCleared) {
  aps::PlanUnit unit;
  unit.operations = {fakes::StubOperation::make("A"), fakes::StubOperation::make("B"), fakes::StubOperation::make("B")};
  const auto third = unit.operations[2];
  const auto newB = fakes::StubOperation::make("B");
  // The result tells whether an id matched. Only the first "B" is swapped, and an unknown id or an
  // empty pointer gives false.
  EXPECT_TRUE(unit.replaceOperation(newB));
  EXPECT_EQ(unit.operations[1], newB);
  EXPECT_EQ(unit.operations[2], third);
  EXPECT_FALSE(unit.replaceOperation(fakes::StubOperation::make("C")));
  EXPECT_FALSE(unit.replaceOperation(boost::shared_ptr<aps::Operation>()));
  unit.clearOperations();
  EXPECT_TRUE(unit.operations.empty());
}

}  // namespace
