/*
 * Runs the loader's sub-operation step and backlog step on small JSON inputs and checks the
 * operation tree, the backlog, the log records and the error texts. The steps hand their results
 * on through the ApsContext, so their order matters: operations are loaded first, then children
 * are attached to parents, and last the backlog swaps a child for its parent. Log capture usually
 * starts just before the step under test, so that records of earlier steps do not count.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <log4cplus/loglevel.h>

#include "DataLoaderFixture.h"
#include "kernel/obj/Operation.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::thrownBy;

class DataLoaderBacklog : public DataLoaderTest {
 protected:
  // Steps 2 to 5 and 7, then the backlog step.
  void load(aps::ApsContext& context, const std::string& operations) {
    // Has to run first: the sub-operation step works on the operations that this call leaves in
    // the context.
    loadThroughOperations(context, operations);
    makeLoader()->processSubOperations(&context);
  }
  // Kept apart from load() so that a test can write the backlog file and start its log capture
  // between the two.
  void loadBacklog(aps::ApsContext& context) { makeLoader()->loadBacklogOperations(&context); }
};

// Keeps order and repeated ids, so comparing the result checks the sequence as well as the
// content. The pointers must not be null.
std::vector<std::string> idsOf(const std::list<aps::Operation*>& operations) {
  std::vector<std::string> ids;
  for (const aps::Operation* operation : operations) ids.push_back(operation->getId());
  return ids;
}

TEST_F(DataLoaderBacklog, SubOperationsBecomeTheirParentsChildrenInListOrder) {
  aps::ApsContext context;
  testsupport::LogCapture log;
  // C2 stands before its parent P and C1 after it, so attaching must not depend on the parent
  // having been read first.
  load(context, "[" + op("C2", R"(, "parentId": "P")") + "," + op("P") + "," + op("Q") + "," +
                    op("C1", R"(, "parentId": "P")") + "]");
  EXPECT_EQ((std::vector<std::string>{"P", "Q"}), idsOf(context.getOperations()));
  // A parent is followed directly by its children: C2 and C1 move up behind P, in input order and
  // not in id order, and Q comes after them.
  EXPECT_EQ((std::vector<std::string>{"P", "C2", "C1", "Q"}), idsOf(context.getAllOperations()));
  const aps::Operation& parent = *context.operations.front();
  ASSERT_EQ(2u, parent.getSplittedOperations().size());
  // Compares addresses: the child points back to the very object held in the context, not to an
  // equal one.
  EXPECT_EQ(context.operations.front(), parent.getSplittedOperations()[0]->getParentOperationPtr());
  EXPECT_TRUE(log.records().empty()) << log.text();
}

TEST_F(DataLoaderBacklog, ARoutingLinkToTheOwnParentIsDroppedWithAnError) {
  aps::ApsContext context;
  testsupport::LogCapture log;
  // S has A as parent and predecessor, T has A as parent and successor, so both directions of the
  // routing link are covered.
  load(context, "[" + op("A") + "," + op("S", R"(, "parentId": "A", "prevOperationId": "A")") + "," +
                    op("T", R"(, "parentId": "A", "nextOperationId": "A")") + "]");
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL,
                           "prev operation has reset for same with parent operation for operation:s"))
      << log.text();
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL,
                           "net operation has reset for same with parent operation for operation:t"))
      << log.text();
  // Only the link is dropped; S and T stay in the plan as children of A.
  EXPECT_EQ((std::vector<std::string>{"A", "S", "T"}), idsOf(context.getAllOperations()));
}

TEST_F(DataLoaderBacklog, AParentIdNamingNoOperationStopsTheStepBeforeAnyChildIsAttached) {
  struct Row {
    std::string operations;
    std::string error;  // after the file name
  };
  // In each row K is a valid child at index 1 and C the faulty one at index 2, hence the
  // zero-based [2] in the errors. K comes first so that a step attaching children while still
  // checking would be noticed.
  const std::vector<Row> rows = {
      {"[" + op("A") + "," + op("K", R"(, "parentId": "A")") + "," + op("C", R"(, "parentId": "X")") + "]",
       " [2].parentId [X] of operation [C]"},
      // A sub-operation is no parent.
      {"[" + op("A") + "," + op("K", R"(, "parentId": "A")") + "," + op("C", R"(, "parentId": "K")") + "]",
       " [2].parentId [K] of operation [C]"},
      {"[" + op("A") + "," + op("K", R"(, "parentId": "A")") + "," + op("C", R"(, "parentId": "")") + "]",
       " [2].parentId [] of operation [C]"},
      // Nor is the child itself.
      {"[" + op("A") + "," + op("K", R"(, "parentId": "A")") + "," + op("C", R"(, "parentId": "C")") + "]",
       " [2].parentId [C] of operation [C]"},
  };
  for (const Row& row : rows) {
    aps::ApsContext context;
    // Not load(), because the sub-operation step itself has to run inside thrownBy below.
    loadThroughOperations(context, row.operations);
    testsupport::LogCapture log;
    const testsupport::Thrown thrown = thrownBy([&] { makeLoader()->processSubOperations(&context); });
    // The whole text is compared, so file path, index, parent id and operation id must all be
    // right.
    EXPECT_EQ("filename:" + inputPath("operation.json") + row.error +
                  " names no operation that is not itself a sub-operation!",
              thrown.what);
    // The failure is told by the exception alone and is not logged as well.
    EXPECT_TRUE(log.records().empty()) << log.text();
    // Nothing attached, nothing pruned.
    EXPECT_EQ((std::vector<std::string>{"A", "K", "C"}), idsOf(context.getOperations()));
    // The front operation is A, the parent K asks for; no children here means that K was not
    // attached before C failed.
    EXPECT_TRUE(context.operations.front()->getSplittedOperations().empty());
  }
}

TEST_F(DataLoaderBacklog, BacklogKeepsFileOrderAndDuplicatesAndTakesParentsOfChildren) {
  aps::ApsContext context;
  load(context, "[" + op("A") + "," + op("B") + "," + op("C1", R"(, "parentId": "B")") + "]");
  // Traced: B and A stand for themselves, C1 is replaced by its parent B, and the second A is
  // kept, which gives B, A, B, A.
  writeInput("operationsNeedSchedule.json", R"(["B", "A", "C1", "A"])");
  testsupport::LogCapture log;
  loadBacklog(context);
  EXPECT_EQ((std::vector<std::string>{"B", "A", "B", "A"}), idsOf(context.getBacklogOperations()));
  // Holds for the B that was taken in place of C1 too.
  for (const aps::Operation* operation : context.getBacklogOperations()) {
    EXPECT_EQ(aps::Operation::StatusEnum::complete, operation->getStatus());
  }
  // The text says that C1 is a sub-operation and that its parent B is taken instead. It is logged
  // as an error, yet loading goes on.
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "待排工序:[C1]为子工序,取父工序:[B]作为待排工序!"))
      << log.text();
}

// No file is no error, but a run that plans nothing says why; an empty list
// is what the planner wrote.
TEST_F(DataLoaderBacklog, NoFileOrAnEmptyListLeavesTheBacklogEmptyAndOnlyNoFileIsReported) {
  // A null pointer stands for no file. The cast is needed because nullptr and a string literal
  // give the braced list no common element type.
  for (const char* content : {static_cast<const char*>(nullptr), "[]"}) {
    SCOPED_TRACE(content ? content : "no file");
    aps::ApsContext context;
    load(context, "[" + op("A") + "]");
    // Clears what an earlier round may have left; removing a file that does not exist is no error.
    boost::filesystem::remove("input/operationsNeedSchedule.json");
    if (content) writeInput("operationsNeedSchedule.json", content);
    testsupport::LogCapture log;
    loadBacklog(context);
    EXPECT_TRUE(context.backlogOperations.empty());
    if (content) {
      EXPECT_TRUE(log.records().empty()) << log.text();
    } else {
      // Asserted, not just expected, because the lines below read records()[0].
      ASSERT_EQ(1u, log.records().size()) << log.text();
      EXPECT_EQ(log4cplus::WARN_LOG_LEVEL, log.records()[0].level);
      EXPECT_EQ("filename:" + inputPath("operationsNeedSchedule.json") + " not found, no operation is to be planned!",
                log.records()[0].message);
    }
  }
}

// The second record of an id, which no step can place, carries its reason
// from the start; what the backlog leaves out was not asked for and carries
// none.
TEST_F(DataLoaderBacklog, TheSecondRecordOfAnIdCarriesItsReason) {
  struct Row {
    const char* backlog;  // null: no file
    std::vector<std::string> reasons;  // per operation of getAllOperations, "" for none
  };
  // The fourth entry is the second A; the order is A, B with its child C, A, D. The reasons are
  // the same whether the backlog names A, leaves B out or does not exist.
  const std::vector<Row> rows = {
      {R"(["A", "B"])", {"", "", "", "DUPLICATE_OPERATION_ID", ""}},
      {R"(["A"])", {"", "", "", "DUPLICATE_OPERATION_ID", ""}},
      {nullptr, {"", "", "", "DUPLICATE_OPERATION_ID", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.backlog ? row.backlog : "no file");
    aps::ApsContext context;
    testsupport::LogCapture quiet;
    load(context, "[" + op("A") + "," + op("B") + "," + op("C", R"(, "parentId": "B")") + "," +
                      op("A", R"(, "operationCode": "second")") + "," + op("D") + "]");
    boost::filesystem::remove("input/operationsNeedSchedule.json");
    if (row.backlog) writeInput("operationsNeedSchedule.json", row.backlog);
    loadBacklog(context);
    std::vector<std::string> reasons;
    for (const aps::Operation* operation : context.getAllOperations()) {
      const Json::Value held = operation->getFailedReason();
      std::string types;
      // Joins the types with commas, so a second reason on an operation would change the text and
      // fail the comparison. An operation without reasons gives an empty string.
      for (const Json::Value& reason : held) types += (types.empty() ? "" : ",") + reason["type"].asString();
      reasons.push_back(types);
    }
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "A", "D"}), idsOf(context.getAllOperations()));
    EXPECT_EQ(row.reasons, reasons);
  }
}

TEST_F(DataLoaderBacklog, IdLookupsTakeTheFirstOperationOfAnId) {
  aps::ApsContext context;
  // Both operations have the id A, so only their codes tell them apart.
  load(context, "[" + op("A", R"(, "operationCode": "first")") + "," + op("A", R"(, "operationCode": "second")") +
                    "," + op("C", R"(, "parentId": "A")") + "]");
  // The duplicate is not removed: both stay at the top level, and the child C goes to the first
  // one only.
  ASSERT_EQ(2u, context.operations.size());
  EXPECT_EQ(1u, context.operations.front()->getSplittedOperations().size());
  EXPECT_TRUE(context.operations.back()->getSplittedOperations().empty());

  writeInput("operationsNeedSchedule.json", R"(["A"])");
  loadBacklog(context);
  ASSERT_EQ(1u, context.backlogOperations.size());
  EXPECT_EQ("first", context.backlogOperations.front()->getCode());
}

}  // namespace
}  // namespace algorithm_test
