// Adjusting a resource's plan: taking operations off it, rolling it back to
// the fixed timeline saved before the first removal, asking which
// operations lie after a given one, and the refusal to change frozen work
// (work on the fixed timeline) without a permit.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "objweave/EnumHelper.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::Operation;
using fakes::HandSplitOperation;
using testsupport::at;
typedef Operation::StatusEnum Status;

// M1 with the pieces of P_0 (8-9), P_1 (9-10), Q_0 (10-11) and P_2 (11-12),
// all in its fixed timeline too.
class ResourceAdjustmentTest : public testing::Test {
 public:
  // The order matters: the resource is set up and initialised first, then the candidate that
  // refers to it is made, then the pieces are placed. setSolutionAsFixed comes last, so the fixed
  // timeline takes in all four pieces; work placed later is not on it.
  void SetUp() override {
    m1->resourceId = "M1";
    m1->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    m1->availableTimes = aps::Schedule::Block(at(8), at(17), 1);
    m1->init(true);
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = "M1";
    candidate = boost::make_shared<aps::CandidateResource>(record, m1);
    p0 = placed(p, "P_0", 8);
    p1 = placed(p, "P_1", 9);
    q0 = placed(q, "Q_0", 10);
    p2 = placed(p, "P_2", 11);
    m1->setSolutionAsFixed();
  }

  // Adds a child operation under root and gives it a one-hour piece on M1, so hour 8 stands for
  // 8-9. The candidate is the sole choice, with an empty list beside it. The returned raw pointer
  // relies on root to keep the child alive.
  Operation* placed(const boost::shared_ptr<HandSplitOperation>& root, const std::string& id, int hour) {
    const auto child = root->addChild(id, 1);
    const auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
        nullptr, aps::TBQ_SharedNew<aps::CandidateResources>(candidate, std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
    // The time is set before assign, so the piece already has its place when it reaches the
    // resource. Once it is on the fixed timeline, the same call needs a permit.
    schedule->processSchedule(hours(1))->setTimeBlock(aps::Schedule::Block(at(hour), at(hour + 1), 1));
    child->assign(schedule.get());
    return child.get();
  }

  // Counts pieces in the working plan, while fixed() counts those on the fixed timeline. Each
  // operation here has one piece, so both start at 4 and can be compared directly.
  std::size_t planned() const { return m1->getCurentSolution()->getAllSchedules().size(); }
  std::size_t fixed() const { return m1->getFixedSchedulesContainer()->getSchedules().size(); }

  boost::shared_ptr<aps::Resource> m1 = boost::make_shared<aps::Resource>(false);
  boost::shared_ptr<aps::CandidateResource> candidate;
  boost::shared_ptr<HandSplitOperation> p = HandSplitOperation::make("P", 3);
  boost::shared_ptr<HandSplitOperation> q = HandSplitOperation::make("Q", 1);
  Operation* p0 = nullptr;
  Operation* p1 = nullptr;
  Operation* q0 = nullptr;
  Operation* p2 = nullptr;
};

TEST_F(ResourceAdjustmentTest, RollingBackRestoresTheTimelineBeforeTheFirstRemoval) {
  // The placements stand on the fixed timeline: taking them off is a
  // planner's move of the operations it names.
  const aps::FrozenWorkPermit move(std::set<const Operation*>{p.get(), q.get()});
  // The permit names the roots P and Q, and that covers their children P_1 and Q_0. It holds until
  // the end of the test.
  ASSERT_EQ(fixed(), 4u);
  EXPECT_TRUE(m1->removeOperation(p1));
  EXPECT_TRUE(m1->removeOperation(q0));
  // Two removals take both counts from 4 to 2. The rollback must return to 4, not 3: the second
  // removal may not overwrite the timeline saved by the first.
  EXPECT_EQ(fixed(), 2u);
  EXPECT_EQ(planned(), 2u);

  m1->rollbackAdjust();
  EXPECT_EQ(fixed(), 4u);
  EXPECT_EQ(planned(), 4u) << "the fresh plan holds the fixed placements again";
  EXPECT_EQ(testsupport::thrownBy([&] { m1->rollbackAdjust(); }).what,
            "resource:M1 has no saved fixed timeline to roll back to!")
      << "the saved timeline is used up";
}

TEST_F(ResourceAdjustmentTest, RemovingAnOperationThePlanDoesNotHoldChangesNothing) {
  // A permit without arguments covers every piece, so the errors below come from the missing
  // operation and not from the frozen work guard.
  const aps::FrozenWorkPermit move;
  const auto stranger = HandSplitOperation::make("X", 1);
  const auto unplaced = testsupport::thrownBy([&] { m1->removeOperation(stranger.get()); });
  EXPECT_EQ(unplaced.type, "std::runtime_error");
  EXPECT_EQ(unplaced.what, " operation:X not found at:M1!");

  EXPECT_TRUE(m1->removeOperation(p1));
  // P_1 is gone after the first removal, so a second one fails like that of an operation never
  // placed, and the counts stay at 3.
  EXPECT_EQ(testsupport::thrownBy([&] { m1->removeOperation(p1); }).what, " operation:P_1 not found at:M1!");
  EXPECT_EQ(fixed(), 3u);
  EXPECT_EQ(planned(), 3u);

  const auto fresh = boost::make_shared<aps::Resource>(false);
  fresh->resourceId = "M2";
  EXPECT_EQ(testsupport::thrownBy([&] { fresh->rollbackAdjust(); }).what,
            "resource:M2 has no saved fixed timeline to roll back to!");
}

TEST_F(ResourceAdjustmentTest, TheBeginBeforeAnOperationIsThatOfItsPredecessor) {
  // P_0 has no predecessor, so the answer is a fixed early time that stands for "none"; callers
  // must not take it for a real begin. Q_0 stands at 10 and its predecessor P_1 begins at 9. An id
  // that isn't found gives the begin of the last piece, P_2 at 11.
  EXPECT_EQ(m1->getCurBeginTime(boost::make_shared<std::string>("P_0")),
            ptime(boost::gregorian::date(1991, 1, 1), time_duration(1, 1, 1)));
  EXPECT_EQ(m1->getCurBeginTime(boost::make_shared<std::string>("Q_0")), at(9));
  EXPECT_EQ(m1->getCurBeginTime(boost::make_shared<std::string>("none")), at(11)) << "the last one";
}

TEST_F(ResourceAdjustmentTest, OperationsAfterOneSkipWhatCameBeforeAndLockedOnes) {
  // Locks the operation in the middle, so that a wrong filter shows up between two that must stay.
  q0->setStatus(Status::locked);
  struct Case {
    const char* id;
    bool withLocked;
    std::vector<Operation*> expected;
  } cases[] = {
      {nullptr, false, {p0, p1, p2}},  {nullptr, true, {p0, p1, q0, p2}}, {"P_0", false, {p1, p2}},
      {"P_0", true, {p1, q0, p2}},     {"Q_0", true, {p2}},               {"P_2", true, {}},
      {"none", true, {}},
  };
  // A null id and an unknown id are different questions: null asks for the whole plan, "none"
  // gives an empty list. The named operation itself is left out, so P_2, the last one, gives an
  // empty list too.
  for (const Case& c : cases) {
    const auto id = c.id ? boost::make_shared<std::string>(c.id) : boost::shared_ptr<std::string>();
    EXPECT_EQ(m1->getOperations(id, c.withLocked), c.expected) << (c.id ? c.id : "no id") << " " << c.withLocked;
  }
  // Given a time, the list holds operations that begin at or after it. P_1 runs 9-10, so 9:30
  // leaves it out although it is still running, while 9:00 takes it in. The locked Q_0 is included
  // here.
  EXPECT_EQ(m1->getOperations(at(9, 30)), (std::vector<Operation*>{q0, p2}));
  EXPECT_EQ(m1->getOperations(at(9)), (std::vector<Operation*>{p1, q0, p2}));
}

// A fresh line of its own, for a table whose rows each change one.
struct FreshLine : ResourceAdjustmentTest {
  // googletest calls SetUp just for the tests it runs itself, so an object made by hand has to
  // call it. TestBody is pure virtual in testing::Test and needs a body before this type can be
  // created.
  FreshLine() { SetUp(); }
  void TestBody() override {}
};

// Every way a step could change a piece of frozen work, each tried on P_1
// without a permit, with a permit for another operation, with one naming
// P_1's operation and with one for every piece. Refused, it leaves timeline,
// plan and piece as they were; permitted, it happens. Work placed after the
// fixed timeline was taken (R_0) is nobody's frozen work.
TEST_F(ResourceAdjustmentTest, FrozenWorkChangesOnlyUnderAPermitThatCoversIt) {
  // change and changed receive the fixture as an argument instead of capturing one, so that each
  // row can be run against a new line.
  struct Case {
    const char* name;
    const char* refusal;  // text of the refusal, after "module:(no module) may not "
    bool wholeTimeline;   // changes the fixed timeline itself: a permit for every piece only
    std::function<void(ResourceAdjustmentTest&)> change;
    std::function<bool(ResourceAdjustmentTest&)> changed;
  };
  const auto onPlan = [](ResourceAdjustmentTest& t) { return t.planned() != 4u; };
  // Finds the processing piece of an operation. The rows capture this lambda by value.
  const auto process = [](Operation* operation) {
    return operation->getSchedule()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  };
  const Case cases[] = {
      {"removeOperation", "take down frozen work: operation:P_1 on resource:M1",
       false, [](ResourceAdjustmentTest& t) { t.m1->removeOperation(t.p1); },
       [](ResourceAdjustmentTest& t) { return t.fixed() != 4u; }},
      {"Resource::removeSchedule", "take down frozen work: operation:P_1 on resource:M1",
       false, [](ResourceAdjustmentTest& t) { t.m1->removeSchedule(t.p1->getSchedule().get()); }, onPlan},
      {"Solution::removeSchedule of a piece", "take down frozen work: operation:P_1 on resource:M1",
       false,
       [process](ResourceAdjustmentTest& t) { t.m1->getCurentSolution()->removeSchedule(process(t.p1), true); },
       onPlan},
      {"setTimeBlock", "move frozen work: operation:P_1 on resource:M1",
       false, [process](ResourceAdjustmentTest& t) { process(t.p1)->setTimeBlock(aps::Schedule::Block(at(13), at(14), 1)); },
       [process](ResourceAdjustmentTest& t) { return process(t.p1)->beginTime() != at(9); }},
      {"setDynamicDur", "re-size frozen work: operation:P_1 on resource:M1",
       false, [process](ResourceAdjustmentTest& t) { process(t.p1)->setDynamicDur(hours(2)); },
       [process](ResourceAdjustmentTest& t) { return process(t.p1)->getDur() != hours(1); }},
      {"setCurentSolution without P_1", "take down frozen work: operation:P_1 on resource:M1", false,
       [](ResourceAdjustmentTest& t) {
         // The clone may lose P_1 without a permit. The refusal comes when the clone is put in as
         // the current plan, where P_1 would vanish from the resource.
         const boost::shared_ptr<aps::Solution> copy = t.m1->getCurentSolution()->clone();
         copy->removeSchedule(t.p1->getSchedule().get(), false);
         t.m1->setCurentSolution(copy);
       },
       onPlan},
      {"editFixedSchedules", "change the fixed timeline of resource:M1", true,
       [](ResourceAdjustmentTest& t) { t.m1->editFixedSchedules()->clear(); },
       [](ResourceAdjustmentTest& t) { return t.fixed() != 4u; }},
  };
  for (const Case& c : cases) {
    for (const char* permit : {"none", "Q", "P", "all"}) {
      // A new line for each pair of row and permit: permitted changes really happen and would
      // spoil the counts of 4 that the next pair expects.
      FreshLine t;
      // The permit stays in force while it is held, through the change and the checks, and ends
      // with this pass of the loop. It is built from the roots of t, because the fixture running
      // the test has other P and Q objects.
      std::unique_ptr<aps::FrozenWorkPermit> held;
      if (std::string(permit) == "Q") held.reset(new aps::FrozenWorkPermit(std::set<const Operation*>{t.q.get()}));
      if (std::string(permit) == "P") held.reset(new aps::FrozenWorkPermit(std::set<const Operation*>{t.p.get()}));
      if (std::string(permit) == "all") held.reset(new aps::FrozenWorkPermit());
      // Seven rows with four permits make 28 pairs. "all" allows 7, and "P" allows the 6 that
      // touch a single piece, so 13 go through and 15 are refused. "Q" names another operation and
      // counts as little as no permit.
      const bool allowed = std::string(permit) == "all" || (std::string(permit) == "P" && !c.wholeTimeline);
      const testsupport::Thrown thrown = testsupport::thrownBy([&] { c.change(t); });
      if (allowed) {
        EXPECT_FALSE(thrown.thrown) << c.name << " permit " << permit << ": " << thrown.what;
        EXPECT_TRUE(c.changed(t)) << c.name << " permit " << permit;
        continue;
      }
      EXPECT_EQ(thrown.type, "aps::FrozenWorkViolation") << c.name << " permit " << permit;
      // For removeOperation this builds "module:(no module) may not take down frozen work:
      // operation:P_1 on resource:M1 stands on the resource's fixed timeline". The row for the
      // whole timeline has no such ending.
      EXPECT_EQ(thrown.what, std::string("module:(no module) may not ") + c.refusal +
                                 (c.wholeTimeline ? "" : " stands on the resource's fixed timeline"))
          << c.name << " permit " << permit;
      // The guard has to refuse before anything is altered. Checking both counts as well catches a
      // change that was half made.
      EXPECT_FALSE(c.changed(t)) << c.name << " permit " << permit << ": a refusal changes nothing";
      EXPECT_EQ(t.fixed(), 4u) << c.name;
      EXPECT_EQ(t.planned(), 4u) << c.name;
    }
  }

  // Work that is not frozen, and copies of a plan, need no permit.
  const auto r = HandSplitOperation::make("R", 1);
  // Uses the fixture's own M1, which the table left alone, so the plan grows from 4 to 5. R_0 is
  // placed after setSolutionAsFixed and is therefore not frozen.
  Operation* r0 = placed(r, "R_0", 12);
  ASSERT_EQ(planned(), 5u);
  const boost::shared_ptr<aps::Solution> copy = m1->getCurentSolution()->clone();
  EXPECT_TRUE(copy->removeSchedule(p1->getSchedule().get(), false)) << "a copy is no one's frozen work";
  EXPECT_TRUE(m1->removeOperation(r0));
  // 5 less R_0 gives 4, which also shows that taking P_1 off the copy left the plan of M1
  // untouched.
  EXPECT_EQ(planned(), 4u);
}

}  // namespace
