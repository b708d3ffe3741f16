// "combinationSchedule" with a helper that places each request on the first
// of its candidates: the partner limited to tagged resources of the piece's
// line, accepted at the piece's begin, sent back when later, refused when
// missing, a whole partner decided by its earliest child, and the groups
// handed to the relation store once.
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlacingPlant.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/RelationManager.h"
#include "testsupport/Thrown.h"
#include "torven/strategy/CombinationScheduleProcessor.h"

namespace torven_test {
namespace {

using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::time_duration;
using testsupport::at;
// Checks the pairing step through what it leaves behind: its answer, its record, the failure
// reasons, the fields of the operations and the requests the helper noted. A test creates the step
// from JSON with a PlacingHelper, fills `remaining` with the possible partners and calls placeOn,
// which puts a piece on a resource at at(8) and hands it to the step. The step then asks the
// helper to place a partner, and the helper's scripted delay decides whether the two begins meet.
// The last tests go through init and creation alone, where relations are stored and bad settings
// refused.
typedef torven::CombinationScheduleProcessor PairStep;

// Q stands in both groups, while no test creates an operation of R, so the second group is never
// complete.
const char* const kPairStep =
    R"({"combinationSchedule": {"resourceTag": "pair", "operations": [["P", "Q"], ["Q", "R"]]}})";

class CombinationSchedule : public ::testing::Test {
 protected:
  CombinationSchedule() {
    const aps::Resource::Block calendar(at(0), at(0) + hours(480), 1);
    // T1 and T2 meet both conditions for a partner beside a piece on line L. T3 carries the tag
    // but is on line M, and U is on line L without the tag, so each of these two fails exactly one
    // condition.
    for (const char* id : {"T1", "T2", "T3", "U"}) {
      auto resource = plant.resource(id, calendar);
      resource->line = std::string(id) == "T3" ? "M" : "L";
      if (id[0] == 'T') resource->tags.insert("pair");
    }
  }

  // A piece of the whole operation `family`, with T3, U and T2 as its
  // candidates.
  boost::shared_ptr<PlacedOperation> piece(const std::string& id, const std::string& family) {
    // The groups name whole operations, so a piece's own id such as "P1" is in none of them; its
    // family is known only through this parent. Keeping the parent in `parents` also lets a test
    // look at it after the step has run.
    auto parent = boost::make_shared<PlacedOperation>(family, "", "");
    parents.push_back(parent);
    auto operation = boost::make_shared<PlacedOperation>(id, "", "");
    operation->kind = aps::Operation::SUB_OPERATION;
    operation->original = false;
    operation->parent = parent;
    // The order matters: the helper places on the first candidate, so without the step's narrowing
    // of the list a partner would land on T3, on the wrong line.
    operation->candidates = {plant.candidate("T3"), plant.candidate("U"), plant.candidate("T2")};
    return operation;
  }

  // Runs the step as if `first` had just been placed. The schedule must be set and placed before
  // the step is called, because its begin, at(8), and its resource are what a partner is measured
  // against. Fill `remaining` beforehand.
  kernel::ProcessStatus placeOn(aps::PostProcessForSchedule& step, const boost::shared_ptr<PlacedOperation>& first,
                                const std::string& resource, Json::Value* reasons = nullptr) {
    auto schedule = plant.schedule(*first, resource, boost::none, hours(1), boost::none);
    first->setSchedule(schedule);
    plant.place(schedule, at(8));
    aps::PostProcessForSchedule::Parameter parameter(first, first);
    parameter.remainingOperations = &remaining;
    // Null when a test does not look at the reasons. The refusal of the whole partner without
    // children runs that way, so the step must be able to refuse with nowhere to write a reason.
    parameter.failedReasons = reasons;
    return step.process(parameter);
  }

  // Declared before `helper`, which keeps a reference to it, so that the plant is built first and
  // destroyed last.
  fakes::SwitchPlant plant;
  PlacingHelper helper{plant};
  std::list<aps::Operation*> remaining;
  std::vector<boost::shared_ptr<PlacedOperation>> parents;
};

TEST_F(CombinationSchedule, PlacesAPartnerBesideThePieceOnTaggedResourcesOfItsLine) {
  struct Row {
    const char* name;
    time_duration delay;
    kernel::ProcessStatus expected;
  };
  // The helper adds the delay to the partner's begin: 0 puts Q1 at 8:00 beside P1, and 20 minutes
  // puts it at 8:20, which must send P1 back rather than refuse it for good.
  const std::vector<Row> rows = {
      {"same begin", time_duration(0, 0, 0), kernel::Accepted},
      {"partner later", minutes(20), kernel::RetryAllowed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A helper for each row, so that requests and delays of the row before do not count.
    PlacingHelper placing(plant);
    const auto step = createdStep(placing, kPairStep);
    // Makes the helper run the same step on the partner while the step is still busy with P1.
    // Without recognising its own partner, the step would go on to look for a partner of Q1.
    placing.postProcess = step;
    auto p = piece("P1", "P");
    p->assignedIndex = 3;
    // Sharing the parent of P1 makes P2 a sibling piece. It stands first in `remaining`, so a step
    // that took the first operation it met would ask for P2.
    auto own = piece("P2", "P");
    own->parent = p->parent;
    auto q = piece("Q1", "Q");
    remaining = {own.get(), q.get()};
    placing.delays["Q1"] = row.delay;
    Json::Value reasons(Json::arrayValue);

    EXPECT_EQ(row.expected, placeOn(*step, p, "T1", &reasons));
    ASSERT_EQ(1u, placing.requests.size()) << "P2 is of the piece's own family";
    EXPECT_EQ("Q1", placing.requests[0].operation);
    EXPECT_EQ("T2 ", placing.requests[0].candidates) << "tagged resources of line L only";
    // The request opens twelve months before the piece, yet Q1 has to land at 8:00. The helper
    // moves a begin up only to the operation's extra earliest start, so the step must have set
    // that to at(8) for the request.
    EXPECT_EQ(at(8) - boost::gregorian::months(12), placing.requests[0].begin);
    EXPECT_EQ(kernel::Accepted, placing.requests[0].nestedAnswer) << "its own pass is accepted at once";
    EXPECT_EQ(3u, q->candidates.size()) << "the candidate list given back";
    // Taken over from P1, whose index was set to 3 above.
    EXPECT_EQ(3u, q->assignedIndex);
    EXPECT_TRUE(static_cast<PairStep&>(*step).getCurrentProcessedOperations().empty());
    if (row.expected == kernel::Accepted) {
      EXPECT_EQ(std::vector<aps::Operation*>{q.get()}, step->getRecord());
      // The earliest start set for the request must not outlive it, or it would bind later
      // placements of Q1.
      EXPECT_FALSE(q->extraEarliestStart);
      EXPECT_TRUE(reasons.empty());
    } else {
      EXPECT_TRUE(step->getRecord().empty());
      EXPECT_TRUE(!q->getSchedule() || q->getSchedule()->getAssignedResources().empty()) << "the partner taken off";
      ASSERT_TRUE(p->extraEarliestStart);
      // The piece is told to wait for its partner: 8:00 plus 20 minutes gives 8:20 as its next
      // earliest start, and its whole operation gets the same time.
      EXPECT_EQ(at(8) + row.delay, *p->extraEarliestStart);
      ASSERT_TRUE(parents.front()->extraEarliestStart);
      EXPECT_EQ(at(8) + row.delay, *parents.front()->extraEarliestStart);
      ASSERT_EQ(1u, reasons.size());
      EXPECT_EQ("PARALLEL_PRODUCTION_NOT_MEET", reasons[0]["type"].asString());
    }
    // The check of the parent reads parents.front(), which is P1's parent only while P1 is the
    // first piece made since the list was emptied. Otherwise the second row would look at the
    // first row's parent, which was given no earliest start.
    parents.clear();
  }
}

TEST_F(CombinationSchedule, RefusesWithoutAPartnerAndLeavesOthersAlone) {
  const auto step = createdStep(helper, kPairStep);
  auto p = piece("P1", "P");
  auto loner = piece("X1", "X");
  Json::Value reasons(Json::arrayValue);
  // `remaining` is empty throughout this test, so these two acceptances show that no partner is
  // looked for when the resource is untagged or the family is in no group. The same piece on T1 is
  // then refused.
  EXPECT_EQ(kernel::Accepted, placeOn(*step, p, "U", &reasons)) << "untagged resource";
  EXPECT_EQ(kernel::Accepted, placeOn(*step, loner, "T1", &reasons)) << "in no group";
  EXPECT_TRUE(reasons.empty());
  EXPECT_EQ(kernel::Rejected, placeOn(*step, p, "T1", &reasons)) << "no partner left";
  ASSERT_EQ(1u, reasons.size());
  EXPECT_EQ("PARALLEL_PRODUCTION_NOT_MEET", reasons[0]["type"].asString());
  EXPECT_EQ(Json::Value(Json::arrayValue), reasons[0]["resources"]);
  // With no partner to try, the refusal comes without a single placement.
  EXPECT_TRUE(helper.requests.empty());
  EXPECT_TRUE(static_cast<PairStep&>(*step).getCurrentProcessedOperations().empty());
}

TEST_F(CombinationSchedule, AWholePartnerIsDecidedByItsEarliestChild) {
  const auto step = createdStep(helper, kPairStep);
  auto p = piece("P1", "P");
  p->assignedIndex = 5;
  auto whole = boost::make_shared<PlacedOperation>("Q", "", "");
  whole->candidates = {plant.candidate("T2")};
  auto early = piece("Q-a", "Q"), late = piece("Q-b", "Q");
  early->candidates = late->candidates = {plant.candidate("T2")};
  // The later child is listed first on purpose. Q-b begins at 10:00 and Q-a at 8:00, so a step
  // that took the first child instead of the earliest would see a delay of two hours and not
  // accept.
  whole->children = {late, early};
  helper.delays["Q-b"] = hours(2);
  remaining = {whole.get()};
  EXPECT_EQ(kernel::Accepted, placeOn(*step, p, "T1"));
  // The record holds the whole operation, not its children, while the index 5 goes to each child.
  EXPECT_EQ(std::vector<aps::Operation*>{whole.get()}, step->getRecord());
  EXPECT_EQ(5u, early->assignedIndex);
  EXPECT_EQ(5u, late->assignedIndex);

  // A whole partner placed without a split child is refused and taken off.
  auto alone = boost::make_shared<PlacedOperation>("P", "", "");
  alone->candidates = {plant.candidate("T2")};
  auto piece2 = piece("Q2", "Q");
  remaining = {alone.get()};
  EXPECT_EQ(kernel::Rejected, placeOn(*step, piece2, "T1"));
  EXPECT_EQ("P", helper.requests.back().operation) << "placed, then refused";
  EXPECT_TRUE(!alone->getSchedule() || alone->getSchedule()->getAssignedResources().empty());
  EXPECT_FALSE(alone->extraEarliestStart);
}

TEST_F(CombinationSchedule, HandsEachGroupToTheRelationStoreOnce) {
  auto p = boost::make_shared<PlacedOperation>("P", "", ""), q = boost::make_shared<PlacedOperation>("Q", "", "");
  aps::ApsContext context;
  context.operations = {p, q};
  const auto step = createdStep(helper, kPairStep);
  // The second call must add nothing: if the group were stored twice, P and Q would be listed
  // twice and the count below would be 4 instead of 2.
  step->init(&context);
  step->init(&context);
  // Each member's predecessors count once per listing of the member.
  kernel::RelationManager& store = aps::Singleton<kernel::RelationManager>::instance();
  auto before = boost::make_shared<PlacedOperation>("before", "", "");
  store.setPrev(p.get(), {before.get()});
  store.setPrev(q.get(), {before.get()});
  EXPECT_EQ(2u, store.findPrev(p.get()).size()) << "P and Q listed once each; the group with R is incomplete";
  // The store is a singleton that outlives this test, and the predecessor was given to it as a raw
  // pointer, so the entries are emptied before `before` goes away.
  store.setPrev(p.get(), {});
  store.setPrev(q.get(), {});
}

TEST_F(CombinationSchedule, RefusesABackwardPlanBeforeAnythingIsPlaced) {
  aps::ApsContext context;
  context.schedulingParameter = boost::make_shared<aps::SchedulingParameter>();
  const auto step = createdStep(helper, kPairStep);
  // The forward direction goes first as the control: it shows that the context is otherwise
  // acceptable, so the error of the second pass comes from the direction alone.
  for (const aps::DirectionEnum::Type direction : {aps::DirectionEnum::Positive, aps::DirectionEnum::Reverse}) {
    context.schedulingParameter->scheduleDirection = boost::make_shared<aps::DirectionEnum::Type>(direction);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { step->init(&context); });
    if (direction == aps::DirectionEnum::Positive) {
      EXPECT_FALSE(thrown.thrown) << thrown.what;
      continue;
    }
    EXPECT_NE(std::string::npos, thrown.what.find("combinationSchedule")) << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find("\"scheduleDirection\" \"Reverse\"")) << thrown.what;
  }
  EXPECT_TRUE(helper.requests.empty());
}

TEST_F(CombinationSchedule, ReadsItsSettings) {
  const auto step = boost::static_pointer_cast<PairStep>(createdStep(helper, kPairStep));
  // kPairStep sets neither of these two values, so they are the defaults: 9999 hours, 9 minutes
  // and 9 seconds, and splitting taken into account.
  EXPECT_EQ(time_duration(9999, 9, 9), step->getMaxCombinationDur());
  EXPECT_FALSE(step->getWithoutSplit());
  EXPECT_EQ(2u, step->getOperations().size());
  const testsupport::Thrown noTag = testsupport::thrownBy(
      [&] { createdStep(helper, R"({"combinationSchedule": {"operations": []}})"); });
  EXPECT_NE(std::string::npos, noTag.what.find("resourceTag")) << noTag.what;
  EXPECT_NE(std::string::npos, noTag.what.find("not found")) << noTag.what;
  // The settings are complete here, but no map of foreign objects is passed as createdStep does,
  // so the absent helper is the only thing that can fail.
  const testsupport::Thrown noHelper = testsupport::thrownBy([] {
    aps::RegistersManager::createObj<boost::shared_ptr<aps::PostProcessForSchedule>>(
        aps::RegistersKey::POST_PROCESS, R"({"combinationSchedule": {"resourceTag": "t", "operations": []}})");
  });
  EXPECT_NE(std::string::npos, noHelper.type.find("ForeginKeyMissingException")) << noHelper.type;
}

}  // namespace
}  // namespace torven_test
