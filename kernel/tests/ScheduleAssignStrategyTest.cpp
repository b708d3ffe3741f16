// What both placement directions share: the duration of a setup or cleanup
// next to a neighbour by the resource's duration logic, confining a
// switch-over to its allowed times of day with a dummy resource, and putting
// changed durations back.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include <string>
#include <vector>

#include "fakes/SwitchPlant.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/strategy/ScheduleAssignStrategy.h"
#include "testsupport/Json.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::Resource;
using aps::ScheduleAssignStrategy;
using fakes::SwitchingOperation;
using testsupport::at;

// Each row runs a fresh setup through calDurWithLogic next to a neighbour. With a switch-over of
// 30 minutes and a static duration of 20, Max gives 30, Min gives 20 and Average gives 25.
// Dynamic, MainResource, ToolResource and Static all return the switch-over's 30 and ignore the
// stored 20.
TEST(DurationLogic, CombinesTheSwitchOverWithTheStaticDurationByLogic) {
  struct Case {
    const char* name;
    Resource::DurationLogic logic;
    // Passed as the first argument of the call, whereas staticDur is stored on the setup
    // beforehand and read from there.
    time_duration switchDur;
    time_duration staticDur;
    // Makes the switch-over free between equal products. It takes a neighbour whose product is
    // known and equal, and then zero wins over the logic, even under Max or Average.
    bool sameProductFree;
    const char* ownProduct;  // "" = a work order without product, nullptr = no work order
    const char* neighbourProduct;
    bool withNeighbour;
    time_duration expected;
  };
  const time_duration zero(0, 0, 0);
  // The Average row with one microsecond and zero pins the rounding: half a microsecond cannot be
  // represented, so the result drops to zero. The last rows each take away one condition of the
  // same-product rule, and the normal logic applies again.
  const std::vector<Case> cases = {
      {"Max", Resource::Max, minutes(30), minutes(20), false, "P1", "P2", true, minutes(30)},
      {"Max, static longer", Resource::Max, minutes(10), minutes(20), false, "P1", "P2", true, minutes(20)},
      {"Min", Resource::Min, minutes(30), minutes(20), false, "P1", "P2", true, minutes(20)},
      {"Average", Resource::Average, minutes(30), minutes(20), false, "P1", "P2", true, minutes(25)},
      {"Average truncates to the microsecond", Resource::Average, microseconds(1), zero, false, "P1", "P2", true,
       zero},
      {"Dynamic", Resource::Dynamic, minutes(30), minutes(20), false, "P1", "P2", true, minutes(30)},
      {"MainResource", Resource::MainResource, minutes(30), minutes(20), false, "P1", "P2", true, minutes(30)},
      {"ToolResource", Resource::ToolResource, minutes(30), minutes(20), false, "P1", "P2", true, minutes(30)},
      {"Static", Resource::Static, minutes(30), minutes(20), false, "P1", "P2", true, minutes(30)},
      {"same product, flag set", Resource::Max, minutes(30), minutes(20), true, "P1", "P1", true, zero},
      {"same product, flag set, Average", Resource::Average, minutes(30), minutes(20), true, "P1", "P1", true, zero},
      {"same product, flag unset", Resource::Max, minutes(30), minutes(20), false, "P1", "P1", true, minutes(30)},
      {"other product, flag set", Resource::Min, minutes(30), minutes(20), true, "P1", "P2", true, minutes(20)},
      {"neighbour's order without product", Resource::Max, minutes(30), minutes(20), true, "P1", "", true,
       minutes(30)},
      {"neighbour without work order", Resource::Max, minutes(30), minutes(20), true, "P1", nullptr, true,
       minutes(30)},
      {"no neighbour", Resource::Max, minutes(30), minutes(20), true, "P1", "P1", false, minutes(30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwitchingOperation own("own");
    SwitchingOperation neighbour("neighbour");
    own.makes(c.ownProduct);
    // A null name skips makes(), so this neighbour stays without a work order.
    if (c.neighbourProduct) {
      neighbour.makes(c.neighbourProduct);
      // makes() has to come first because the work order is dereferenced here. Dropping only the
      // product leaves an order whose product pointer is null, a different case from having no
      // order at all.
      if (std::string(c.neighbourProduct).empty()) neighbour.workOrder->product.reset();
    }
    // No row expects one minute, so a result that merely echoed the setup's initial duration would
    // fail.
    auto setup = boost::make_shared<aps::SetupSchedule>(minutes(1));
    setup->setOperation(&own);
    setup->setStaticDur(c.staticDur);
    EXPECT_EQ(c.expected, ScheduleAssignStrategy::calDurWithLogic(c.switchDur, setup.get(), c.logic,
                                                                  c.sameProductFree,
                                                                  c.withNeighbour ? &neighbour : nullptr));
  }
}

// A cleanup drops to zero only if three things hold together: its cipInfo type is "counter", its
// operation is a SUB_OPERATION, and the neighbour has the same parent. The first row meets all
// three, and each later row breaks exactly one.
TEST(DurationLogic, CountedCleaningBetweenPiecesOfOneSplitRunTakesNoTime) {
  struct Case {
    const char* name;
    const char* cipType;
    bool sibling;  // the neighbour is another piece of the same run
    bool subOperation;
    bool zero;
  };
  const std::vector<Case> cases = {
      {"counted, sibling", "counter", true, true, true},
      {"other kind of cleaning", "time", true, true, false},
      {"neighbour of another run", "counter", false, true, false},
      {"not a split piece", "counter", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = boost::make_shared<SwitchingOperation>("root");
    auto otherRoot = boost::make_shared<SwitchingOperation>("other");
    SwitchingOperation piece("piece");
    SwitchingOperation neighbour("neighbour");
    piece.kind = c.subOperation ? aps::Operation::SUB_OPERATION : aps::Operation::ORIGINAL_OPERATION;
    // The parent is set even in the row that is not a split piece, so there the operation's kind
    // alone decides.
    piece.parent = root;
    neighbour.parent = c.sibling ? root : otherRoot;
    auto cleanup = boost::make_shared<aps::CleanupSchedule>(minutes(1));
    cleanup->setOperation(&piece);
    cleanup->setStaticDur(minutes(20));
    const Json::Value extra = testsupport::parseJson(std::string(R"({"cipInfo": {"type": ")") + c.cipType + R"("}})");
    cleanup->setExtra(extra);

    // The same-product flag is off, so a zero can come only from the counter rule. Otherwise Max
    // picks 30 over the static 20.
    const time_duration dur =
        ScheduleAssignStrategy::calDurWithLogic(minutes(30), cleanup.get(), Resource::Max, false, &neighbour);
    EXPECT_EQ(c.zero ? time_duration(0, 0, 0) : minutes(30), dur);
    // Dropping the duration also empties the cleanup's extra data; in the other rows it must come
    // back unchanged.
    EXPECT_EQ(c.zero ? Json::Value() : extra, cleanup->getExtra());
  }

  // Only a cleanup is ever counted cleaning.
  auto root = boost::make_shared<SwitchingOperation>("root");
  SwitchingOperation piece("piece");
  SwitchingOperation sibling("sibling");
  piece.kind = aps::Operation::SUB_OPERATION;
  piece.parent = sibling.parent = root;
  // The kind, parent and counter type would all qualify here, so only the schedule being a setup
  // keeps the 30 minutes.
  auto setup = boost::make_shared<aps::SetupSchedule>(minutes(1));
  setup->setOperation(&piece);
  setup->setExtra(testsupport::parseJson(R"({"cipInfo": {"type": "counter"}})"));
  EXPECT_EQ(minutes(30), ScheduleAssignStrategy::calDurWithLogic(minutes(30), setup.get(), Resource::Max, false,
                                                                 &sibling));
}

// A record holds pairs of a schedule and its earlier duration, and writes them back when it goes
// away. The schedules are listed by raw pointer, so they are created outside the block and outlive
// the record.
TEST(DurationLogic, ADurationRecordPutsBackWhatItListsUnlessEmptied) {
  auto setup = boost::make_shared<aps::SetupSchedule>(minutes(10));
  auto cleanup = boost::make_shared<aps::CleanupSchedule>(minutes(20));
  // Compared as a difference, so records alive elsewhere in the process do not matter.
  const auto before = aps::ObjectPool<ScheduleAssignStrategy::DurAutoRollback>::liveCount();
  {
    auto record = aps::TBQ_SharedNew<ScheduleAssignStrategy::DurAutoRollback>();
    // The duration must be noted before it is changed: listed afterwards, the setup would go back
    // to 11 minutes instead of 10.
    record->entries.emplace_back(setup.get(), setup->getDur());
    setup->setDynamicDur(minutes(11));
    record->entries.emplace_back(cleanup.get(), cleanup->getDur());
    cleanup->setDynamicDur(minutes(21));
    EXPECT_EQ(before + 1, aps::ObjectPool<ScheduleAssignStrategy::DurAutoRollback>::liveCount());
  }
  EXPECT_EQ(minutes(10), setup->getDur());
  EXPECT_EQ(minutes(20), cleanup->getDur());
  // The record itself has also gone back to its pool, not just restored the durations.
  EXPECT_EQ(before, aps::ObjectPool<ScheduleAssignStrategy::DurAutoRollback>::liveCount());

  {
    auto record = aps::TBQ_SharedNew<ScheduleAssignStrategy::DurAutoRollback>();
    record->entries.emplace_back(setup.get(), setup->getDur());
    setup->setDynamicDur(minutes(12));
    // Emptying the list is how a caller keeps the new durations: the record still ends here but
    // has nothing to put back, so the 12 minutes stay.
    record->entries.clear();
  }
  EXPECT_EQ(minutes(12), setup->getDur());
}

TEST(DurationLogic, ADummyResourceConfinesOnlyThePieceKindsItTakes) {
  fakes::SwitchPlant plant;
  plant.resource("M1", aps::Resource::Block(at(0), at(24), 1));
  SwitchingOperation op("op");
  const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
  std::vector<boost::shared_ptr<aps::CandidateResource>> tools;

  // Null ranges and an empty list both mean no restriction: the call returns false and adds no
  // tool.
  EXPECT_FALSE(ScheduleAssignStrategy::appendDummyResource(&op, tools, nullptr, {}));
  EXPECT_FALSE(ScheduleAssignStrategy::appendDummyResource(
      &op, tools, boost::make_shared<std::vector<aps::TimeRange>>(), {}));
  EXPECT_TRUE(tools.empty());

  // Ranges are offsets from midnight, here a single one from 9:00 to 10:00.
  const auto ranges = boost::make_shared<std::vector<aps::TimeRange>>(1, aps::TimeRange{hours(9), hours(10)});
  ASSERT_TRUE(ScheduleAssignStrategy::appendDummyResource(
      &op, tools, ranges, {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::setupSchedule)}));
  // Asserted rather than expected, because tools[0] is read right after.
  ASSERT_EQ(1u, tools.size());
  const auto& dummy = *tools[0]->resource();
  EXPECT_TRUE(dummy.isDummy());
  EXPECT_TRUE(dummy.takes(aps::ScheduleTypeEnum::setupSchedule));
  EXPECT_FALSE(dummy.takes(aps::ScheduleTypeEnum::processSchedule));
  EXPECT_FALSE(dummy.takes(aps::ScheduleTypeEnum::cleanupSchedule));
  // Working only inside the range.
  for (const auto& slot : tools[0]->getSolution()->getFreeTime().time_slots_) {
    if (!slot.valid) continue;
    // Only the time of day is compared, so the check holds for a slot on whichever day it falls.
    EXPECT_EQ(hours(9), slot.begin_time_.time_of_day());
    EXPECT_EQ(hours(10), slot.end_time_.time_of_day());
  }
}

}  // namespace
