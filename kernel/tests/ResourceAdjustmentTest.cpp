// Adjusting a resource's plan: taking operations off it, rolling it back to
// the fixed timeline saved before the first removal, and asking which
// operations lie after a given one.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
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
 protected:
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

  Operation* placed(const boost::shared_ptr<HandSplitOperation>& root, const std::string& id, int hour) {
    const auto child = root->addChild(id, 1);
    const auto schedule = aps::TBQ_SharedNew<aps::OperationSchedule>(
        nullptr, aps::TBQ_SharedNew<aps::CandidateResources>(candidate, std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
    schedule->processSchedule(hours(1))->setTimeBlock(aps::Schedule::Block(at(hour), at(hour + 1), 1));
    child->assign(schedule.get());
    return child.get();
  }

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
  ASSERT_EQ(fixed(), 4u);
  EXPECT_TRUE(m1->removeOperation(p1));
  EXPECT_TRUE(m1->removeOperation(q0));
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
  const auto stranger = HandSplitOperation::make("X", 1);
  const auto unplaced = testsupport::thrownBy([&] { m1->removeOperation(stranger.get()); });
  EXPECT_EQ(unplaced.type, "std::runtime_error");
  EXPECT_EQ(unplaced.what, " operation:X not found at:M1!");

  EXPECT_TRUE(m1->removeOperation(p1));
  EXPECT_EQ(testsupport::thrownBy([&] { m1->removeOperation(p1); }).what, " operation:P_1 not found at:M1!");
  EXPECT_EQ(fixed(), 3u);
  EXPECT_EQ(planned(), 3u);

  const auto fresh = boost::make_shared<aps::Resource>(false);
  fresh->resourceId = "M2";
  EXPECT_EQ(testsupport::thrownBy([&] { fresh->rollbackAdjust(); }).what,
            "resource:M2 has no saved fixed timeline to roll back to!");
}

TEST_F(ResourceAdjustmentTest, TheBeginBeforeAnOperationIsThatOfItsPredecessor) {
  EXPECT_EQ(m1->getCurBeginTime(boost::make_shared<std::string>("P_0")),
            ptime(boost::gregorian::date(1991, 1, 1), time_duration(1, 1, 1)));
  EXPECT_EQ(m1->getCurBeginTime(boost::make_shared<std::string>("Q_0")), at(9));
  EXPECT_EQ(m1->getCurBeginTime(boost::make_shared<std::string>("none")), at(11)) << "the last one";
}

TEST_F(ResourceAdjustmentTest, OperationsAfterOneSkipWhatCameBeforeAndLockedOnes) {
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
  for (const Case& c : cases) {
    const auto id = c.id ? boost::make_shared<std::string>(c.id) : boost::shared_ptr<std::string>();
    EXPECT_EQ(m1->getOperations(id, c.withLocked), c.expected) << (c.id ? c.id : "no id") << " " << c.withLocked;
  }
  EXPECT_EQ(m1->getOperations(at(9, 30)), (std::vector<Operation*>{q0, p2}));
  EXPECT_EQ(m1->getOperations(at(9)), (std::vector<Operation*>{p1, q0, p2}));
}

}  // namespace
