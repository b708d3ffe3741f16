// The step that keeps a placed piece inside one shift: where it cuts, the
// quantity it keeps and the cleanup placed again after the cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandPlan.h"
#include "algorithm/strategies/postProcessors/StrategyForShiftSplit.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "objweave/EnumHelper.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using boost::posix_time::minutes;
using boost::posix_time::ptime;
using testsupport::at;

// A frozen slot stays valid and differs from a usable one by its tag alone, so the step has to
// tell the two apart without help from the validity flag.
enum ShiftSlotKind { kShiftUsable, kShiftFrozen, kShiftInvalid };

// One stretch of the process block, with its bounds as hours of the day that run() passes to at().
// Tests that need minutes or seconds build the slots directly instead.
struct ShiftSlot {
  int from;
  int to;
  const char* shift;  // "" for none
  ShiftSlotKind kind;
};

// An empty shift name becomes a null pointer, not a pointer to an empty string. A slot built with
// "" therefore has no shift at all, which is what the "unnamed" rows below rely on.
utility::TimeSlotWithEfficiency shiftSplitSlot(ptime begin, ptime end, const std::string& shift, ShiftSlotKind kind) {
  utility::TimeSlotWithEfficiency slot(
      begin, end, 1, kind != kShiftInvalid, 1.0,
      shift.empty() ? boost::shared_ptr<std::string>() : boost::make_shared<std::string>(shift),
      boost::posix_time::time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
  if (kind == kShiftFrozen) slot.tags.set(utility::TimeSlot::frozen);
  return slot;
}

class ShiftSplitTest : public testing::Test {
 protected:
  // The machine takes process and cleanup pieces and is open `calendar`.
  void open(std::vector<utility::TimeSlotWithEfficiency> slots) {
    const boost::shared_ptr<aps::Resource>& machine = plan.machine();
    machine->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule),
                             objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::cleanupSchedule)};
    machine->availableTimes = aps::Resource::Block(std::move(slots));
    machine->init(true);
  }
  // A piece of quantity 90 processed over `slots`, with a 30-minute
  // cleanup after them.
  kernel::ProcessStatus run(const std::vector<ShiftSlot>& slots) {
    std::vector<utility::TimeSlotWithEfficiency> block;
    for (const ShiftSlot& slot : slots)
      block.push_back(shiftSplitSlot(at(slot.from), at(slot.to), slot.shift, slot.kind));
    return run(std::move(block));
  }
  // The block must hold at least one slot and be in time order, because the piece's stretch is
  // taken from the first slot's begin and the last slot's end.
  kernel::ProcessStatus run(std::vector<utility::TimeSlotWithEfficiency> block) {
    const auto unit = plan.unit(plan.order("W1"), "U1");
    parent = plan.operation(unit, "O", 90);
    piece = plan.placedPiece(parent, "O1", 90, block.front().begin_time_, block.back().end_time_,
                             boost::posix_time::time_duration(boost::posix_time::not_a_date_time), minutes(30));
    // The hand-made block replaces the one the piece was placed with, so that shift names and
    // frozen or invalid slots lie inside the processed stretch. It is set directly and need not
    // fit the machine's calendar.
    process()->setTimeBlock(aps::Schedule::Block(std::move(block)));
    process()->setEarlistEndTime(earliestEnd);
    cleanup()->setStaticDur(minutes(30));
    // Removal comes last because the line above still reaches the cleanup through the piece's
    // schedule.
    if (!withCleanup) piece->getSchedule()->removeSchedule(cleanup());
    return step.process(aps::PostProcessForSchedule::Parameter(parent, piece));
  }
  // Looked up afresh at each call, as is cleanup(), so assertions made after the step see the
  // piece's current schedules and not pointers taken before the cut.
  aps::WorkSchedule* process() const {
    return piece->getSchedule()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  }
  aps::WorkSchedule* cleanup() const {
    return piece->getSchedule()->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule);
  }

  // Declared first and so destroyed last, after the parent and the piece that were made through
  // it.
  HandPlan plan;
  // Like earliestEnd, this is read inside run(), so a test has to set it before that call.
  bool withCleanup = true;
  // The end the piece's routing asks for at the earliest.
  ptime earliestEnd{boost::posix_time::not_a_date_time};
  boost::shared_ptr<fakes::HandSplitOperation> parent;
  boost::shared_ptr<aps::Operation> piece;
  algorithm::StrategyForShiftSplit step;
};

// The first change of shift or validity decides the cut, and the kept share is the kept working
// time over the whole. For shifts A A B, two of three hours stay, so 90 * 2 / 3 = 60 and the
// process ends at 10. In the last row two hours work and one of them is kept, which gives 45 and
// not 30.
TEST_F(ShiftSplitTest, CutsAtAChangeOfShiftOrValidityAndScalesTheQuantity) {
  struct Row {
    const char* name;
    std::vector<ShiftSlot> slots;
    double quantity;
    // An hour of the day. The cleanup is expected to start at that hour and end 30 minutes later,
    // whether or not a cut was made.
    int processEnd;
  };
  const Row rows[] = {
      {"one shift", {{8, 9, "A", kShiftUsable}, {9, 10, "A", kShiftUsable}, {10, 11, "A", kShiftUsable}}, 90, 11},
      {"shifts A A B", {{8, 9, "A", kShiftUsable}, {9, 10, "A", kShiftUsable}, {10, 11, "B", kShiftUsable}}, 60, 10},
      {"frozen second", {{8, 9, "A", kShiftUsable}, {9, 10, "A", kShiftFrozen}, {10, 11, "A", kShiftUsable}}, 30, 9},
      {"unnamed never cut on shift",
       {{8, 9, "", kShiftUsable}, {9, 10, "", kShiftUsable}, {10, 11, "B", kShiftUsable}},
       90,
       11},
      // Quantities follow working seconds: the invalid hour counts nothing.
      {"unnamed cut on validity",
       {{8, 9, "", kShiftUsable}, {9, 10, "", kShiftInvalid}, {10, 11, "", kShiftUsable}},
       45,
       9},
  };
  for (const Row& row : rows) {
    // The calendar is one long slot without a shift name, so the shifts come from the process
    // block alone and the cleanup has room after any of the cuts.
    open({shiftSplitSlot(at(6), at(22), "", kShiftUsable)});
    EXPECT_EQ(kernel::Accepted, run(row.slots)) << row.name;
    EXPECT_DOUBLE_EQ(row.quantity, piece->getQuantity()) << row.name;
    EXPECT_EQ(at(row.processEnd), process()->endTime()) << row.name;
    EXPECT_EQ(at(row.processEnd), cleanup()->beginTime()) << row.name;
    EXPECT_EQ(at(row.processEnd, 30), cleanup()->endTime()) << row.name;
  }
}

// A cut is made only where it keeps the piece's routing bounds and leaves
// no share too small to write (a hundredth of a unit); elsewhere the piece
// keeps its stretch across the change, whole.
TEST_F(ShiftSplitTest, KeepsTheStretchWhereACutWouldBreakABoundOrLeaveASliver) {
  struct Row {
    const char* name;
    std::vector<utility::TimeSlotWithEfficiency> slots;
    // The bound is inclusive: a cut ending exactly at 10:00 is made, while a bound one second
    // later keeps the piece whole.
    ptime earliestEnd;
    double quantity;
    ptime processEnd;
  };
  const ptime none(boost::posix_time::not_a_date_time);
  const auto slot = [](ptime from, ptime to, const char* shift) {
    return shiftSplitSlot(from, to, shift, kShiftUsable);
  };
  // The sliver rows trace as follows. One second out of 28801 is 90 / 28801, about 0.003 units and
  // below a hundredth, so no cut is made; one second kept at the front out of 28800 is as small
  // and is treated alike. Ten seconds out of 7210 are about 0.12 units, enough to be split off,
  // and 7200 / 7210 of the quantity stays.
  const Row rows[] = {
      {"the cut ends where the bound allows", {slot(at(8), at(10), "A"), slot(at(10), at(11), "B")}, at(10), 60, at(10)},
      {"the cut would end before the bound", {slot(at(8), at(10), "A"), slot(at(10), at(11), "B")}, at(10, 0, 1), 90,
       at(11)},
      {"a second of the next shift left over", {slot(at(8), at(16), "A"), slot(at(16), at(16, 0, 1), "B")}, none, 90,
       at(16, 0, 1)},
      {"a second of the first shift kept", {slot(at(8), at(8, 0, 1), "A"), slot(at(8, 0, 1), at(16), "B")}, none, 90,
       at(16)},
      {"ten seconds left over are cut off", {slot(at(8), at(10), "A"), slot(at(10), at(10, 0, 10), "B")}, none,
       7200.0 * 90 / 7210, at(10)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    open({shiftSplitSlot(at(6), at(22), "", kShiftUsable)});
    // Assigned before run(), which copies it to the process schedule. Each row overwrites it, so a
    // bound from an earlier row does not leak into the next.
    earliestEnd = row.earliestEnd;
    EXPECT_EQ(kernel::Accepted, run(row.slots));
    EXPECT_DOUBLE_EQ(row.quantity, piece->getQuantity());
    EXPECT_EQ(row.processEnd, process()->endTime());
    EXPECT_EQ(row.processEnd, cleanup()->beginTime());
  }
}

// After the cut at 10:00 the cleanup works 10 minutes, pauses from 10:10 to 10:20 and works the
// remaining 20, so it ends at 10:40. Both its static duration and its block's duration stay at 30
// minutes, since the break is not counted as work.
TEST_F(ShiftSplitTest, TheNewCleanupKeepsItsDurationAcrossABreak) {
  open({shiftSplitSlot(at(6), at(10, 10), "", kShiftUsable), shiftSplitSlot(at(10, 10), at(10, 20), "", kShiftInvalid),
        shiftSplitSlot(at(10, 20), at(22), "", kShiftUsable)});
  EXPECT_EQ(kernel::Accepted, run({{8, 10, "A", kShiftUsable}, {10, 11, "B", kShiftUsable}}));
  EXPECT_EQ(at(10, 40), cleanup()->endTime());
  EXPECT_EQ(minutes(30), cleanup()->getStaticDur());
  EXPECT_EQ(minutes(30), cleanup()->getTimeBlock()->getDur());
  // The process's static duration has to shrink with the cut, from the three hours of the block to
  // the two that are kept.
  EXPECT_EQ(process()->getStaticDur(), boost::posix_time::hours(2));
}

// With a cleanup, these same slots would be cut at 10 and leave 60 units. Without one the step
// accepts the piece and leaves the change of shift inside it.
TEST_F(ShiftSplitTest, APieceWithoutCleanupIsAcceptedUnchanged) {
  open({shiftSplitSlot(at(6), at(22), "", kShiftUsable)});
  withCleanup = false;
  EXPECT_EQ(kernel::Accepted, run({{8, 10, "A", kShiftUsable}, {10, 11, "B", kShiftUsable}}));
  EXPECT_DOUBLE_EQ(90, piece->getQuantity());
  EXPECT_EQ(at(11), process()->endTime());
}

// The calendar closes at 10, exactly where the cut falls, so the 30-minute cleanup cannot be
// placed. The step then answers Rejected and does not fall back to accepting the uncut piece.
TEST_F(ShiftSplitTest, NoRoomForTheCleanupAfterTheCutRefuses) {
  open({shiftSplitSlot(at(6), at(10), "", kShiftUsable)});
  EXPECT_EQ(kernel::Rejected, run({{8, 10, "A", kShiftUsable}, {10, 11, "B", kShiftUsable}}));
}

}  // namespace
}  // namespace algorithm_test
