// The static operation record read from one operation object: defaults with
// and without a work order, the time window clamped into the work order's,
// durations and quantities repaired with their log lines, the cleaned
// candidate list, specs merged with the work order's, and the errors that
// name the operation.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "libkestrel/time/MinDurInfo.h"
#include "objweave/objweave.h"
#include "specs/RegisterSpecClasses.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::IOperation;
using aps::OperationImpl;
using testsupport::parseJson;
using testsupport::thrownBy;
using testsupport::timeOf;

const char* kDefaultEarliest = "1990-01-01 00:00:00";
const char* kDefaultLatest = "9999-01-01 00:00:00";

// Holds two work orders and the table through which the decoder resolves workOrderId, so a record
// reaches its work order by key. gtest makes a new fixture for each test, so a test may change or
// drop these objects without touching the others.
class OperationRecord : public testing::Test {
 protected:
  OperationRecord() {
    specs::registerSpecClasses();
    order = boost::make_shared<aps::WorkOrder>();
    order->id = "WO1";
    order->priority = 7;
    order->earliestBeginTime = timeOf("2021-03-01 00:00:00");
    order->dueDate = timeOf("2021-03-31 00:00:00");
    order->spec = {spec("size", "L"), spec("color", "blue")};
    order->planUnits = {planUnit("PU1"), planUnit("PU2")};
    other = boost::make_shared<aps::WorkOrder>();
    other->id = "WO2";
    // PU9 exists, but under WO2. The error table asks for it under WO1, which must fail because a
    // plan unit is looked up within the record's own work order.
    other->planUnits = {planUnit("PU9")};
    orders = {{"WO1", order}, {"WO2", other}};
  }

  // Work orders keep bare spec pointers, so specRecords owns the objects. Growing that vector
  // moves the unique_ptrs and not the specs, so pointers handed out earlier stay valid. It is
  // declared ahead of the orders and therefore destroyed after them.
  aps::Spec* spec(const std::string& name, const std::string& value) {
    specRecords.emplace_back(new aps::SpecT<std::string>());
    specRecords.back()->name = name;
    specRecords.back()->value = value;
    return specRecords.back().get();
  }

  static boost::shared_ptr<aps::PlanUnit> planUnit(const std::string& id) {
    auto unit = boost::make_shared<aps::PlanUnit>();
    unit->id = id;
    return unit;
  }

  // One operation object with `more` members added to the required keys.
  std::unique_ptr<OperationImpl> bound(const std::string& more, bool lenient = false) {
    // The required keys come first and more is appended, so "priority": 3 gives {"operationId":
    // "OP1", "quantity": 3, "priority": 3}. A caller may repeat a key: the negative quantity test
    // adds a second quantity and relies on the later value winning.
    const std::string text = R"({"operationId": "OP1", "quantity": 3)" + (more.empty() ? "" : ", " + more) + "}";
    objweave::JsonDecodeBinder decoder;
    // A strict decoder rejects a key that no binding visited; a lenient one lets it pass. The test
    // for the two names of the duration rule needs both.
    decoder.setLenient(lenient);
    // Must be set before the call below, since workOrderId is resolved through this table while
    // binding. An id the table lacks makes the call throw.
    decoder.regForeignTable(&orders);
    std::unique_ptr<OperationImpl> op(new OperationImpl());
    objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(text), op.get(), &decoder);
    return op;
  }

  // Names PU2 along with WO1, because a record with a workOrderId must also carry a planUnitId.
  // The work order then supplies a priority or window that more leaves out.
  std::unique_ptr<OperationImpl> inOrder(const std::string& more) {
    return bound(R"("workOrderId": "WO1", "planUnitId": "PU2")" + (more.empty() ? "" : ", " + more));
  }

  std::vector<std::unique_ptr<aps::Spec>> specRecords;
  boost::shared_ptr<aps::WorkOrder> order;
  boost::shared_ptr<aps::WorkOrder> other;
  std::map<std::string, boost::shared_ptr<aps::WorkOrder>> orders;
};

TEST_F(OperationRecord, DefaultConstruction) {
  const OperationImpl byId("OP7");
  const OperationImpl plain;
  EXPECT_EQ(byId.getId(), "OP7");
  EXPECT_EQ(byId.getKeyStr(), "OP7");
  EXPECT_EQ(plain.getId(), "");
  EXPECT_EQ(plain.getPriority(), 0);
  EXPECT_EQ(plain.getQuantity(), 0);
  // An unbound record answers ES, while one bound without connType answers NONE, as the next test
  // checks. The two defaults are separate.
  EXPECT_EQ(plain.getConnType(nullptr), IOperation::ConnTypeEnum::ES);
  // These are pointers, and null means not given. The maximum process duration and the gaps to the
  // previous operation are plain values instead, so their unset state is zero.
  EXPECT_FALSE(plain.getSetupDur() || plain.getProcessDur() || plain.getCleanupDur() || plain.getMinProcessDur() ||
               plain.getGroup());
  EXPECT_EQ(plain.getMaxProcessDur(), seconds(0));
  EXPECT_EQ(plain.getMinDurWithPrev(nullptr), seconds(0));
  EXPECT_EQ(plain.getMaxDurWithPrev(), seconds(0));
  EXPECT_EQ(plain.getOriginalEarliestStart(), timeOf(kDefaultEarliest));
  EXPECT_EQ(plain.getOriginalLatestEnd(), timeOf(kDefaultLatest));
  EXPECT_EQ(plain.getWorkOrder(), nullptr);
  EXPECT_EQ(plain.getPlanUnit(), nullptr);
  EXPECT_TRUE(plain.getAllCandidateResources().empty());
}

TEST_F(OperationRecord, WithoutWorkOrderKeepsItsOwnValuesAndLogsOnce) {
  // The missing work order is reported while binding, so the capture has to exist before bound is
  // called.
  testsupport::LogCapture log;
  const auto op = bound(R"("priority": 3, "earliestBeginTime": "2020-01-01 00:00:00", "operationCode": "C1",
      "operationType": "T", "partCapacityType": "P", "minTimeConstraint": "00:10:00",
      "maxTimeConstraint": "02:00:00", "tags": ["x"], "group": "G", "roundEarliestBegin": true,
      "prevOperationId": "OP0", "operationInputMaterial": [{"productId": "IN"}],
      "operationOutputMaterial": [{"productId": "OUT"}]})");
  EXPECT_EQ(op->getPriority(), 3);
  EXPECT_EQ(op->getOriginalEarliestStart(), timeOf("2020-01-01 00:00:00"));
  EXPECT_EQ(op->getOriginalLatestEnd(), timeOf(kDefaultLatest));
  EXPECT_EQ(op->getConnType(nullptr), IOperation::ConnTypeEnum::NONE);
  EXPECT_EQ(op->getCode(), "C1");
  EXPECT_EQ(op->getOperationType(), "T");
  EXPECT_EQ(op->getPartCapacityType(), "P");
  EXPECT_EQ(op->getMinDurWithPrev(nullptr), minutes(10));
  EXPECT_EQ(op->getMaxDurWithPrev(), hours(2));
  EXPECT_EQ(op->getTags(), (std::set<std::string>{"x"}));
  EXPECT_EQ(*op->getGroup(), "G");
  EXPECT_TRUE(op->getRoundEarliestBegin());
  EXPECT_EQ(*op->getPrevOperationId(), "OP0");
  EXPECT_EQ(op->getNextOperationId(), nullptr);
  ASSERT_EQ(op->getInputItems().size(), 1u);
  EXPECT_EQ(op->getInputItems()[0]->productId, "IN");
  ASSERT_EQ(op->getOutputItems().size(), 1u);
  EXPECT_EQ(op->getOutputItems()[0]->productId, "OUT");
  EXPECT_EQ(op->getWorkOrder(), nullptr);
  // Comparing the whole text, not searching in it, also shows that nothing else was logged.
  EXPECT_EQ(log.text(), "工序:OP1 没有找到制造订单信息\n");
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "OP1"));
  // Drops the ten minutes read from minTimeConstraint, back to the zero of a fresh record.
  op->resetMinDurWithPrev();
  EXPECT_EQ(op->getMinDurWithPrev(nullptr), seconds(0));
}

TEST_F(OperationRecord, WorkOrderGivesPlanUnitPriorityAndProduct) {
  testsupport::LogCapture log;
  const auto op = inOrder("");
  EXPECT_EQ(op->getWorkOrder(), order);
  EXPECT_EQ(op->getPlanUnit(), order->planUnits[1]);
  EXPECT_EQ(op->getPriority(), 7);
  EXPECT_EQ(op->getWorkOrderProduct(), order->product);
  // A priority in the record wins over the work order's 7, which is just the fallback.
  EXPECT_EQ(inOrder(R"("priority": 2)")->getPriority(), 2);
  EXPECT_EQ(log.text(), "");
}

TEST_F(OperationRecord, NoLiveWorkOrderMakesNoProduct) {
  testsupport::LogCapture log;
  EXPECT_EQ(bound("")->getWorkOrderProduct(), nullptr) << "bound without a work order";
  EXPECT_EQ(OperationImpl("OP7").getWorkOrderProduct(), nullptr) << "never bound";

  order->product = boost::make_shared<aps::Product>();
  const auto op = inOrder("");
  EXPECT_EQ(op->getWorkOrderProduct(), order->product);
  // The table and the fixture both hold WO1, so both must let go before it is destroyed. The
  // checks that follow then show that the record does not keep its work order alive and answers
  // null once it is gone.
  orders.clear();
  order.reset();
  EXPECT_EQ(op->getWorkOrder(), nullptr);
  EXPECT_EQ(op->getWorkOrderProduct(), nullptr) << "the work order is gone";
}

TEST_F(OperationRecord, WindowIsClampedIntoTheWorkOrders) {
  // Without keys the window is the work order's. With February 1 to May 1 the later begin and the
  // earlier end win, giving March 1 to March 31. A window already inside, March 5 to March 20, is
  // left as it is.
  struct Case {
    const char* keys;
    const char* earliest;
    const char* latest;
  } cases[] = {
      {"", "2021-03-01 00:00:00", "2021-03-31 00:00:00"},
      {R"("earliestBeginTime": "2021-02-01 00:00:00", "latestEndTime": "2021-05-01 00:00:00")",
       "2021-03-01 00:00:00", "2021-03-31 00:00:00"},
      {R"("earliestBeginTime": "2021-03-05 08:00:00", "latestEndTime": "2021-03-20 17:00:00")",
       "2021-03-05 08:00:00", "2021-03-20 17:00:00"},
  };
  for (const Case& c : cases) {
    const auto op = inOrder(c.keys);
    EXPECT_EQ(op->getOriginalEarliestStart(), timeOf(c.earliest)) << c.keys;
    EXPECT_EQ(op->getOriginalLatestEnd(), timeOf(c.latest)) << c.keys;
  }
}

TEST_F(OperationRecord, ProcessDurationShorterThanASecondBecomesAnHour) {
  // Zero becomes an hour, one second is the shortest value kept, and 45 minutes pass unchanged.
  struct Case {
    const char* keys;
    time_duration expected;
  } cases[] = {
      {R"("processDur": "00:00:00")", hours(1)},
      {R"("processDur": "00:00:01")", seconds(1)},
      {R"("processDur": "00:45:00")", minutes(45)},
  };
  for (const Case& c : cases) {
    const auto op = inOrder(c.keys);
    ASSERT_TRUE(op->getProcessDur()) << c.keys;
    EXPECT_EQ(*op->getProcessDur(), c.expected) << c.keys;
  }
  // The repair applies to a process duration that is given: a missing one stays null. Setup may be
  // zero and is not raised to an hour.
  const auto op = inOrder(R"("setupDur": "00:00:00", "cleanupDur": "00:02:00")");
  EXPECT_EQ(op->getProcessDur(), nullptr);
  EXPECT_EQ(*op->getSetupDur(), seconds(0));
  EXPECT_EQ(*op->getCleanupDur(), minutes(2));
}

// The reset comes before the candidates are sized, so a rate rule sees 0
// units instead of failing on a negative count.
TEST_F(OperationRecord, NegativeQuantityBecomesZeroWithOneErrorLine) {
  testsupport::LogCapture log;
  // The text holds quantity 3 from bound and then -5, and the later one counts. With 0 units the
  // rate of 1:30 per 4 adds nothing, so the longest process duration is the fixed 10 minutes
  // alone.
  const auto op = inOrder(R"("quantity": -5, "operationOnResource": [{"resourceId": "R1",
      "processDuration": {"fixedDur": "00:10:00", "taskDurationEffective": {"dur": "00:01:30", "quantity": 4}}}])");
  EXPECT_EQ(op->getQuantity(), 0);
  EXPECT_EQ(op->getMaxProcessDur(), minutes(10));
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].level, log4cplus::ERROR_LOG_LEVEL);
  EXPECT_EQ(log.records()[0].message, "operation:OP1's quantity is negative! now reset to zero");
}

// Writes one candidate as JSON, leaving out the keys whose pointer is null. For R1, M and no
// duration it gives {"resourceId": "R1", "matchCode": "M"}. An empty resource still writes its
// key, with an empty text.
std::string candidate(const std::string& resource, const char* matchCode, const char* fixed) {
  std::string text = R"({"resourceId": ")" + resource + "\"";
  if (matchCode) text += R"(, "matchCode": ")" + std::string(matchCode) + "\"";
  if (fixed) text += R"(, "processDuration": {"fixedDur": ")" + std::string(fixed) + "\"}";
  return text + "}";
}

TEST_F(OperationRecord, CandidatesWithoutResourceOrWithARepeatedMatchCodeAreDropped) {
  testsupport::LogCapture log;
  // A candidate is a repeat when both its resource and its match code equal those of another one.
  // Candidates without a code do not count as repeats, so two bare R1 entries both stay. The case
  // with a later repeat has a different candidate in between, so comparing direct neighbours would
  // not be enough.
  struct Case {
    const char* name;
    std::vector<std::string> listed;
    std::vector<std::string> keptResources;
  } cases[] = {
      {"same match code on one resource", {candidate("R1", "M", nullptr), candidate("R1", "M", nullptr)}, {"R1"}},
      {"different codes", {candidate("R1", "M", nullptr), candidate("R1", "N", nullptr)}, {"R1", "R1"}},
      {"no codes", {candidate("R1", nullptr, nullptr), candidate("R1", nullptr, nullptr)}, {"R1", "R1"}},
      {"code only on one", {candidate("R1", "M", nullptr), candidate("R1", nullptr, nullptr)}, {"R1", "R1"}},
      {"same code, other resources", {candidate("R1", "M", nullptr), candidate("R2", "M", nullptr)}, {"R1", "R2"}},
      {"a later repeat", {candidate("R1", "M", nullptr), candidate("R1", nullptr, nullptr),
                          candidate("R1", "M", nullptr)}, {"R1", "R1"}},
      {"empty resource id", {candidate("", nullptr, nullptr), candidate("R2", nullptr, nullptr)}, {"R2"}},
  };
  for (const Case& c : cases) {
    std::string list;
    for (const std::string& element : c.listed) list += (list.empty() ? "" : ", ") + element;
    const auto op = inOrder("\"operationOnResource\": [" + list + "]");
    std::vector<std::string> kept;
    for (const auto& each : op->getAllCandidateResources()) kept.push_back(each->getImpl()->resourceId);
    EXPECT_EQ(kept, c.keptResources) << c.name;
  }

  log.clear();
  // The resourceId key is missing here, not merely empty, and is reported as an empty id.
  inOrder(R"("operationOnResource": [{"priority": 1}])");
  EXPECT_EQ(log.text(), "工序[OP1]存在候选主资源id为空的情况，请核实数据！\n");
}

TEST_F(OperationRecord, LongestProcessDurationIsKeptAfterDuplicatesGo) {
  // Durations of 10, 30 and 20 minutes go in, and R1 with code M is listed twice, so two
  // candidates remain. The result must be 30 whichever of the pair is dropped.
  const auto op = inOrder("\"operationOnResource\": [" + candidate("R1", "M", "00:10:00") + ", " +
                          candidate("R1", "M", "00:30:00") + ", " + candidate("R2", nullptr, "00:20:00") + "]");
  EXPECT_EQ(op->getAllCandidateResources().size(), 2u);
  EXPECT_EQ(op->getMaxProcessDur(), minutes(30));
  const auto none = inOrder(R"("operationOnResource": [{"resourceId": "R1"}])");
  EXPECT_EQ(none->getMaxProcessDur(), seconds(0));
}

TEST_F(OperationRecord, RefreshFilesCandidatesByRole) {
  auto machine = boost::make_shared<aps::Resource>(false);
  machine->resourceId = "M1";
  auto tool = boost::make_shared<aps::Resource>(false);
  tool->resourceId = "T1";
  tool->resourceType = aps::ResourceTypeEnum::toolResource;
  // The first T1 takes its role from the bound resource and is a tool. The second states
  // mainResource itself, which outranks the resource's own type. GONE has no entry in the plans
  // below.
  const auto op = inOrder(R"("operationOnResource": [{"resourceId": "T1"}, {"resourceId": "M1"},
      {"resourceId": "T1", "resourceType": "mainResource", "matchCode": "X"}, {"resourceId": "GONE"}])");
  const aps::CandidateResource::Solutions plans{{"M1", machine->getCurentSolution()},
                                                {"T1", tool->getCurentSolution()}};
  // Binding has to come before refresh, because a candidate without its own resourceType gets its
  // role from the resource it is bound to.
  for (const auto& each : op->getAllCandidateResources()) each->bindSolution(plans);
  op->refresh();
  const auto& all = op->getAllCandidateResources();
  // Refresh files candidates by role without removing them, so GONE is still among the four
  // although it is in neither role list. The main list keeps the order of the input.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(op->getMainCandidateResources(), (std::list<boost::shared_ptr<aps::CandidateResource>>{all[1], all[2]}));
  EXPECT_EQ(op->getToolCandidateResources(), (std::list<boost::shared_ptr<aps::CandidateResource>>{all[0]}));
}

TEST_F(OperationRecord, MinimumDurationRuleUnderEitherName) {
  testsupport::LogCapture log;
  // Lenient, or the extra splitInfo would make the bind throw. The current name wins, giving 10
  // minutes and not 20.
  const auto current = bound(R"("minProcessDur": {"minDur": "00:10:00"}, "splitInfo": {"minDur": "00:20:00"})",
                             true);
  EXPECT_EQ(current->getMinProcessDur()->minDur, minutes(10));
  // The older name is not even visited when the current one is given.
  EXPECT_EQ(thrownBy([&] {
              bound(R"("minProcessDur": {"minDur": "00:10:00"}, "splitInfo": {"minDur": "00:20:00"})");
            }).what,
            " unknown json key:[splitInfo]");
  // Alone, the older name is read into the same rule, and an error in it names the key the input
  // really used.
  EXPECT_EQ(bound(R"("splitInfo": {"minDur": "00:20:00"})")->getMinProcessDur()->minDur, minutes(20));
  EXPECT_EQ(thrownBy([&] { bound(R"("splitInfo": {"minDur": "00:00:00"})"); }).what,
            "splitInfo.minDur must be at least 00:00:01");
}

TEST_F(OperationRecord, SpecsMergedWithTheWorkOrdersAndSorted) {
  testsupport::LogCapture log;
  // Returns copied text such as color=blue. The records passed in are temporaries that end with
  // the statement, so spec pointers taken from them must not be kept.
  auto names = [](const OperationImpl& op) {
    std::vector<std::string> out;
    for (const aps::Spec* s : op.getSpecs()) out.push_back(s->name + "=" + s->getValueStr());
    return out;
  };
  EXPECT_EQ(names(*inOrder(R"("specs": [])")), (std::vector<std::string>{"color=blue", "size=L"}));
  EXPECT_EQ(names(*inOrder(R"("specs": [{"strSpec": {"name": "grade", "value": "A"}}])")),
            (std::vector<std::string>{"color=blue", "grade=A", "size=L"}));
  EXPECT_EQ(names(*bound(R"("specs": [{"strSpec": {"name": "b", "value": "1"}}, {"strSpec": {"name": "a", "value": "2"}}])")),
            (std::vector<std::string>{"a=2", "b=1"}));
}

TEST_F(OperationRecord, ErrorsNameTheOperationOrTheKey) {
  // The error is compared as the beginning of the message, so a case may give just the key and
  // leave the rest open. In the last case both the duration and the quantity are negative, and the
  // duration is the one reported. The index in brackets is the candidate's place in the list, [1]
  // for R2.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"quantity": 1})", "operationId not found"},
      {R"({"operationId": "OP1"})", "quantity not found"},
      {R"({"operationId": "OP1", "quantity": 1, "workOrderId": "WO1"})", "planUnitId not found"},
      {R"({"operationId": "OP1", "quantity": 1, "workOrderId": "WO1", "planUnitId": "PU9"})",
       "operation:OP1 plan unit :PU9 not found!"},
      {R"({"operationId": "OP1", "quantity": 1, "workOrderId": "WO1", "planUnitId": "pu1"})",
       "operation:OP1 plan unit :pu1 not found!"},
      {R"({"operationId": "OP1", "quantity": 1, "workOrderId": "WO9"})", "workOrderId WO9 foregin key missing"},
      {R"({"operationId": "OP1", "quantity": 1, "connType": "es"})", "connType"},
      {R"({"operationId": "OP1", "quantity": 1, "specs": [{"nosuchSpec": {"name": "a"}}]})", "specs"},
      {R"({"operationId": "OP1", "quantity": 1, "operationOnResource": [{"resourceId": "R1",
          "processDuration": {"taskDurationEffective": {"dur": "00:01:00", "quantity": 0}}}]})",
       "operationOnResource.[0].processDuration.taskDurationEffective.quantity must not be 0 (operation:[OP1])"},
      {R"({"operationId": "OP1", "quantity": 1, "operationOnResource": [{"resourceId": "R1"}, {"resourceId": "R2",
          "processDuration": {"taskDurationEffective": {"dur": "-00:01:00", "quantity": 2}}}]})",
       "operationOnResource.[1].processDuration.taskDurationEffective.dur [-00:01:00] must not be negative "
       "(operation:[OP1])"},
      {R"({"operationId": "OP1", "quantity": 1, "operationOnResource": [{"resourceId": "R1",
          "processDuration": {"taskDurationEffective": {"dur": "00:01:00", "quantity": -2}}}]})",
       "operationOnResource.[0].processDuration.taskDurationEffective.quantity [-2] must not be negative "
       "(operation:[OP1])"},
      {R"({"operationId": "OP1", "quantity": 1, "operationOnResource": [{"resourceId": "R1",
          "setupDuration": {"taskDurationEffective": {"dur": "-00:01:00", "quantity": -0.5}}}]})",
       "operationOnResource.[0].setupDuration.taskDurationEffective.dur [-00:01:00] must not be negative "
       "(operation:[OP1])"},
  };
  testsupport::LogCapture log;
  for (const Case& c : cases) {
    // Built here and not through bound, because some cases leave out operationId or quantity,
    // which bound adds itself.
    objweave::JsonDecodeBinder decoder;
    decoder.regForeignTable(&orders);
    OperationImpl op;
    const testsupport::Thrown t =
        thrownBy([&] { objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(parseJson(c.json), &op, &decoder); });
    ASSERT_TRUE(t.thrown) << c.json;
    // Position 0 means the message starts with the expected text; a match further in does not
    // count.
    EXPECT_EQ(t.what.find(c.error), 0u) << c.json << "\n  gave: " << t.what;
  }
}

}  // namespace
