/*
 * Checks how JSON input records become objects: which values and defaults come out, and what the
 * error says when the text does not fit. The tests pass their text through decode, which writes it
 * to a file and binds it to the requested type, often a list of records. Failures are caught with
 * thrownBy and compared by exception type and by message, where the path to the offending key
 * matters. Lists of raw pointers go to release after the last look at their records.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/type.hpp>
#include <gtest/gtest.h>

#include "algorithm/obj/Fulfillment.h"
#include "algorithm/obj/OrignalOrders.h"
#include "kernel/manager/TransportationDuration.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/SwitchDurInfo.h"
#include "kernel/obj/CustomerOrder.h"
#include "objweave/JsonBind.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::thrownBy;

// Names a record type for the generic decoding lambda below.
template <class T>
struct RecordKind {
  using type = T;
};

// The loader decodes these files leniently; strict decoding is what a
// configuration would get.
class InputRecords : public testsupport::TempDirTest {
 protected:
  // T is the type of the whole file, such as a vector of records. The returned unique_ptr frees
  // that outer object; records held by raw pointers inside it stay the caller's to delete.
  template <class T>
  static std::unique_ptr<T> decode(const std::string& content, bool lenient = true) {
    writeFile("records.json", content);
    objweave::JsonBind bind;
    // Must come before decodeFile: the flag decides whether an unknown key such as "isVirtual" is
    // skipped or refused.
    bind.getDecodeBinder().setLenient(lenient);
    return std::unique_ptr<T>(bind.decodeFile<T>("records.json"));
  }

  // Deletes the records but leaves their dangling pointers in the vector, so nothing may read an
  // element afterwards.
  template <class T>
  static void release(std::vector<T*>& records) {
    for (T* record : records) delete record;
  }
};

// Gives a null pointer a visible text, so an absent id can stand in a table row and differs from
// an empty one.
std::string textOf(const boost::shared_ptr<std::string>& text) { return text ? *text : "<none>"; }

// An id may come under "id" or "operationId"; when both are present, as in the second row, "id"
// wins. A missing or null type falls back to the work order type of its side, while an unknown one
// such as "GIFT" is kept as written.
TEST_F(InputRecords, FulfilmentIdsAndTypes) {
  struct Row {
    const char* element;
    const char* demandId;
    const char* demandType;
    const char* supplyId;
    const char* supplyType;
  };
  const Row rows[] = {
      {R"({"demand": {"id": "D"}, "supply": {"operationId": "S"}})", "D", "WORK_ORDER_DEMAND", "S",
       "WORK_ORDER_SUPPLY"},
      {R"({"demand": {"operationId": "X", "id": "D"}, "supply": {"id": "S", "operationId": "X"}})", "D",
       "WORK_ORDER_DEMAND", "S", "WORK_ORDER_SUPPLY"},
      {R"({"demand": {"type": null}, "supply": {"type": "PURCHASE_ORDER_SUPPLY"}})", "<none>", "WORK_ORDER_DEMAND",
       "<none>", "PURCHASE_ORDER_SUPPLY"},
      {R"({"demand": {"id": "C", "type": "CUSTOMER_ORDER_DEMAND"}, "supply": {"type": "GIFT"}, "isVirtual": true})",
       "C", "CUSTOMER_ORDER_DEMAND", "<none>", "GIFT"},
  };
  for (const Row& row : rows) {
    // A row holds one bare element, so the brackets make it the one-element list that the file
    // format expects.
    auto records = decode<std::vector<algorithm::Fulfillment*>>(std::string("[") + row.element + "]");
    ASSERT_EQ(1u, records->size()) << row.element;
    const algorithm::Fulfillment& record = *records->front();
    EXPECT_EQ(row.demandId, textOf(record.demand.operationId)) << row.element;
    EXPECT_EQ(row.demandType, record.demand.type) << row.element;
    EXPECT_EQ(row.supplyId, textOf(record.supply.operationId)) << row.element;
    EXPECT_EQ(row.supplyType, record.supply.type) << row.element;
    release(*records);
  }
}

// Paths count list elements from zero. In the first row element 0 is complete and element 1 lacks
// its supply, which gives ".[1].supply not found".
TEST_F(InputRecords, ErrorsNameTheElementAndTheKey) {
  struct Row {
    const char* content;
    bool lenient;
    bool transport;
    const char* path;  // behind the file name
  };
  // The "isVirtual" row is the strict one: the same key passes in the lenient test above and is an
  // error here.
  const Row rows[] = {
      {R"([{"demand": {}, "supply": {}}, {"demand": {}}])", true, false, ".[1].supply not found"},
      {R"([{"demand": {}, "supply": {"time": "soon"}}])", true, false, ".[0].supply.time"},
      {R"({"demand": {}})", true, false, " should be a list"},
      {R"([{"demand": {}, "supply": {}, "isVirtual": true}])", false, false, ".[0] unknown json key:[isVirtual]"},
      {R"([{"prevResourceId": "R1", "nextResourceId": "R2", "dur": "01:00:00"},
           {"prevResourceId": "R1", "nextResourceId": "R2"}])",
       true, true, ".[1].dur not found"},
      {R"([{"prevResourceId": "R1", "dur": "01:00:00"}])", true, true, ".[0].nextResourceId not found"},
  };
  for (const Row& row : rows) {
    const testsupport::Thrown thrown = thrownBy([&] {
      if (row.transport) {
        auto records = decode<std::vector<aps::TransportationDuration*>>(row.content, row.lenient);
        // Reached just when decoding did not throw; the assertion after the lambda then fails the
        // row.
        release(*records);
      } else {
        auto records = decode<std::vector<algorithm::Fulfillment*>>(row.content, row.lenient);
        release(*records);
      }
    });
    ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << row.content;
    // A search instead of an equality, because some rows give the path without the reason that
    // follows it.
    EXPECT_NE(std::string::npos, thrown.what.find(std::string("records.json") + row.path)) << thrown.what;
  }
}

// Lengths of work, gaps, changeovers and moves, and the quantities of orders,
// cannot be negative; zero is a length like any other.
TEST_F(InputRecords, NegativeLengthsAndQuantitiesAreRefusedNamingTheirKey) {
  struct Row {
    const char* name;
    // Hides the record type behind one signature, so records of different types can share a table.
    std::function<void(const std::string&)> decodeAll;
    std::string content;
    const char* error;  // empty: decodes
  };
  // The argument is used for its type alone: RecordKind<T>() carries T into the lambda without a T
  // being built. The inner lambda reads it through decltype, which needs no capture.
  const auto all = [](auto kind) {
    return [](const std::string& content) {
      // The elements are shared pointers and free themselves, so release is not needed here.
      decode<std::vector<boost::shared_ptr<typename decltype(kind)::type>>>(content);
    };
  };
  const std::string transport = R"("prevResourceId": "R1", "nextResourceId": "R2")";
  // The "next" object is left open on purpose. The row appends "dur" and the closing brace, which
  // puts the duration inside "next" and gives the path ".[0].next.dur".
  const std::string sides = R"("prev": {"series": "*", "productId": "A"}, "next": {"series": "*", "productId": "B")";
  const std::vector<Row> rows = {
      {"transport", all(RecordKind<aps::TransportationDuration>()), "[{" + transport + R"(, "dur": "-00:00:01"}])",
       ".[0].dur [-00:00:01] must not be negative"},
      {"transport of no time", all(RecordKind<aps::TransportationDuration>()),
       "[{" + transport + R"(, "dur": "00:00:00"}])", ""},
      {"changeover", all(RecordKind<aps::SwitchDurInfo<aps::Switch4Product>>()),
       R"([{"resourceId": "*", )" + sides + R"(, "dur": "-01:00:00"}}])", ".[0].next.dur [-01:00:00] must not be negative"},
      {"candidate's fixed part", all(RecordKind<aps::CandidateResourceImpl>()),
       R"([{"resourceId": "R1", "setupDuration": {"fixedDur": "-00:10:00"}}])",
       ".[0].setupDuration.fixedDur [-00:10:00] must not be negative"},
      {"candidate's minimum gap", all(RecordKind<aps::CandidateResourceImpl>()),
       R"([{"resourceId": "R1", "minTimeConstraint": "-infinity"}])",
       ".[0].minTimeConstraint [-infinity] must not be negative"},
      {"input line's minimum gap", all(RecordKind<aps::InputProduct>()),
       R"([{"productId": "P", "minTimeConstraint": "-01:00:00"}])", ".[0].minTimeConstraint [-01:00:00] must not be negative"},
      {"output line's minimum gap", all(RecordKind<aps::OutputProduct>()),
       R"([{"productId": "P", "minTimeConstraint": "-01:00:00"}])", ".[0].minTimeConstraint [-01:00:00] must not be negative"},
      {"customer order", all(RecordKind<aps::CustomerOrder>()), R"([{"id": "C", "quantity": -1}])",
       ".[0].quantity [-1] must not be negative"},
      {"customer order of nothing", all(RecordKind<aps::CustomerOrder>()), R"([{"id": "C", "quantity": 0}])", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const testsupport::Thrown thrown = thrownBy([&] { row.decodeAll(row.content); });
    // Rows without an error text are the zero cases; they prove that the limit lies below zero and
    // not at it.
    if (std::string(row.error).empty()) {
      EXPECT_FALSE(thrown.thrown) << thrown.what;
      continue;
    }
    ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    // The whole message is compared: file name, path, the value in brackets and the reason.
    EXPECT_EQ("records.json" + std::string(row.error), thrown.what);
  }
}

// The first element leaves out product and priority and gets a null pointer and 0. Its unknown
// "route" key is skipped because decode is lenient by default.
TEST_F(InputRecords, TransportDurationDefaults) {
  auto records = decode<std::vector<aps::TransportationDuration*>>(
      R"([{"prevResourceId": "R1", "nextResourceId": "R2", "dur": "00:30:00", "route": "x"},
          {"productId": "P", "prevResourceId": "*", "nextResourceId": "R2", "dur": "01:00:00", "priority": 2}])");
  ASSERT_EQ(2u, records->size());
  EXPECT_FALSE((*records)[0]->productId);
  EXPECT_EQ(0, (*records)[0]->priority);
  EXPECT_EQ(boost::posix_time::minutes(30), (*records)[0]->dur);
  EXPECT_EQ("P", textOf((*records)[1]->productId));
  EXPECT_EQ(2, (*records)[1]->priority);
  release(*records);
}

// A missing "customerOrders" key means an empty list, but a key holding an object instead of a
// list is refused even in lenient mode.
TEST_F(InputRecords, OriginalOrderFileWithoutOrdersHasNone) {
  EXPECT_TRUE(decode<algorithm::OrignalOrders>(R"({"plant": "north"})")->customerOrders.empty());
  const auto orders = decode<algorithm::OrignalOrders>(R"({"customerOrders": [{"id": "C1", "quantity": 4}]})");
  ASSERT_EQ(1u, orders->customerOrders.size());
  EXPECT_EQ("C1", orders->customerOrders[0]->id);
  EXPECT_EQ(4, orders->customerOrders[0]->quantity);
  const testsupport::Thrown thrown =
      thrownBy([] { decode<algorithm::OrignalOrders>(R"({"customerOrders": {"id": "C1"}})"); });
  EXPECT_NE(std::string::npos, thrown.what.find("customerOrders should be a list")) << thrown.what;
}

}  // namespace
}  // namespace algorithm_test
