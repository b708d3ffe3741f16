// Putting a plan back from a snapshot: the same pieces on the timelines,
// the same free time, fixed timelines and placements, however the plan
// changed in between, and without asking whether the kept work still fits.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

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
#include "kernel/obj/PlanSnapshot.h"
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

// M1 with P_0 (8-9), P_1 (9-10) and Q_0 (10-11), P_0 also on its fixed
// timeline; P_2 not placed.
class PlanSnapshotTest : public testing::Test {
 public:
  void SetUp() override {
    m1->resourceId = "M1";
    m1->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    m1->availableTimes = aps::Schedule::Block(at(8), at(17), 1);
    m1->init(true);
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = "M1";
    candidate = boost::make_shared<aps::CandidateResource>(record, m1);
    p0 = placed(p->addChild("P_0", 1).get(), 8);
    m1->setSolutionAsFixed();
    p1 = placed(p->addChild("P_1", 1).get(), 9);
    q0 = placed(q->addChild("Q_0", 1).get(), 10);
    p2 = p->addChild("P_2", 1).get();
  }

  Operation* placed(Operation* operation, int hour) {
    const auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
        nullptr, aps::TBQ_SharedNew<aps::CandidateResources>(candidate, std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
    schedule->processSchedule(hours(1))->setTimeBlock(aps::Schedule::Block(at(hour), at(hour + 1), 1));
    operation->assign(schedule.get());
    return operation;
  }

  // The plan as text: each piece with its times and operation, and the free time.
  std::string plan() const {
    std::string text;
    for (const aps::Schedule* piece : pieces()) {
      text += piece->getOperation()->getId() + " " + boost::posix_time::to_simple_string(piece->beginTime()) + "-" +
              boost::posix_time::to_simple_string(piece->endTime()) + "\n";
    }
    for (const auto& slot : m1->getCurentSolution()->getFreeTime().time_slots_) text += slot.dumpAsString() + "\n";
    return text;
  }
  std::vector<aps::Schedule*> pieces() const { return m1->getCurentSolution()->getAllSchedules(); }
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

TEST_F(PlanSnapshotTest, WorkTakenOffAndOtherWorkInItsPlaceGoBackToThePlanAsItWas) {
  const std::string before = plan();
  const std::vector<aps::Schedule*> listed = pieces();
  const boost::shared_ptr<aps::OperationSchedule> placement = p1->getSchedule();
  aps::PlanSnapshot snapshot({p1, p2});
  const std::vector<Operation*> kept = snapshot.operations();
  EXPECT_EQ(std::set<Operation*>({p0, p1, p2, q0}), std::set<Operation*>(kept.begin(), kept.end()))
      << "the given operations and those on the plans they may use";

  // What a trial does: frozen and other work taken off (the fixed timeline
  // saved), another operation placed where P_1 stood.
  {
    const aps::FrozenWorkPermit move(std::set<const Operation*>{p.get(), q.get()});
    EXPECT_TRUE(m1->removeOperation(p0));
    EXPECT_TRUE(m1->removeOperation(p1));
  }
  p1->setSchedule(boost::shared_ptr<aps::OperationSchedule>());
  placed(p2, 9);
  ASSERT_NE(before, plan());
  ASSERT_EQ(0u, fixed());

  snapshot.restore();
  EXPECT_EQ(before, plan()) << "the free time too";
  EXPECT_EQ(listed, pieces()) << "the same pieces";
  EXPECT_EQ(placement, p1->getSchedule()) << "the same placement";
  EXPECT_EQ(std::set<aps::Resource*>{m1.get()}, placement->getAssignedResources());
  EXPECT_FALSE(p2->getSchedule()) << "placed in between: gone";
  EXPECT_EQ(1u, fixed()) << "the fixed timeline as it was";
  EXPECT_EQ(testsupport::thrownBy([&] { m1->rollbackAdjust(); }).what,
            "resource:M1 has no saved fixed timeline to roll back to!")
      << "no saved timeline before, none after";
  EXPECT_EQ(testsupport::thrownBy([&] { snapshot.restore(); }).what, "a plan snapshot is restored once");
}

TEST_F(PlanSnapshotTest, KeptWorkGoesBackWhereTheFreeTimeNoLongerHoldsIt) {
  const std::string before = plan();
  aps::PlanSnapshot snapshot({q0, p2});
  aps::PlanSnapshot withoutP2({q0});
  // Q_0 moves an hour later and P_2 takes its place: putting Q_0 back by
  // placing it again would be refused.
  {
    const aps::FrozenWorkPermit move(std::set<const Operation*>{q.get()});
    EXPECT_TRUE(m1->removeOperation(q0));
  }
  q0->setSchedule(boost::shared_ptr<aps::OperationSchedule>());
  placed(q0, 11);
  placed(p2, 10);

  EXPECT_EQ(testsupport::thrownBy([&] { withoutP2.restore(); }).what,
            "plan snapshot: operation:P_2 was placed on resource:M1 after the snapshot, which did not keep it");
  snapshot.restore();
  EXPECT_EQ(before, plan()) << "11-12 free again, 10-11 taken by Q_0";
  EXPECT_EQ(at(10), q0->getSchedule()->beginTime());
  EXPECT_FALSE(p2->getSchedule());
}

}  // namespace
