// Reading a run-time operation from one entry of the operation input file:
// what it takes over from its static record, the run-state keys with their
// defaults, routing ids kept as id-only placeholders, a sub-operation's link
// to its own parent dropped loudly, and combination runs on top of that.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <map>
#include <string>

#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/objweave.h"
#include "specs/RegisterSpecClasses.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using aps::Operation;
using aps::OperationWrapper;
using testsupport::parseJson;
using testsupport::thrownBy;
using testsupport::timeOf;

// gtest builds this fixture anew for each test, so a plan unit filled by one binding starts empty
// in the next test. The members own the order and the unit that the bound operations refer to.
class OperationInputRecord : public testing::Test {
 protected:
  OperationInputRecord() {
    specs::registerSpecClasses();
    order = boost::make_shared<aps::WorkOrder>();
    order->id = "WO1";
    order->earliestBeginTime = timeOf("2021-03-01 00:00:00");
    order->dueDate = timeOf("2021-03-31 00:00:00");
    unit = boost::make_shared<aps::PlanUnit>();
    unit->id = "PU1";
    order->planUnits = {unit};
    // The map key is what a record's workOrderId is looked up by, and planUnitId then names a unit
    // of that order. Both links must be in place before the first call of bound.
    orders = {{"WO1", order}};
  }

  // A record of OP1 with `more`; of work order WO1 unless `ofOrder` is
  // false (a combination record names none).
  template <class T>
  boost::shared_ptr<T> bound(const std::string& more, bool ofOrder = true) {
    // The optional parts bring their own leading comma, so `more` must be given without one. With
    // ofOrder false and `more` empty the text ends right after "quantity": 3 and is still valid
    // JSON.
    const std::string text = R"({"operationId": "OP1", "operationCode": "C1", "quantity": 3)" +
                             std::string(ofOrder ? R"(, "workOrderId": "WO1", "planUnitId": "PU1")" : "") +
                             (more.empty() ? "" : ", " + more) + "}";
    objweave::JsonDecodeBinder decoder;
    // The decoder gets the address of the table, which is a member and so outlives the local
    // decoder.
    decoder.regForeignTable(&orders);
    const auto op = boost::make_shared<T>();
    objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(text), op.get(), &decoder);
    return op;
  }

  boost::shared_ptr<aps::WorkOrder> order;
  boost::shared_ptr<aps::PlanUnit> unit;
  std::map<std::string, boost::shared_ptr<aps::WorkOrder>> orders;
};

TEST_F(OperationInputRecord, ARootTakesItsRecordAndJoinsItsPlanUnit) {
  const auto op = bound<OperationWrapper>(
      R"("tags": ["t"], "roundEarliestBegin": true, "prevOperationId": "OP0", "nextOperationId": "OP2",
         "earliestBeginTime": "2021-03-02 08:00:00")");
  // These three values come straight from the fixed part of the text built by bound.
  EXPECT_EQ(op->getId(), "OP1");
  EXPECT_EQ(op->getType(), Operation::ORIGINAL_OPERATION);
  EXPECT_DOUBLE_EQ(op->getQuantity(), 3);
  EXPECT_TRUE(op->getRoundEarliestBegin());
  EXPECT_TRUE(op->hasTag("t"));
  EXPECT_EQ(op->getEarliestStart(), timeOf("2021-03-02 08:00:00"));
  // The record gives no latest end, so the date can only come from WO1, which the decoder found
  // through the foreign table.
  EXPECT_EQ(op->getLatestEnd(), timeOf("2021-03-31 00:00:00")) << "the work order's due date";
  EXPECT_EQ(op->getPlanUnit(), unit);
  // The record names neither a status nor a way to get time blocks, so this and the next lines
  // check the defaults of the run-state keys.
  EXPECT_EQ(op->getStatus(), Operation::StatusEnum::unplanned);
  EXPECT_EQ(op->getTheWayToGetTimeBlock(), aps::TheWayToGetTimeBlockEnum::anywhere);
  EXPECT_TRUE(op->getBreakLimitTags().empty());
  // Binding itself enters the operation into PU1; the test never touches the unit. The entry must
  // be the very object that bound returned, not a copy.
  ASSERT_EQ(unit->operations.size(), 1u);
  EXPECT_EQ(unit->operations[0], op);

  // Placeholders carry the id alone and live as long as the operation.
  ASSERT_TRUE(op->getPrev4Routing() && op->getNext4Routing());
  // OP0 and OP2 exist nowhere in the fixture, so these entries can only have been made from the
  // ids in the record.
  ASSERT_EQ(op->getPrev4Routing()->size(), 1u);
  ASSERT_EQ(op->getNext4Routing()->size(), 1u);
  EXPECT_EQ(op->getPrev4Routing()->front()->getId(), "OP0");
  EXPECT_EQ(op->getNext4Routing()->front()->getId(), "OP2");
}

TEST_F(OperationInputRecord, ASubOperationDropsARoutingLinkToItsOwnParent) {
  // The capture has to exist before bound is called, because the messages are written during
  // binding.
  testsupport::LogCapture log;
  const auto op = bound<OperationWrapper>(
      R"("parentId": "OP0", "prevOperationId": "OP0", "nextOperationId": "OP0", "status": "locked",
         "theWayToGetTimeBlock": "shiftBeginTime",
         "lastScheduled": {"processStart": "2021-03-01 08:00:00", "processEnd": "2021-03-01 09:00:00",
                           "resourceIds": ["R1"]}})");
  // The parentId key alone turns the record into a sub-operation; the root test has the same base
  // record without it.
  EXPECT_EQ(op->getType(), Operation::SUB_OPERATION);
  ASSERT_TRUE(op->getParentOperation());
  EXPECT_EQ(*op->getParentOperation(), "OP0");
  // Either form of "no neighbours" is accepted here, an unset list or an empty one.
  EXPECT_TRUE(!op->getPrev4Routing() || op->getPrev4Routing()->empty());
  EXPECT_TRUE(!op->getNext4Routing() || op->getNext4Routing()->empty());
  // The message names the operation by its code C1, not by its id OP1.
  EXPECT_TRUE(log.contains("prev operation has reset for same with parent operation for operation:C1"));
  EXPECT_TRUE(log.contains("net operation has reset for same with parent operation for operation:C1"));
  EXPECT_TRUE(unit->operations.empty()) << "only roots are listed in their plan unit";
  // The status is bound from its word, and the break-limit tags follow from it without a separate
  // call to updateBreakLimitTags in the test.
  EXPECT_EQ(op->getStatus(), Operation::StatusEnum::locked);
  EXPECT_EQ(op->getBreakLimitTags().count(utility::TimeSlot::frozen), 1u) << "locked work may use frozen slots";
  EXPECT_EQ(op->getTheWayToGetTimeBlock(), aps::TheWayToGetTimeBlockEnum::shiftBeginTime);
  ASSERT_TRUE(op->getLastScheduledInfo());
  EXPECT_EQ(op->getLastScheduledInfo()->resourceIds, (std::set<std::string>{"R1"}));
}

TEST_F(OperationInputRecord, UnknownRunStateWordsAreBindingErrors) {
  // Each text spoils one key only, so a failure message tells which of the two words was accepted.
  for (const std::string more : {R"("status": "paused")", R"("theWayToGetTimeBlock": "later")"}) {
    EXPECT_TRUE(thrownBy([&] { bound<OperationWrapper>(more); }).thrown) << more;
  }
}

TEST_F(OperationInputRecord, ACombinationRunCollapsesRepeatedIdsAndNeedsThem) {
  const auto run = bound<kernel::CombinationOperation>(R"("operations": ["B", "A", "A"])", false);
  // Three listed ids become two, and comparing with a set leaves the order B, A of the record
  // without effect.
  EXPECT_EQ(run->operationIds, (std::set<std::string>{"A", "B"}));
  EXPECT_EQ(run->getId(), "OP1") << "the operation keys follow";
  // Without the operations key the binding must throw, and the text has to name the key as well as
  // the cause, so that a bad input file can be corrected from the message.
  const testsupport::Thrown missing = thrownBy([&] { bound<kernel::CombinationOperation>("", false); });
  EXPECT_NE(missing.what.find("operations"), std::string::npos) << missing.what;
  EXPECT_NE(missing.what.find("not found"), std::string::npos) << missing.what;
}

}  // namespace
