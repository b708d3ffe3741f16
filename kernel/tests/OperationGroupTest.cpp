// Operation groups on a multi-pack machine: the group's window and record
// from its members, its own processing time, and a kept placement copied
// onto every member and booked in the machine's plan; retrieval and making
// effective go to every member.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/loglevel.h>

#include <list>
#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/calculator/PropertyCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationGroup.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationGroup;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using fakes::HandSplitOperation;
using testsupport::at;
typedef aps::Schedule::Block Block;

// Member placements get the three pieces the group's placement has.
struct MemberPieces : aps::PropertyCalculator {
  // Gives a member's schedule a process piece of one hour, while the group's placement runs for
  // two. A member that ends up with two hours therefore got its length from the group and not from
  // here.
  bool calProcessDur(Parameter& p) const override {
    static_cast<OperationSchedule*>(p.schedule)->processSchedule(hours(1));
    return true;
  }
  // Adds setup and cleanup pieces without times. The times and extras that the tests later find on
  // them come from the group's placement.
  bool updateSwitchDur(Parameter& p) const override {
    auto* s = static_cast<OperationSchedule*>(p.schedule);
    s->setupSchedule(minutes(10));
    s->cleanupSchedule(minutes(10));
    return true;
  }
};

// A split piece of its own original that records what the group asks of it.
class GroupMember : public HandSplitOperation {
 public:
  // Sets the inherited fields directly to make a sub-operation that names its original as parent,
  // without going through addChild on that original.
  GroupMember(const std::string& id, const boost::shared_ptr<HandSplitOperation>& original) : HandSplitOperation(id) {
    type_ = SUB_OPERATION;
    is_original_ = false;
    parent_operation_ = original;
    parent_id_ = boost::make_shared<std::string>(original->getId());
  }
  std::vector<bool> retrieved;
  std::vector<bool> madeEffective;
  // Neither override calls the base class, so nothing is really unlinked or relinked; the flags
  // are only kept in call order.
  void retrieve(bool unlink) override { retrieved.push_back(unlink); }
  void makeTheSplitEffective(bool relink) override { madeEffective.push_back(relink); }
};

// The third argument is the number of units the slot offers or takes: 3 for the machine's whole
// day, 2 for a placement that covers two members.
utility::TimeSlotWithEfficiency groupSlot(ptime begin, ptime end, unsigned long units) {
  return utility::TimeSlotWithEfficiency(begin, end, units, true, 1.0, boost::shared_ptr<std::string>(),
                                         time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
}

class OperationGroupTest : public testing::Test {
 protected:
  void SetUp() override {
    // The calculator belongs to a shared instance that outlives the test, so it is kept here and
    // put back in TearDown; otherwise later tests would run with MemberPieces.
    saved = aps::CalculatorMgr::instance().propertyCalculator;
    aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<MemberPieces>();
    // A three-pack machine.
    machine = boost::make_shared<aps::Resource>(false);
    machine->resourceId = "PK";
    machine->maxBatchSize = 3;
    for (auto t : {ScheduleTypeEnum::setupSchedule, ScheduleTypeEnum::processSchedule, ScheduleTypeEnum::cleanupSchedule})
      machine->subTaskTypes.insert(objweave::EnumHelper<ScheduleTypeEnum>(t));
    // Three units all day, in line with the batch size of three, leave room for up to three
    // members at the same time.
    machine->availableTimes = Block({groupSlot(at(0), at(24), 3)});
    machine->init(true);
  }
  void TearDown() override { aps::CalculatorMgr::instance().propertyCalculator = saved; }

  // A sub-operation of its own original, with that code and window.
  boost::shared_ptr<GroupMember> member(const std::string& id, ptime earliest, ptime latest) {
    // Original and sub-operation share one record. Each member gets a record of its own, which
    // lets a test tell by address whose record answered.
    auto original = HandSplitOperation::make(id, 10);
    auto record = boost::make_shared<aps::OperationImpl>(id);
    original->setRecord(record);
    originals.push_back(original);
    auto child = boost::make_shared<GroupMember>(id + "_0", original);
    child->setRecord(record);
    child->setEarliestStart(earliest);
    child->setLatestEnd(latest);
    return child;
  }

  // Each call builds a new candidate, but all of them refer to the same machine, so the bookings
  // of different members meet in one plan.
  boost::shared_ptr<aps::CandidateResources> onMachine() {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = "PK";
    return aps::TBQ_SharedNew<aps::CandidateResources>(boost::make_shared<aps::CandidateResource>(record, machine),
                                                       std::vector<aps::CandidateResources::Candidate>{});
  }

  std::list<OperationGroup::OperationWithCandidateResources> withCandidates(
      const std::vector<boost::shared_ptr<GroupMember>>& members) {
    std::list<OperationGroup::OperationWithCandidateResources> out;
    // The order of the members is kept, which matters because the group answers from its first
    // member.
    for (const auto& m : members) out.push_back({m, onMachine()});
    return out;
  }

  boost::shared_ptr<aps::PropertyCalculator> saved;
  boost::shared_ptr<aps::Resource> machine;
  // Keeps the originals alive for the whole test, however parent_operation_ refers to them.
  std::vector<boost::shared_ptr<HandSplitOperation>> originals;
};

// The latest of the starts 08:00, 09:00 and 07:00 is 09:00, and the earliest of the ends 18:00,
// 17:00 and 20:00 is 17:00. Both bounds come from B, while code and plan unit come from A, the
// first in the list.
TEST_F(OperationGroupTest, TheGroupTakesTheTightestWindowAndItsFirstMembersRecord) {
  testsupport::LogCapture log;
  const auto a = member("A", at(8), at(18));
  const auto b = member("B", at(9), at(17));
  const auto c = member("C", at(7), at(20));
  auto unit = boost::make_shared<aps::PlanUnit>();
  // Only the first member has a plan unit, so the group can have it from nowhere else.
  a->setPlanUnit(unit);
  const OperationGroup group(withCandidates({a, b, c}), hours(2));

  EXPECT_EQ(group.getEarliestStart(), at(9));
  EXPECT_EQ(group.getLatestEnd(), at(17));
  // The addresses are compared, not the texts, so equal codes in two records could not pass for
  // one another.
  EXPECT_EQ(&group.getCode(), &a->getCode()) << "answered by the first member's record";
  EXPECT_NE(&group.getCode(), &b->getCode());
  EXPECT_EQ(group.getPlanUnit(), unit);
  EXPECT_EQ(group.getType(), aps::Operation::SUB_OPERATION);
  EXPECT_FALSE(group.canSplit());
  EXPECT_EQ(group.getId(), "");
  EXPECT_EQ(group.getQuantity(), 0.0);
  ASSERT_TRUE(group.getProcessDur());
  EXPECT_EQ(*group.getProcessDur(), hours(2));
  // One comma for each of the three members with nothing printed between them; the placement test
  // below has two members and two commas.
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "当前可开启多包装工序如下:,,,"));

  // Members outside the default window do not widen it.
  const OperationGroup wide(withCandidates({member("D", at(0) - hours(24 * 365 * 40), at(12))}), hours(1));
  EXPECT_EQ(wide.getEarliestStart(), testsupport::timeOf("1990-01-01 00:00:00"));
}

TEST_F(OperationGroupTest, AKeptPlacementIsCopiedOntoEveryMember) {
  testsupport::LogCapture log;
  const auto a = member("A", at(0), at(24));
  const auto b = member("B", at(0), at(24));
  auto group = boost::make_shared<OperationGroup>(withCandidates({a, b}), hours(2));

  // The group's own placement: setup 08:00-08:10, process 08:10-10:10 in
  // two slots that took two units, cleanup 10:10-10:20.
  auto placement = aps::TBQ_SharedNew<OperationSchedule>(group.get(), onMachine());
  aps::SetupSchedule* setup = placement->setupSchedule(minutes(10));
  // Two units, one for each member. The copies must not take this number over, or two members
  // would book four units on a machine that has three.
  setup->setTimeBlock(Block({groupSlot(at(8), at(8, 10), 2)}));
  setup->setExtra(Json::Value("switch in"));
  aps::ProcessSchedule* process = placement->processSchedule(hours(2));
  // Two adjoining slots, 50 and 70 minutes long, make up the two hours. Each member must keep
  // both, not one merged slot.
  process->setTimeBlock(Block({groupSlot(at(8, 10), at(9), 2), groupSlot(at(9), at(10, 10), 2)}));
  process->setExtra(Json::Value("run"));
  aps::CleanupSchedule* cleanup = placement->cleanupSchedule(minutes(10));
  cleanup->setTimeBlock(Block({groupSlot(at(10, 10), at(10, 20), 2)}));
  cleanup->setExtra(Json::Value("switch out"));

  // The one call under test: it makes a schedule for each member, fills it from this placement and
  // books it.
  group->assign(placement.get());

  EXPECT_FALSE(group->getSchedule()) << "the group keeps no placement";
  for (const auto& m : {a, b}) {
    SCOPED_TRACE(m->getId());
    const boost::shared_ptr<OperationSchedule> own = m->getSchedule();
    ASSERT_TRUE(own);
    ASSERT_NE(own, placement);
    // The copy must point back at its member; the placement it was made from belongs to the group.
    EXPECT_EQ(own->getOperation(), m.get());

    const auto& slots = own->getSchedule(ScheduleTypeEnum::processSchedule)->getTimeBlock()->getTimeBlock().time_slots_;
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].begin_time_, at(8, 10));
    EXPECT_EQ(slots[1].end_time_, at(10, 10));
    for (const auto& s : slots) EXPECT_EQ(s.blockCount, 1u) << "one pack each";
    // Two hours, although MemberPieces set one, so the length was copied along with the slots.
    EXPECT_EQ(own->getSchedule(ScheduleTypeEnum::processSchedule)->getDur(), hours(2));
    EXPECT_EQ(own->getSchedule(ScheduleTypeEnum::processSchedule)->getExtra(), Json::Value("run"));

    EXPECT_EQ(own->getSchedule(ScheduleTypeEnum::setupSchedule)->beginTime(), at(8));
    EXPECT_EQ(own->getSchedule(ScheduleTypeEnum::setupSchedule)->endTime(), at(8, 10));
    EXPECT_EQ(own->getSchedule(ScheduleTypeEnum::setupSchedule)->getExtra(), Json::Value("switch in"));
    EXPECT_EQ(own->getSchedule(ScheduleTypeEnum::cleanupSchedule)->beginTime(), at(10, 10));
    EXPECT_EQ(own->getSchedule(ScheduleTypeEnum::cleanupSchedule)->getExtra(), Json::Value("switch out"));
  }
  // Both members are booked side by side on the machine.
  EXPECT_EQ(machine->getCurentSolution()->getSchedulesContainer()->getSchedules().size(), 6u);
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "多包装机包括以下工序:,,"));
}

TEST_F(OperationGroupTest, RetrievalAndEffectGoToEveryMember) {
  const auto a = member("A", at(0), at(24));
  const auto b = member("B", at(0), at(24));
  OperationGroup group(withCandidates({a, b}), hours(1));
  // The group is given false, yet each member records true: the group does not pass this flag on.
  group.retrieve(false);
  group.makeTheSplitEffective(false);
  // Called with both values because this flag, unlike the one for retrieval, reaches the members
  // unchanged and in call order.
  group.makeTheSplitEffective(true);
  for (const auto& m : {a, b}) {
    EXPECT_EQ(m->retrieved, std::vector<bool>{true}) << "members are always unlinked";
    EXPECT_EQ(m->madeEffective, (std::vector<bool>{false, true}));
  }
}

}  // namespace
