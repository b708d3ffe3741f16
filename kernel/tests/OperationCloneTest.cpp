// Copies of run-time operations for what-if passes: what a copy shares with
// its source, what it owns, and that placing a copy on plan copies leaves
// the real plans as they were.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <map>
#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "objweave/EnumHelper.h"
#include "objweave/objweave.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::Operation;
using fakes::HandSplitOperation;
using testsupport::at;
typedef boost::shared_ptr<aps::CandidateResource> Candidate;
// Keyed by resource id: the candidate of a clone on M1 ends up with the plan stored under "M1".
typedef std::map<std::string, boost::shared_ptr<aps::Solution>> Plans;

// A root A on M1 with one child A_0; the record lists the candidate too.
class OperationCloneTest : public testing::Test {
 protected:
  void SetUp() override {
    m1->resourceId = "M1";
    m1->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    // One unit from 08:00 to 17:00, so the placements the tests make at 09:00 and 11:00 both lie
    // inside the working day.
    m1->availableTimes = aps::Schedule::Block(at(8), at(17), 1);
    m1->init(true);
    // The record's candidates come from binding only; the plan is bound
    // afterwards, as the data loader does.
    auto record = boost::make_shared<aps::OperationImpl>();
    {
      testsupport::LogCapture quiet;
      objweave::JsonDecodeBinder decoder;
      objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(
          testsupport::parseJson(R"({"operationId": "A", "quantity": 10, "operationOnResource": [{"resourceId": "M1"}]})"),
          record.get(), &decoder);
    }
    // at(0) throws if the binding produced no candidate, so a broken record stops the fixture here
    // and not in a later check.
    candidate = record->getAllCandidateResources().at(0);
    // This is the machine's current plan itself, not a copy, so whatever is placed through this
    // candidate shows up in m1.
    candidate->setSolution(m1->getCurentSolution());
    root->setRecord(record);
    root->setCandidateResource({candidate});
    child = root->addChild("A_0", 10);
    // Root and child hold the very same candidate object. A clone that changed its candidate's
    // plan in place would therefore also move the root and the source child to another plan.
    child->setCandidateResource({candidate});
  }

  // Places `op` on its first candidate from begin to end.
  static boost::shared_ptr<aps::OperationSchedule> place(Operation& op, ptime begin, ptime end) {
    // The schedule starts without an operation and takes only the first candidate as its main
    // resource, with an empty list beside it. An operation without candidates makes at(0) throw.
    const auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
        nullptr, aps::TBQ_SharedNew<aps::CandidateResources>(op.getAllCandidateResources().at(0),
                                                             std::vector<Candidate>{}));
    // The process length is taken from the same two times as the block, so both agree: 09:00 to
    // 10:00 gives one hour.
    schedule->processSchedule(end - begin)->setTimeBlock(aps::Schedule::Block(begin, end, 1));
    op.assign(schedule.get());
    return schedule;
  }

  // Each call clones the plan as it stands at that moment. Bookings made earlier are in the copy,
  // later ones are not, and two calls give two separate plans. A test that wants to look into the
  // copy has to keep the returned map.
  Plans planCopies() const { return {{"M1", m1->getCurentSolution()->clone()}}; }

  boost::shared_ptr<aps::Resource> m1 = boost::make_shared<aps::Resource>(false);
  Candidate candidate;
  boost::shared_ptr<HandSplitOperation> root = HandSplitOperation::make("A", 10);
  boost::shared_ptr<HandSplitOperation> child;
};

TEST_F(OperationCloneTest, PlacingACloneOnPlanCopiesLeavesTheSourcePlanAlone) {
  // The source is placed before the plans are copied, so the copied plan already carries the 09:00
  // to 10:00 booking.
  const auto placed = place(*child, at(9), at(10));
  const Plans copies = planCopies();
  const auto copy = child->clone(copies, false);

  ASSERT_EQ(copy->getAllCandidateResources().size(), 1u);
  EXPECT_NE(copy->getAllCandidateResources()[0], candidate);
  EXPECT_EQ(copy->getAllCandidateResources()[0]->getSolution(), copies.at("M1"));
  EXPECT_EQ(copy->getMainCandidateResources().size(), 1u);

  place(*copy, at(11), at(12));
  // Two is the source's booking carried over by the plan copy plus the clone's own from 11:00 to
  // 12:00; the real plan stays at one.
  EXPECT_EQ(copies.at("M1")->getAllSchedules().size(), 2u);
  EXPECT_EQ(m1->getCurentSolution()->getAllSchedules().size(), 1u);
  EXPECT_EQ(child->getSchedule(), placed);
  EXPECT_EQ(candidate->getSolution(), m1->getCurentSolution());
}

TEST_F(OperationCloneTest, ACloneWithoutScheduleRemembersTheSourcePlacement) {
  const auto placed = place(*child, at(9), at(10));
  const auto copy = child->clone(planCopies(), false);
  EXPECT_FALSE(copy->getSchedule());
  // Compared by pointer: the prior schedule is the source's own schedule object, not a duplicate.
  EXPECT_EQ(copy->getOrignalSchedule(), placed);
  ASSERT_TRUE(copy->getLastScheduledInfo());
  EXPECT_EQ(copy->getLastScheduledInfo()->processStart, at(9));
  EXPECT_EQ(copy->getLastScheduledInfo()->processEnd, at(10));
  EXPECT_EQ(copy->getLastScheduledInfo()->resourceIds, std::set<std::string>{"M1"});
  EXPECT_EQ(copy->getId(), "A_0");
  EXPECT_EQ(copy->getType(), Operation::SUB_OPERATION);
  EXPECT_EQ(copy->getParentOperationPtr(), root) << "the parent is shared";

  // With the flag set the clone has a schedule too, but a separate object from the one the source
  // holds.
  const auto withSchedule = child->clone(planCopies(), true);
  ASSERT_TRUE(withSchedule->getSchedule());
  EXPECT_NE(withSchedule->getSchedule(), placed);
}

TEST_F(OperationCloneTest, AnUnplacedSourceGivesNoScheduleAndNoPriorSchedule) {
  // The source has a prior schedule but no current one. The clone's prior schedule comes from the
  // source's current schedule, so the one set here must not show up in the copy.
  child->setOrignalSchedule(aps::TBQ_SharedNew<aps::OperationSchedule>(child.get()));
  const auto copy = child->clone(planCopies(), true);
  EXPECT_FALSE(copy->getSchedule());
  EXPECT_FALSE(copy->getOrignalSchedule());

  // With no plan for M1 in the map, the clone gets no candidate at all, rather than one that still
  // points at the real plan.
  const auto bare = child->clone(Plans(), false);
  EXPECT_TRUE(bare->getAllCandidateResources().empty());
  EXPECT_TRUE(bare->getMainCandidateResources().empty());
  EXPECT_TRUE(bare->getToolCandidateResources().empty());
}

// A schedule made for an attempt that found no time has no placement to
// remember: the copy keeps the source's last placement.
TEST_F(OperationCloneTest, ASourceScheduleWithoutTimeLeavesTheLastPlacementAsItWas) {
  const auto attempt = aps::TBQ_SharedNew<aps::OperationSchedule>(
      child.get(), aps::TBQ_SharedNew<aps::CandidateResources>(candidate, std::vector<Candidate>{}));
  // The process piece has a length of one hour but never gets a time block, so there is no start
  // or end to record.
  attempt->processSchedule(boost::posix_time::hours(1));
  child->setSchedule(attempt);
  const auto last = boost::make_shared<aps::IOperation::LastScheduleInfo>();
  child->setLastScheduledInfo(last);
  // The rule holds whether or not the clone takes a schedule along; the check compares pointers,
  // so source and copy share one placement record.
  for (const bool withSchedule : {false, true}) {
    const auto copy = child->clone(planCopies(), withSchedule);
    EXPECT_EQ(copy->getLastScheduledInfo(), last) << withSchedule;
  }
}

TEST_F(OperationCloneTest, NeighbourListsAreTheCopysOwn) {
  // The neighbour lists hold raw pointers, so x and y must stay in scope until the last check.
  const auto x = HandSplitOperation::make("X", 1);
  const auto y = HandSplitOperation::make("Y", 1);
  child->setPrev4Routing(x.get());
  child->setNext4Routing(y.get());
  const auto copy = child->clone(Plans(), false);
  EXPECT_EQ(*copy->getPrev4Routing(), std::vector<Operation*>{x.get()});
  EXPECT_EQ(*copy->getNext4Routing(), std::vector<Operation*>{y.get()});
  // The neighbours are swapped on the copy only. If the two shared a list, the child would now
  // report y before it and x after it.
  copy->setPrev4Routing(y.get());
  copy->setNext4Routing(x.get());
  EXPECT_EQ(*child->getPrev4Routing(), std::vector<Operation*>{x.get()});
  EXPECT_EQ(*child->getNext4Routing(), std::vector<Operation*>{y.get()});
}

TEST_F(OperationCloneTest, DroppingACloneGivesItsBlockBack) {
  // Counted against a starting value, so wrappers that are already alive do not matter.
  const auto before = aps::ObjectPool<aps::OperationWrapper>::liveCount();
  auto copy = child->clone(Plans(), false);
  EXPECT_EQ(aps::ObjectPool<aps::OperationWrapper>::liveCount(), before + 1);
  // The pointer made here is a temporary that is gone by the end of the statement, so the reset
  // below drops the last reference and the count can fall back.
  EXPECT_EQ(copy->shared_from_this(), copy) << "a clone hands itself out";
  copy.reset();
  EXPECT_EQ(aps::ObjectPool<aps::OperationWrapper>::liveCount(), before);
}

}  // namespace
