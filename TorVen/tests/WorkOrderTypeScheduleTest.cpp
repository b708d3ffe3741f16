// "continuousScheduleForWorkOrderType" with a helper that places each
// request where it is pinned: the later types of a customer order placed
// back to back on the piece's resource, the tolerance at both sides of its
// edge, the refusal, the selection cache before the list, and the routing
// links and loop check of `init`.
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlacingPlant.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/strategy/CacheForOperationSelection.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "testsupport/Thrown.h"
#include "torven/strategy/ContinuousScheduleForWorkOrderType.h"

namespace torven_test {
namespace {

using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::seconds;
using boost::posix_time::time_duration;
using testsupport::at;
typedef torven::ContinuousScheduleForWorkOrderType TypeStep;

class WorkOrderTypeSchedule : public ::testing::Test {
 protected:
  WorkOrderTypeSchedule() {
    // 480 hours leave room for the window of 240 hours that the step asks for from the end of a
    // piece, so the end of the resource's time limits no placement here.
    plant.resource("L1", aps::Resource::Block(at(0), at(0) + hours(480), 1));
    plant.resource("L2", aps::Resource::Block(at(0), at(0) + hours(480), 1));
  }

  // A split piece of `type` for customer order `order`, with L2 and L1 as
  // its main candidates.
  boost::shared_ptr<PlacedOperation> piece(const std::string& id, const std::string& type,
                                           const std::string& order = "C1") {
    auto operation = boost::make_shared<PlacedOperation>(id, type, order);
    operation->kind = aps::Operation::SUB_OPERATION;
    // L1, where the tests place the first piece, is only the second candidate. A later type that
    // went to its own first candidate would land on L2, so a request pinned to L1 shows that the
    // step chose the piece's resource.
    operation->candidates = {plant.candidate("L2"), plant.candidate("L1")};
    return operation;
  }

  // The piece placed on L1 at 08:00 for an hour, handed to the step.
  kernel::ProcessStatus placeFirst(aps::PostProcessForSchedule& step, const boost::shared_ptr<PlacedOperation>& first,
                                   Json::Value* reasons = nullptr,
                                   boost::shared_ptr<aps::CacheForOperationSelection> cache = {}) {
    // The order matters: the piece has its schedule and stands on the plan from 8 to 9 before the
    // step is called, since the step measures from the end of a placed piece. The step gets a
    // pointer to remaining, so it edits the fixture's own list.
    auto schedule = plant.schedule(*first, "L1", boost::none, hours(1), boost::none);
    first->setSchedule(schedule);
    plant.place(schedule, at(8));
    aps::PostProcessForSchedule::Parameter parameter(first, first);
    parameter.remainingOperations = &remaining;
    parameter.failedReasons = reasons;
    parameter.selectionCache = std::move(cache);
    return step.process(parameter);
  }

  fakes::SwitchPlant plant;
  PlacingHelper helper{plant};
  std::list<aps::Operation*> remaining;
};

TEST_F(WorkOrderTypeSchedule, PlacesTheNextTypeOnThePiecesResourceWithinTheTolerance) {
  struct Row {
    const char* tolerance;
    time_duration delay;
    kernel::ProcessStatus expected;
  };
  // The gap may equal the tolerance but not exceed it: 30 minutes pass at a tolerance of 30
  // minutes, one second more is sent back, and a tolerance of zero still accepts an operation that
  // follows at once.
  const std::vector<Row> rows = {
      {"00:00:00", seconds(0), kernel::Accepted},
      {"00:00:00", seconds(1), kernel::RetryAllowed},
      {"00:30:00", minutes(30), kernel::Accepted},
      {"00:30:00", minutes(30) + seconds(1), kernel::RetryAllowed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.tolerance) + " after " + boost::posix_time::to_simple_string(row.delay));
    // Requests, delays and the step are held by the helper, so each row takes its own and the
    // count of requests starts at zero.
    PlacingHelper placing(plant);
    const auto step = createdStep(placing, std::string(R"({"continuousScheduleForWorkOrderType":)") +
                                               R"( {"workOrderTypes": [[], ["A", "B"]], "toleranceDur": ")" +
                                               row.tolerance + "\"}}");
    // The helper runs the step on what it places, so B1 goes through process() too while A1's call
    // is still under way. B ends its sequence, so that nested call has nothing to place.
    placing.postProcess = step;
    auto a = piece("A1", "A");
    a->assignedIndex = 7;
    // B2 has the right type and stands ahead of B1 in the list, so a search by type alone would
    // take it.
    auto otherOrder = piece("B2", "B", "C2");
    auto b = piece("B1", "B");
    std::list<aps::Operation*> list{otherOrder.get(), b.get()};
    remaining = list;
    placing.delays["B1"] = row.delay;

    EXPECT_EQ(row.expected, placeFirst(*step, a));
    ASSERT_EQ(1u, placing.requests.size()) << "the other customer order's B2 is passed over";
    EXPECT_EQ("B1", placing.requests[0].operation);
    EXPECT_EQ(at(9), placing.requests[0].begin);
    EXPECT_EQ(at(9) + hours(240), placing.requests[0].end);
    EXPECT_EQ("L1", placing.requests[0].pinned) << "on the piece's resource";
    EXPECT_EQ(kernel::Accepted, placing.requests[0].nestedAnswer) << "its own pass is accepted at once";
    // The placed operation takes over the index of the piece it follows, the 7 set above.
    EXPECT_EQ(7u, b->assignedIndex);
    const auto& record = step->getRecord();
    if (row.expected == kernel::Accepted) {
      // Acceptance takes B1 off the caller's list and enters it in the record; a B1 that comes too
      // late goes through neither change.
      EXPECT_EQ(std::list<aps::Operation*>{otherOrder.get()}, remaining);
      EXPECT_EQ(std::vector<aps::Operation*>{b.get()}, record);
      EXPECT_TRUE(static_cast<TypeStep&>(*step).getCurrentProcessedOperations().empty());
      EXPECT_FALSE(a->extraEarliestStart);
    } else {
      EXPECT_EQ(list, remaining) << "the late B1 stays listed";
      EXPECT_TRUE(record.empty());
      ASSERT_TRUE(a->extraEarliestStart);
      // The start moves by the whole gap, not by the part over the tolerance: 30 minutes and 1
      // second late gives 08:30:01, not 08:00:01.
      EXPECT_EQ(at(8) + row.delay, *a->extraEarliestStart) << "moved by the gap";
      // The same piece comes back, and the step accepts it without asking the helper for anything.
      // Otherwise a gap that cannot close would send the piece back again and again.
      aps::PostProcessForSchedule::Parameter retry(a, a);
      retry.remainingOperations = &remaining;
      EXPECT_EQ(kernel::Accepted, step->process(retry)) << "the retry is accepted against the held key";
      EXPECT_EQ(1u, placing.requests.size());
    }
  }
}

TEST_F(WorkOrderTypeSchedule, RefusesThePieceWhenALaterTypeCannotBePlaced) {
  const auto step = createdStep(helper, R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": [["A", "B"]]}})");
  auto a = piece("A1", "A");
  auto b = piece("B1", "B");
  remaining = {b.get()};
  helper.refused = {"B1"};
  Json::Value reasons(Json::arrayValue);
  // Rejected, not RetryAllowed: a later start is offered for a candidate that was placed too late,
  // while B1 was not placed at all.
  EXPECT_EQ(kernel::Rejected, placeFirst(*step, a, &reasons));
  ASSERT_EQ(1u, reasons.size());
  EXPECT_EQ("CONTINUOUS_PRODUCTION_NOT_MEET", reasons[0]["type"].asString());
  EXPECT_EQ(Json::Value(Json::arrayValue), reasons[0]["resources"]);
  EXPECT_EQ("TIME_NOT_FOUND", b->failedReason[0].asString()) << "the candidate keeps its own reasons";
}

TEST_F(WorkOrderTypeSchedule, TakesAParkedCandidateBeforeAListedOne) {
  const auto step = createdStep(helper, R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": [["A", "B"]]}})");
  auto a = piece("A1", "A");
  auto parked = piece("B-parked", "B");
  auto listed = piece("B-listed", "B");
  remaining = {listed.get()};
  auto cache = boost::make_shared<aps::CacheForOperationSelection>();
  // Parked under L2 while the piece stands on L1, so the second half also shows that the step
  // looks beyond the key of the piece's own resource.
  cache->cacheOperation("L2", at(0), parked.get());
  EXPECT_EQ(kernel::Accepted, placeFirst(*step, a, nullptr, cache));
  EXPECT_EQ("B-listed", helper.requests.at(0).operation) << "no selection strategy at init: the list alone";

  // With the context's selection strategy, its parked operations go first.
  helper.requests.clear();
  // The first half took B-listed off the list, so it is listed again to give the step a choice
  // between both.
  remaining = {listed.get()};
  auto again = piece("A2", "A");
  aps::ApsContext context;
  context.schedulingParameter = boost::make_shared<aps::SchedulingParameter>();
  context.schedulingParameter->sortStrategyForOperation = boost::make_shared<aps::DefaultOperationSelectStrategy>();
  context.schedulingParameter->sortStrategyForOperation->cache = cache;
  // init gives the step the selection strategy; the cache in the parameter had no effect without
  // it, as the first half shows.
  step->init(&context);
  EXPECT_EQ(kernel::Accepted, placeFirst(*step, again, nullptr, cache));
  ASSERT_EQ(1u, helper.requests.size());
  EXPECT_EQ("B-parked", helper.requests[0].operation);
  EXPECT_TRUE(cache->getPending().empty()) << "the placed candidate leaves the cache";
  EXPECT_EQ(std::list<aps::Operation*>{listed.get()}, remaining);
}

TEST_F(WorkOrderTypeSchedule, AMiddleTypeOutlastingTheToleranceSendsThePieceBack) {
  const auto step =
      createdStep(helper, R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": [["A", "B", "C"]]}})");
  helper.postProcess = step;
  auto a = piece("A1", "A");
  auto b = piece("B1", "B");
  auto c = piece("C1", "C");
  remaining = {b.get(), c.get()};
  // A1 ends at 9, B1 takes 9 to 10 and C1 follows at 10. B1 meets A1 without a gap, but C1 starts
  // an hour after A1's end, more than the tolerance left at its default. The start moves by that
  // hour, from 8 to 9.
  EXPECT_EQ(kernel::RetryAllowed, placeFirst(*step, a));
  ASSERT_EQ(2u, helper.requests.size());
  EXPECT_EQ(at(10), helper.requests[1].begin) << "C follows B";
  ASSERT_TRUE(a->extraEarliestStart);
  EXPECT_EQ(at(9), *a->extraEarliestStart) << "the gap is measured from the piece's end";
}

// A sent-back piece loses nothing the step placed behind it: the rollback
// (run by the helper's step chain and once more by the helper itself) gives
// the accepted B back to the place it was taken from, once, and the helper's
// retry of the piece is accepted at once.
TEST_F(WorkOrderTypeSchedule, ARollbackGivesBackWhatTheStepTookAndTheRetryIsAccepted) {
  for (const bool parked : {false, true}) {
    SCOPED_TRACE(parked ? "B parked in the selection cache" : "B listed");
    PlacingHelper placing(plant);
    const auto step =
        createdStep(placing, R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": [["A", "B", "C"]]}})");
    placing.postProcess = step;
    auto cache = boost::make_shared<aps::CacheForOperationSelection>();
    aps::ApsContext context;
    context.schedulingParameter = boost::make_shared<aps::SchedulingParameter>();
    context.schedulingParameter->sortStrategyForOperation = boost::make_shared<aps::DefaultOperationSelectStrategy>();
    context.schedulingParameter->sortStrategyForOperation->cache = cache;
    step->init(&context);
    auto a = piece("A1", "A"), b = piece("B1", "B"), c = piece("C1", "C");
    // X and Y are in no sequence. Standing on both sides of B1 in the list, they show whether the
    // rollback puts it back between them or at an end.
    auto before = piece("X1", "X"), after = piece("Y1", "Y");
    const std::list<aps::Operation*> listed =
        parked ? std::list<aps::Operation*>{before.get(), after.get(), c.get()}
               : std::list<aps::Operation*>{before.get(), b.get(), after.get(), c.get()};
    remaining = listed;
    if (parked) cache->cacheOperation("L2", at(5), b.get());
    // With two hours for B1, C1 cannot start before 11, two hours after A1's end, so A1 is sent
    // back when B1 has already been accepted.
    placing.lengths["B1"] = hours(2);

    ASSERT_EQ(kernel::RetryAllowed, placeFirst(*step, a, nullptr, cache));
    ASSERT_EQ(std::vector<aps::Operation*>{b.get()}, step->getRecord()) << "B was accepted at 09:00-11:00";
    step->rollback();
    // The second call must change nothing. A rollback that did not forget what it had given back
    // would list or park B1 twice.
    step->rollback();

    EXPECT_EQ(listed, remaining) << "every listed operation back at its place, once";
    if (parked) {
      const auto& pending = cache->getPending();
      ASSERT_EQ(1u, pending.size());
      ASSERT_EQ(1u, pending.at("L2").size()) << "B parked again, once";
      EXPECT_EQ(b.get(), pending.at("L2")[0]->operation);
      EXPECT_EQ(at(5), pending.at("L2")[0]->time) << "under the key and time it was parked with";
    } else {
      EXPECT_TRUE(cache->getPending().empty()) << "a listed operation is not parked as well";
    }
    EXPECT_FALSE(b->getSchedule() && b->getSchedule()->hasAssignedResources()) << "B's placement is taken off";

    const std::size_t asked = placing.requests.size();
    // The rollback must not clear what the step remembers of sending A1 back. If it did, the retry
    // would place B1 and C1 again and be sent back for the same two hours.
    aps::PostProcessForSchedule::Parameter retry(a, a);
    retry.remainingOperations = &remaining;
    retry.selectionCache = cache;
    EXPECT_EQ(kernel::Accepted, step->process(retry)) << "the retry is accepted at once";
    EXPECT_EQ(asked, placing.requests.size()) << "and places nothing";
    EXPECT_EQ(listed, remaining);
  }
}

// A later type's operation placed whole may hold a piece already, frozen
// work before or after the piece here: the gap is measured to the piece its
// placement adds, and a refusal of a type after it takes back that piece
// alone.
TEST_F(WorkOrderTypeSchedule, AWholeOperationKeepsThePiecesItHeldBefore) {
  // The frozen piece stands at 6 to 7 or at 12 to 13, around A1 at 8 to 9. If the step took it for
  // the new piece, the later one would show a gap of 3 hours after 9, and C would be asked for at
  // 7 or 13 instead of 10.
  for (const auto frozenBegin : {at(6), at(12)}) {
    SCOPED_TRACE("frozen piece at " + boost::posix_time::to_simple_string(frozenBegin));
    PlacingHelper placing(plant);
    const auto step =
        createdStep(placing, R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": [["A", "B", "C"]]}})");
    auto a = piece("A1", "A");
    // Built directly and not by piece(), so it is not marked as a split piece. Its pieces are the
    // children set below, and cuts names the one the helper adds when it places B1.
    auto b = boost::make_shared<PlacedOperation>("B1", "B", "C1");
    b->candidates = {plant.candidate("L1")};
    auto frozen = piece("B1-F", "B");
    const auto frozenPlacement = plant.schedule(*frozen, "L1", boost::none, hours(1), boost::none);
    frozen->setSchedule(frozenPlacement);
    plant.place(frozenPlacement, frozenBegin);
    b->children = {frozen};
    auto cut = piece("B1-1", "B");
    placing.cuts["B1"] = {cut};
    auto c = piece("C1", "C");
    placing.refused = {"C1"};
    remaining = {b.get(), c.get()};

    EXPECT_EQ(kernel::Rejected, placeFirst(*step, a)) << "B1's new piece follows A1 at once; C1 is refused";
    ASSERT_EQ(2u, placing.requests.size());
    EXPECT_EQ(at(10), placing.requests[1].begin) << "C follows B1's new piece";
    step->rollback();
    step->rollback();
    EXPECT_TRUE(frozenPlacement->hasAssignedResources()) << "the frozen piece stays on the plan";
    // Two children remain: the rollback takes the new piece off the plan without shortening this
    // list.
    ASSERT_EQ(2u, b->children.size()) << "and in its operation";
    EXPECT_EQ(frozen, b->children.front());
    EXPECT_FALSE(cut->getSchedule() && cut->getSchedule()->hasAssignedResources()) << "the new piece is taken off";
  }
}

TEST_F(WorkOrderTypeSchedule, LeavesPiecesWithoutALaterTypeAlone) {
  // Each sequence leaves nothing to place in its own way: A is the last of the first, stands alone
  // in the second, and in the third D has no operation in the list. B1 is listed, but B comes
  // before A in its sequence, so it must not be taken.
  const auto step = createdStep(
      helper, R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": [["B", "A"], ["A"], ["A", "D"]]}})");
  auto a = piece("A1", "A");
  auto b = piece("B1", "B");
  remaining = {b.get()};
  EXPECT_EQ(kernel::Accepted, placeFirst(*step, a));
  EXPECT_TRUE(helper.requests.empty());
  EXPECT_TRUE(static_cast<TypeStep&>(*step).getCurrentProcessedOperations().empty());
}

TEST_F(WorkOrderTypeSchedule, InitLinksConsecutiveTypesAndRefusesALoop) {
  auto a1 = piece("A1", "A"), b1 = piece("B1", "B"), c1 = piece("C1", "C"), b2 = piece("B2", "B", "C2");
  aps::ApsContext context;
  context.operations = {a1, b1, c1, b2};
  const auto step =
      createdStep(helper, R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": [["A", "B", "C"]]}})");
  step->init(&context);
  // A null list means no link, so it is tested before it is read. B2 has type B too, but its order
  // C2 has no operation of type C, so it gets no link.
  ASSERT_TRUE(a1->getNext4Routing());
  EXPECT_EQ(std::vector<aps::Operation*>{b1.get()}, *a1->getNext4Routing()) << "B2 is another customer order's";
  ASSERT_TRUE(b1->getNext4Routing());
  EXPECT_EQ(std::vector<aps::Operation*>{c1.get()}, *b1->getNext4Routing());
  EXPECT_FALSE(b2->getNext4Routing());

  // The sequence that closes a loop is named by its place in the settings,
  // with its types and the loop's operations.
  struct Row {
    const char* types;
    bool inputLink;  // the input routes B before A
    const char* error;
  };
  // The number after workOrderTypes is the sequence's index from 0, and empty sequences count: the
  // second row closes its loop in sequence 2, after the empty one at 1. A single sequence can
  // close a loop when the input already routes B before A.
  const std::vector<Row> rows = {
      {R"([["A", "B"], ["B", "A"]])", false,
       "conf.json: continuousScheduleForWorkOrderType.workOrderTypes.1 [B, A] closes a routing loop: "
       "A (A) -> B (B) -> A"},
      {R"([["B", "A"], [], ["A", "B"]])", false,
       "conf.json: continuousScheduleForWorkOrderType.workOrderTypes.2 [A, B] closes a routing loop: "
       "A (A) -> B (B) -> A"},
      {R"([["A", "B"]])", true,
       "conf.json: continuousScheduleForWorkOrderType.workOrderTypes.0 [A, B] closes a routing loop: "
       "A (A) -> B (B) -> A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.types);
    auto a = piece("A", "A"), b = piece("B", "B");
    if (row.inputLink) {
      b->setNext4Routing(a.get());
      a->setPrev4Routing(b.get());
    }
    aps::ApsContext looped;
    looped.operations = {a, b};
    const auto looping = createdStep(
        helper, std::string(R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": )") + row.types + "}}");
    // The step itself is created before this call: a loop depends on the operations and links of
    // the context, so it can only come up at init.
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { looping->init(&looped); });
    EXPECT_EQ(row.error, thrown.what);
  }
}

TEST_F(WorkOrderTypeSchedule, RefusesANegativeToleranceAndATypeTwiceInASequence) {
  struct Row {
    const char* settings;
    const char* error;
  };
  // The two numbers are the sequence and the place in it, both from 0: in CORE, CORE, TRIM the
  // repeat is at 0.1, and in the second sequence A, B, A it is at 1.2. These refusals come at
  // creation, since the settings alone show them.
  const std::vector<Row> rows = {
      {R"("workOrderTypes": [["A", "B"]], "toleranceDur": "-00:00:01")",
       "toleranceDur [-00:00:01] must not be negative"},
      {R"("workOrderTypes": [["CORE", "CORE", "TRIM"]])", "workOrderTypes.0.1 [CORE] repeats a type of its sequence"},
      {R"("workOrderTypes": [[], ["A", "B", "A"]])", "workOrderTypes.1.2 [A] repeats a type of its sequence"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] {
      createdStep(helper, std::string(R"({"continuousScheduleForWorkOrderType": {)") + row.settings + "}}");
    });
    EXPECT_NE(std::string::npos, thrown.what.find(row.error)) << thrown.what;
  }
  const auto zero = createdStep(
      helper, R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": [["A", "B"], ["B", "C"]], "toleranceDur": "00:00:00"}})");
  EXPECT_EQ(time_duration(0, 0, 0), static_cast<TypeStep&>(*zero).getToleranceDur())
      << "no tolerance and a type in two sequences are kept";
}

TEST_F(WorkOrderTypeSchedule, NeedsItsHelperAndItsTypes) {
  const testsupport::Thrown noTypes = testsupport::thrownBy(
      [&] { createdStep(helper, R"({"continuousScheduleForWorkOrderType": {"toleranceDur": "00:10:00"}})"); });
  EXPECT_NE(std::string::npos, noTypes.what.find("workOrderTypes")) << noTypes.what;
  EXPECT_NE(std::string::npos, noTypes.what.find("not found")) << noTypes.what;
  // The settings are complete here, with an empty list of types, so only the helper is missing:
  // createObj is called without one, while createdStep is handed one.
  const testsupport::Thrown noHelper = testsupport::thrownBy([] {
    aps::RegistersManager::createObj<boost::shared_ptr<aps::PostProcessForSchedule>>(
        aps::RegistersKey::POST_PROCESS, R"({"continuousScheduleForWorkOrderType": {"workOrderTypes": []}})");
  });
  EXPECT_TRUE(noHelper.thrown);
  EXPECT_NE(std::string::npos, noHelper.type.find("ForeginKeyMissingException")) << noHelper.type;
}

}  // namespace
}  // namespace torven_test
