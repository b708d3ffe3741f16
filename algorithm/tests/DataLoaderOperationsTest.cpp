/*
 * Loads small JSON operation files and checks the routing links, work order totals, plan unit
 * contents, log lines and errors that come out. Every test but the duplicate work order one goes
 * through loadThroughOperations, which runs the product, work order and operation steps in that
 * order on one context, because operations refer to work orders and plan units loaded before them.
 * Results are read back from that context, mostly by position, since operations keep the order of
 * the file. A log capture has to be created before the load whose messages it should hold.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "DataLoaderFixture.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::thrownBy;

class DataLoaderOperations : public DataLoaderTest {};

// A missing list reads the same as an empty one, so the expectations on links need no null check
// of their own.
std::vector<std::string> idsOf(const boost::shared_ptr<std::vector<aps::Operation*>>& list) {
  std::vector<std::string> ids;
  if (list) {
    for (const aps::Operation* operation : *list) ids.push_back(operation->getId());
  }
  return ids;
}

// The pointers are borrowed and stay valid while the context keeps its operations. They are raw
// like those in the routing lists, so a link can be compared with a loaded operation by address.
std::vector<aps::Operation*> listOf(const aps::ApsContext& context) {
  std::vector<aps::Operation*> operations;
  for (const auto& operation : context.operations) operations.push_back(operation.get());
  return operations;
}

// Forward planning reads predecessors and backward planning successors, so a
// link written on one side only must reach the other side too.
TEST_F(DataLoaderOperations, OneSidedLinksReachBothSidesAndTotalsCountThePlanUnits) {
  aps::ApsContext context;
  // A names B as next and C names B as previous, so the chain A, B, C is written from both
  // directions with each link given once. S is a sub-operation of A that names C as its
  // predecessor.
  loadThroughOperations(context, "[" + op("A", R"(, "nextOperationId": "B", "colour": "red")") + "," +
                                     op("B") + "," + op("C", R"(, "prevOperationId": "B")") + "," +
                                     op("S", R"(, "parentId": "A", "prevOperationId": "C")") + "]");
  const std::vector<aps::Operation*> operations = listOf(context);
  ASSERT_EQ(4u, operations.size());
  EXPECT_EQ(std::vector<std::string>{}, idsOf(operations[0]->getPrev4Routing()));
  EXPECT_EQ(std::vector<std::string>{"B"}, idsOf(operations[0]->getNext4Routing()));
  EXPECT_EQ(std::vector<std::string>{"A"}, idsOf(operations[1]->getPrev4Routing()));
  EXPECT_EQ(std::vector<std::string>{"C"}, idsOf(operations[1]->getNext4Routing()));
  EXPECT_EQ(std::vector<std::string>{"B"}, idsOf(operations[2]->getPrev4Routing()));
  // A sub-operation's own links give way to its parent's when it is
  // attached, so they are not mirrored onto its neighbours.
  EXPECT_EQ(std::vector<std::string>{}, idsOf(operations[2]->getNext4Routing()));
  // S still reports the predecessor its record gives. What is absent is the opposite entry, S
  // among the successors of C.
  EXPECT_EQ(std::vector<std::string>{"C"}, idsOf(operations[3]->getPrev4Routing()));
  // The links point at the loaded operations, not at stand-ins.
  EXPECT_EQ(operations[1], operations[0]->getNext4Routing()->front());
  EXPECT_EQ(operations[0], operations[1]->getPrev4Routing()->front());
  EXPECT_EQ(operations[2], operations[1]->getNext4Routing()->front());

  const aps::WorkOrder& order = *context.workOrders.front();
  // Four operations are loaded but S has a parent, so A, B and C make the count of three. The
  // duration is zero because none of the records lists a resource with a process duration.
  EXPECT_EQ(3u, order.operationCount);
  EXPECT_EQ(boost::posix_time::time_duration(0, 0, 0), order.totalProcessDur);
}

TEST_F(DataLoaderOperations, EmptyFileGivesNoOperationsAndZeroTotals) {
  aps::ApsContext context;
  // An empty list is valid input: the load returns normally and the work order's totals read zero.
  loadThroughOperations(context, "[]");
  EXPECT_TRUE(context.operations.empty());
  EXPECT_EQ(0u, context.workOrders.front()->operationCount);
  EXPECT_EQ(boost::posix_time::time_duration(0, 0, 0), context.workOrders.front()->totalProcessDur);
}

TEST_F(DataLoaderOperations, DuplicateIdKeepsBothRecordsAndReferencesTakeTheFirst) {
  aps::ApsContext context;
  testsupport::LogCapture log;
  // The second A differs from the first through its extra "operationCode" member, so it is not a
  // word-for-word repeat and both records stay. Changing it to a plain op("A") would turn this
  // into the case of the next test.
  loadThroughOperations(context, "[" + op("A") + "," + op("A", R"(, "operationCode": "second")") + "," +
                                     op("B", R"(, "prevOperationId": "A")") + "]");
  const std::vector<aps::Operation*> operations = listOf(context);
  ASSERT_EQ(3u, operations.size());
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "operation:A has exist!")) << log.text();
  ASSERT_EQ(1u, operations[2]->getPrev4Routing()->size());
  // Both candidates have the id A, so only the address tells which of them the link took.
  EXPECT_EQ(operations[0], operations[2]->getPrev4Routing()->front());
}

// The same record twice, word for word, is one operation written twice: it is
// kept once, in the list and in its plan unit, and named in one WARN line.
TEST_F(DataLoaderOperations, ARecordGivenTwiceWordForWordIsKeptOnce) {
  aps::ApsContext context;
  testsupport::LogCapture log;
  // The repeat does not follow its twin directly: A is record 0, B is record 1 and the repeated A
  // is record 2. B's link to A must still resolve with the repeat gone.
  loadThroughOperations(context, "[" + op("A") + "," + op("B", R"(, "prevOperationId": "A")") + "," + op("A") + "]");
  const std::vector<aps::Operation*> operations = listOf(context);
  ASSERT_EQ(2u, operations.size());
  EXPECT_EQ("A", operations[0]->getId());
  EXPECT_EQ("B", operations[1]->getId());
  EXPECT_EQ(2u, context.workOrders.front()->planUnits.front()->operations.size());
  EXPECT_EQ(2u, context.workOrders.front()->operationCount);
  // Exactly one record of any level is allowed, so the INFO line about an existing id, which a
  // differing duplicate causes, must not appear for an exact repeat.
  ASSERT_EQ(1u, log.records().size()) << log.text();
  EXPECT_EQ(log4cplus::WARN_LOG_LEVEL, log.records()[0].level);
  EXPECT_EQ("filename:" + inputPath("operation.json") + " [2] operation:[A] repeats record [0] word for word; left out",
            log.records()[0].message);
}

TEST_F(DataLoaderOperations, InfiniteProcessDurationMakesAnInfiniteTotal) {
  aps::ApsContext context;
  // Ten billion units at an hour each overflow any finite duration.
  loadThroughOperations(context, R"([{"operationId": "A", "workOrderId": "W1", "planUnitId": "U1",
      "quantity": 1e10, "operationOnResource": [{"resourceId": "R1",
      "processDuration": {"taskDurationEffective": {"dur": "01:00:00", "quantity": 1}}}]}])");
  // Checked first, so that a finite operation duration stops the test here and is not mistaken for
  // an error in summing the total.
  ASSERT_TRUE(context.operations.front()->getMaxProcessDur().is_pos_infinity());
  EXPECT_EQ(1u, context.workOrders.front()->operationCount);
  EXPECT_TRUE(context.workOrders.front()->totalProcessDur.is_pos_infinity());
}

TEST_F(DataLoaderOperations, SubOperationsAreNotCountedInTheirWorkOrder) {
  aps::ApsContext context;
  // The parent X is not among the records, yet the load succeeds and keeps both operations. Having
  // a parentId is enough to keep them out of the count.
  loadThroughOperations(context, "[" + op("S1", R"(, "parentId": "X")") + "," + op("S2", R"(, "parentId": "X")") +
                                     "]");
  EXPECT_EQ(2u, context.operations.size());
  EXPECT_EQ(0u, context.workOrders.front()->operationCount);
}

// Errors of the step: the context's operation list and the work orders'
// plan units stay as they were.
TEST_F(DataLoaderOperations, ErrorsLeaveTheContextAsItWas) {
  struct Row {
    std::string operations;
    std::string what;
  };
  // A loop message names the operation it was found from, then the others on the loop. In the last
  // row the links are D to C, A to B, B to C and C to B: D and A lead into the loop but are not
  // part of it, so the text reads c, then b. Messages about an unknown neighbour use ids, while
  // loop messages use the lower-case codes.
  const std::vector<Row> rows = {
      {"[" + op("A", R"(, "nextOperationId": "Z")") + "]", "next operation:[Z] for operation[A] not found!"},
      {"[" + op("A") + "," + op("B", R"(, "prevOperationId": "Y")") + "]",
       "prev operation:[Y] for operation[B] not found!"},
      {"[" + op("A") + "," + op("B", R"(, "prevOperationId": "B")") + "]",
       "operatoin:b fulfillments has circle:"},
      {"[" + op("A", R"(, "nextOperationId": "A")") + "]", "operatoin:a fulfillments has circle:"},
      // Loops longer than one link, along next links, previous links or both.
      {"[" + op("A", R"(, "nextOperationId": "B")") + "," + op("B", R"(, "nextOperationId": "C")") + "," +
           op("C", R"(, "nextOperationId": "A")") + "]",
       "operatoin:a fulfillments has circle:b,c,"},
      {"[" + op("A", R"(, "prevOperationId": "B")") + "," + op("B", R"(, "prevOperationId": "A")") + "]",
       "operatoin:a fulfillments has circle:b,"},
      {"[" + op("A", R"(, "nextOperationId": "B", "prevOperationId": "B")") + "," + op("B") + "]",
       "operatoin:a fulfillments has circle:b,"},
      {"[" + op("D") + "," + op("A", R"(, "nextOperationId": "B")") + "," + op("B", R"(, "nextOperationId": "C")") +
           "," + op("C", R"(, "prevOperationId": "D", "nextOperationId": "B")") + "]",
       "operatoin:c fulfillments has circle:b,"},
  };
  for (const Row& row : rows) {
    aps::ApsContext context;
    testsupport::LogCapture log;
    // The whole load sits inside the call, so the exact comparison of type and text below also
    // rules out an earlier failure in the product or work order step.
    const testsupport::Thrown thrown = thrownBy([&] { loadThroughOperations(context, row.operations); });
    EXPECT_EQ("std::runtime_error", thrown.type) << row.operations;
    EXPECT_EQ(row.what, thrown.what) << row.operations;
    // The thrown text does not say which file is at fault. The log line adds the path and the two
    // keys that the links come from.
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "filename:" + inputPath("operation.json") +
                                                            " prevOperationId/nextOperationId: " + row.what))
        << log.text();
    // Even rows with sound records, such as A in the second row, must leave nothing behind. The
    // operations reach the context and the plan units only if all links hold.
    EXPECT_TRUE(context.operations.empty()) << row.operations;
    ASSERT_EQ(1u, context.workOrders.size());
    EXPECT_TRUE(context.workOrders.front()->planUnits.front()->operations.empty()) << row.operations;
  }
}

TEST_F(DataLoaderOperations, UnknownWorkOrderIsABindingErrorOfTheFile) {
  aps::ApsContext context;
  const testsupport::Thrown thrown = thrownBy([&] {
    // Written out by hand because op() always refers to W1, and W9 must be an order that does not
    // exist.
    loadThroughOperations(context, R"([{"operationId": "A", "workOrderId": "W9", "planUnitId": "U1", "quantity": 1}])");
  });
  ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
  // Searching backwards from position 0 can match only at the start, so this checks that the text
  // begins with the path.
  EXPECT_EQ(0u, thrown.what.rfind(inputPath("operation.json"), 0)) << thrown.what;
  EXPECT_NE(std::string::npos, thrown.what.find("workOrderId")) << thrown.what;
  EXPECT_TRUE(context.operations.empty());
}

// The planner asks every operation for its plan unit; only a sub-operation
// may leave it to its parent.
TEST_F(DataLoaderOperations, AnOperationWithoutWorkOrderOrWithAParentThatIsNoTextIsRefused) {
  // The closing brace is left off on purpose: each row appends its own members and then closes the
  // record.
  const std::string bare = R"({"operationId": "B", "operationCode": "b", "quantity": 1)";
  struct Row {
    std::string operations;
    std::string what;  // after the file name; empty: loads
  };
  // An absent workOrderId and a null one fail with different messages. A textual parentId lifts
  // the need for a work order, while a number or a boolean in its place is refused with the
  // operation's id.
  const std::vector<Row> rows = {
      {"[" + op("A") + "," + bare + "}]", " [1].workOrderId of operation [B] not found!"},
      {"[" + op("A") + "," + bare + R"(, "workOrderId": null})" + "]", ".[1].workOrderId  foregin key missing"},
      {"[" + op("A") + "," + bare + R"(, "parentId": "A"})" + "]", ""},
      {"[" + op("A") + "," + bare + R"(, "parentId": 7})" + "]", ".[1].parentId should be a text (operation:[B])"},
      {"[" + op("A") + "," + bare + R"(, "parentId": true})" + "]", ".[1].parentId should be a text (operation:[B])"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operations);
    aps::ApsContext context;
    const testsupport::Thrown thrown = thrownBy([&] { loadThroughOperations(context, row.operations); });
    if (row.what.empty()) {
      EXPECT_TRUE(thrown.what.empty()) << thrown.what;
      EXPECT_EQ(2u, context.operations.size());
      continue;
    }
    // The two kinds of message put the path differently. Text starting with a dot continues the
    // path as a key path and has no prefix, the other kind starts with "filename:".
    EXPECT_EQ((row.what[0] == '.' ? "" : "filename:") + inputPath("operation.json") + row.what, thrown.what);
    EXPECT_TRUE(context.operations.empty());
    EXPECT_TRUE(context.workOrders.front()->planUnits.front()->operations.empty());
  }
}

TEST_F(DataLoaderOperations, ARepeatedCandidateIsLeftOutWithAWarningAndTheFirstIsKept) {
  aps::ApsContext context;
  testsupport::LogCapture log;
  const std::string r1 = R"({"resourceId": "R1", "processDuration": {"fixedDur": "01:00:00"}})";
  const std::string r1Slower = R"({"resourceId": "R1", "processDuration": {"fixedDur": "02:00:00"}})";
  const std::string r2 = R"({"resourceId": "R2", "processDuration": {"fixedDur": "01:00:00"}})";
  // Written in another order and spacing, it is still the same candidate.
  const std::string r1Again = R"({ "processDuration" : { "fixedDur":"01:00:00" }, "resourceId":"R1" })";
  // In B's list below this stands at index 4, after R1, R2, R1 and the slower R1. Indexes 2 and 4
  // equal the candidate at 0 in content and are dropped, while index 3 has the same resource but
  // another duration and stays.
  loadThroughOperations(context, "[" + op("A") + "," +
                                     op("B", R"(, "operationOnResource": [)" + r1 + "," + r2 + "," + r1 + "," +
                                                 r1Slower + "," + r1Again + "]") +
                                     "]");
  std::vector<std::string> kept;
  for (const auto& candidate : context.operations.back()->getAllCandidateResources()) {
    // The duration is part of the text because two of the kept candidates are on R1 and the
    // resource id alone would not tell them apart.
    kept.push_back(candidate->getImpl()->resourceId + " " +
                   boost::posix_time::to_simple_string(candidate->getImpl()->processDuration.calDur(1)));
  }
  EXPECT_EQ((std::vector<std::string>{"R1 01:00:00", "R2 01:00:00", "R1 02:00:00"}), kept);
  std::vector<std::string> lines;
  for (const auto& record : log.records()) {
    if (record.level == log4cplus::WARN_LOG_LEVEL) lines.push_back(record.message);
  }
  // The [1] is B's place in the operation file. Candidate indexes also count as in the file, so
  // the last repeat is reported as 4 even though the one at 2 was already left out.
  const std::string prefix = "filename:" + inputPath("operation.json") + " [1].operationOnResource.[";
  const std::string suffix = "] of operation [B] repeats a candidate on resource [R1]; the first one is kept";
  EXPECT_EQ((std::vector<std::string>{prefix + "2" + suffix, prefix + "4" + suffix}), lines);
}

TEST_F(DataLoaderOperations, DuplicateWorkOrderStopsBeforeTheOperationFileIsRead) {
  writeInput("product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
  writeInput("workorder.json", R"([{"id": "W1", "productId": "P1", "planUnits": []},
                                   {"id": "W1", "productId": "P1", "planUnits": []}])");
  const boost::shared_ptr<algorithm::DataLoader> loader = makeLoader();
  aps::ApsContext context;
  loader->loadProduct(&context);
  // Two work orders with the id W1 pass this step without an error. The duplicate is refused at
  // the start of the operation step, and the message still points at record 1 of the work order
  // file.
  loader->loadWorkOrder(&context);
  // No operation file: reading it would fail differently.
  const testsupport::Thrown thrown = thrownBy([&] { loader->loadOperation(&context); });
  EXPECT_EQ("std::runtime_error", thrown.type);
  EXPECT_EQ("filename:" + inputPath("workorder.json") + " [1].id Work aps::Order ID W1 Has More Than One!",
            thrown.what);
}

}  // namespace
}  // namespace algorithm_test
