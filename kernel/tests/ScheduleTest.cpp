// Schedules and work pieces: durations, time blocks, resources, fixed
// placements read from JSON, the extra attributes of pieces, clones and the
// quantity a process piece carries; the schedule time record they share.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/loglevel.h>

#include <string>
#include <vector>

#include "fakes/PlannedOperation.h"
#include "kernel/obj/BufferSchedule.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "objweave/objweave.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::Schedule;
using aps::ScheduleTypeEnum;
using aps::TimeBlock4FixedDur;
using aps::WorkSchedule;
using testsupport::at;
using testsupport::parseJson;
using testsupport::thrownBy;
typedef Schedule::Block Block;

// One unit at efficiency 1.0, a zero duration and null for both shared pointers, so begin, end and
// validity are the whole difference between the slots of these tests.
utility::TimeSlotWithEfficiency spanSlot(ptime begin, ptime end, bool valid = true) {
  return utility::TimeSlotWithEfficiency(begin, end, 1, valid, 1.0, boost::shared_ptr<std::string>(),
                                         time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
}

// Taking the vector by value lets callers pass a braced list of slots and moves it into the block
// without a second copy.
Block block(std::vector<utility::TimeSlotWithEfficiency> slots) { return Block(std::move(slots)); }

// The constructor sets the static and the dynamic duration alike, here to one minute.
// setStaticDur(5 minutes) then carries getDur along while the piece has no time block; once a
// block is set, getDur stays at one minute and has to be moved with setDynamicDur.
TEST(ScheduleDurations, StaticDurationMovesTheDynamicOneOnlyWhileUnplaced) {
  aps::ProcessSchedule unplaced(minutes(1));
  unplaced.setStaticDur(minutes(5));
  EXPECT_EQ(unplaced.getStaticDur(), minutes(5));
  EXPECT_EQ(unplaced.getDur(), minutes(5));

  aps::ProcessSchedule placed(minutes(1));
  // The block has to be set before setStaticDur, since its presence decides whether getDur
  // follows. It spans an hour, yet getDur stays at the constructed minute, so setting a block does
  // not derive a duration from its slots.
  placed.setTimeBlock(block({spanSlot(at(8), at(9))}));
  placed.setStaticDur(minutes(5));
  EXPECT_EQ(placed.getStaticDur(), minutes(5));
  EXPECT_EQ(placed.getDur(), minutes(1));
  placed.setDynamicDur(minutes(7));
  // The begin and end come from the block: they stay 08:00 and 09:00 although the duration is now
  // seven minutes.
  EXPECT_EQ(placed.getDur(), minutes(7));
  EXPECT_EQ(placed.beginTime(), at(8));
  EXPECT_EQ(placed.endTime(), at(9));
}

// A piece is valid when a slot that is itself valid has some length. A block that is merely
// present is not enough: without slots, with a slot from 08:00 to 08:00, or with an invalid hour,
// the piece still counts as not valid.
TEST(ScheduleDurations, ValidMeansSomeWorkingTimeIsOccupied) {
  struct Case {
    const char* name;
    std::vector<utility::TimeSlotWithEfficiency> slots;
    bool withBlock;
    bool valid;
  };
  // The first two rows both have no slots but differ in withBlock: the first gives the piece no
  // time record, the second a record whose block is empty. Both states must answer false.
  const std::vector<Case> cases = {
      {"no time block", {}, false, false},
      {"no slots", {}, true, false},
      {"zero-length slot", {spanSlot(at(8), at(8))}, true, false},
      {"invalid slot only", {spanSlot(at(8), at(9), false)}, true, false},
      {"one minute", {spanSlot(at(8), at(8, 1))}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    aps::SetupSchedule piece(minutes(1));
    if (c.withBlock) {
      piece.setTimeBlock(block(c.slots));
    } else {
      // A null record is set outright, so the result does not depend on what the constructor left
      // in the piece.
      piece.setTimeBlock4FixedDur(nullptr);
    }
    EXPECT_EQ(piece.isValid(), c.valid);
  }
}

TEST(ScheduleResources, AssigningTwiceFailsAndRemovingAStrangerOnlyLogs) {
  fakes::PlannedOperation op("OP1");
  // The code and the id differ on purpose: the exception below names the operation by its code,
  // while the log message names it by its id, OP1.
  op.code = "CODE-1";
  aps::Resource machine(false);
  machine.resourceId = "R1";
  machine.resourceCode = "RC1";
  aps::ProcessSchedule piece(minutes(1));
  piece.setOperation(&op);

  piece.assign2Resource(&machine);
  // The second assignment of the same resource throws instead of being ignored, and the first
  // assignment stands: the set still has one entry afterwards.
  const auto again = thrownBy([&] { piece.assign2Resource(&machine); });
  EXPECT_EQ(again.type, "std::runtime_error");
  EXPECT_EQ(again.what, "CODE-1 has assign to RC1 before!");
  EXPECT_EQ(piece.getAssignedResources().size(), 1u);

  aps::Resource stranger(false);
  stranger.resourceId = "R9";
  // The capture has to exist before removeResource runs, because the logged error is the sole sign
  // that the resource was not found; the call does not throw.
  testsupport::LogCapture log;
  piece.removeResource(&stranger);
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "remove resource:R9 for schedule:OP1 not found!"))
      << log.text();
  EXPECT_EQ(piece.getAssignedResources().size(), 1u);
  piece.removeResource(&machine);
  EXPECT_TRUE(piece.getAssignedResources().empty());
}

TEST(FixedScheduleBinding, ReadsIdAndOccupiedTime) {
  aps::ProcessSchedule piece;
  testsupport::decodeInto(parseJson(R"({"operationId": "FIXED-OP-1", "extra": {"k": 1},
      "occupyTime": [{"timeBegin": "2021-03-04 10:00:00", "timeEnd": "2021-03-04 12:00:00"}]})"),
                          piece);
  ASSERT_TRUE(piece.getOperationId());
  EXPECT_EQ(*piece.getOperationId(), "FIXED-OP-1");
  // The ids are reached through the class, not through the piece, so they are shared between
  // pieces and may hold ids bound elsewhere. That is why the test counts its own id and does not
  // compare the whole set.
  EXPECT_EQ(Schedule::getOperationsId().count("FIXED-OP-1"), 1u);
  // No duration stands in the JSON. It is taken from the occupied time: 10:00 to 12:00 gives two
  // hours.
  EXPECT_EQ(piece.getDur(), hours(2));
  EXPECT_EQ(piece.beginTime(), at(10));
  EXPECT_EQ(piece.endTime(), at(12));
  EXPECT_EQ(piece.getExtra("k"), Json::Value(1));

  aps::SetupSchedule anonymous;
  // A copy of the set, taken before binding, so that the comparison below can show that a piece
  // without operationId adds no entry, not even an empty one.
  const auto before = Schedule::getOperationsId();
  testsupport::decodeInto(
      parseJson(R"({"occupyTime": [{"timeBegin": "2021-03-04 10:00:00", "timeEnd": "2021-03-04 11:00:00"}]})"),
      anonymous);
  EXPECT_FALSE(anonymous.getOperationId());
  EXPECT_EQ(Schedule::getOperationsId(), before);
}

TEST(FixedScheduleBinding, ThePiecesOwnSlotsKeepTheirTimeWhateverTheirTags) {
  aps::ProcessSchedule piece;
  testsupport::decodeInto(parseJson(R"({"operationId": "FIXED-OP-2", "occupyTime": [
      {"timeBegin": "2021-03-04 10:00:00", "timeEnd": "2021-03-04 11:00:00", "tags": ["frozen"], "shift": "night"},
      {"timeBegin": "2021-03-04 11:00:00", "timeEnd": "2021-03-04 12:00:00", "blockCount": 2,
       "processEfficiency": 1.25}]})"),
                          piece);
  // The two hours are the plain lengths added up. The blockCount of 2 and the processEfficiency of
  // 1.25 on the second slot neither stretch nor shrink its hour.
  EXPECT_EQ(piece.getDur(), hours(2));
  // A dump with no tags asked for leaves frozen slots out, so the first slot showing up here means
  // its "frozen" tag did not take effect. The tags, shift, blockCount and efficiency are not
  // written back. The two touching hours stay two entries, whereas the alike half hours in the
  // WorkScheduleDump test come out as one.
  EXPECT_EQ(piece.getTimeBlock()->dump({}, false)["occupyTime"],
            parseJson(R"([{"timeBegin": "2021-03-04 10:00:00", "timeEnd": "2021-03-04 11:00:00"},
                          {"timeBegin": "2021-03-04 11:00:00", "timeEnd": "2021-03-04 12:00:00"}])"));
}

TEST(FixedScheduleBinding, BadOccupiedTimeNamesTheKey) {
  struct Case {
    const char* name;
    const char* json;
    const char* what;
  };
  // The first row has an operationId but no time, which is an error and not an empty placement. In
  // the second, 10:00-12:00 and 11:00-13:00 share the hour from 11:00, and the message quotes both
  // slots in the order given.
  const std::vector<Case> cases = {
      {"missing", R"({"operationId": "X"})", "occupyTime not found"},
      {"overlapping slots",
       R"({"occupyTime": [{"timeBegin": "2021-03-04 10:00:00", "timeEnd": "2021-03-04 12:00:00"},
                          {"timeBegin": "2021-03-04 11:00:00", "timeEnd": "2021-03-04 13:00:00"}]})",
       "occupyTime slots overlap: [2021-03-04 10:00:00,2021-03-04 12:00:00] and [2021-03-04 11:00:00,2021-03-04 "
       "13:00:00]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    aps::ProcessSchedule piece;
    const auto thrown = thrownBy([&] { testsupport::decodeInto(parseJson(c.json), piece); });
    // The type is asserted before the text, so that an exception of another kind ends the test
    // with its own type and message printed.
    ASSERT_NE(thrown.as<objweave::ParseErrorException>(), nullptr) << thrown.type << ": " << thrown.what;
    EXPECT_EQ(thrown.what, c.what);
  }
}

TEST(WorkScheduleExtra, SetMergeAndReset) {
  WorkSchedule piece;
  // Setting a key to a null value stores nothing: the extra stays null as a whole and does not
  // become an object with one null member.
  piece.setExtra("a", Json::Value());
  EXPECT_TRUE(piece.getExtra().isNull());
  piece.setExtra(parseJson(R"({"list": [1, 2], "small": 7, "big": 2, "text": "old", "nil": null})"));
  // The result depends on what the piece already holds. Lists are joined, [1, 2] and [3] giving
  // [1, 2, 3]. Numbers keep the smaller: 7 against 5 gives 5, and 2 against 9 gives 2. A text
  // keeps its old value, a null gives way to the incoming 4, and a key not yet present is added.
  piece.mergeExtra(parseJson(R"({"list": [3], "small": 5, "big": 9, "text": "new", "nil": 4, "fresh": "x"})"));
  EXPECT_EQ(piece.getExtra(),
            parseJson(R"({"list": [1, 2, 3], "small": 5, "big": 2, "text": "old", "nil": 4, "fresh": "x"})"));
  // A list never lands on a value that is not a list.
  piece.mergeExtra(parseJson(R"({"text": [1]})"));
  EXPECT_EQ(piece.getExtra("text"), Json::Value("old"));

  // Here the incoming value wins: "big" goes from 2 to 9, where mergeExtra would have kept the
  // smaller 2.
  piece.resetExtra(parseJson(R"({"big": 9})"));
  EXPECT_EQ(piece.getExtra("big"), Json::Value(9));
  // Asking for a key that is not there yields a null value, not an exception.
  EXPECT_TRUE(piece.getExtra("absent").isNull());
  piece.clearExtra();
  EXPECT_TRUE(piece.getExtra().empty());
}

TEST(WorkScheduleClone, KeepsKindExtraTimeAndResourcesButNotBounds) {
  fakes::PlannedOperation op;
  aps::Resource machine(false);
  // Read before any piece exists, so the later counts are differences and do not depend on what
  // other tests left alive.
  const auto live = aps::ObjectPool<aps::CleanupSchedule>::liveCount();
  {
    aps::CleanupSchedule piece(minutes(30));
    piece.setOperation(&op);
    piece.setTimeBlock(block({spanSlot(at(8), at(8, 30))}));
    piece.setExtra("changeTypes", parseJson(R"(["a"])"));
    // Done after the block is set, so that the static duration becomes 20 minutes while the
    // dynamic one stays at 30. With two different values the checks below can tell whether the
    // clone carries both.
    piece.setStaticDur(minutes(20));
    piece.assign2Resource(&machine);
    piece.setEarlistBeginTime(at(7));

    const boost::shared_ptr<Schedule> copy = piece.clone();
    // The count rises by one although two pieces now exist: the original lives on the stack and is
    // not counted, the clone is.
    EXPECT_EQ(aps::ObjectPool<aps::CleanupSchedule>::liveCount(), live + 1);
    EXPECT_EQ(copy->type(), ScheduleTypeEnum::cleanupSchedule);
    EXPECT_EQ(copy->getDur(), minutes(30));
    EXPECT_EQ(copy->getStaticDur(), minutes(20));
    EXPECT_EQ(copy->beginTime(), at(8));
    EXPECT_EQ(copy->getAssignedResources(), piece.getAssignedResources());
    // The clone belongs to no operation yet, although the original has one; whoever clones a piece
    // has to set it.
    EXPECT_EQ(copy->getOperation(), nullptr);
    // The clone has a time record of its own with the same times, so moving one piece does not
    // move the other.
    EXPECT_NE(copy->getTimeBlock(), piece.getTimeBlock());
    // clone() returns the base type, while the extra attributes and the begin bound are reached
    // here through WorkSchedule, hence the cast before they can be compared.
    const auto* copied = dynamic_cast<const WorkSchedule*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getExtra(), piece.getExtra());
    // The bound of 07:00 set on the original is not taken over; the clone starts out unbounded.
    EXPECT_TRUE(copied->getEarlistBeginTime().is_not_a_date_time());
  }
  // Both pieces died with the scope above, so the count being back at its start shows that the
  // clone was released.
  EXPECT_EQ(aps::ObjectPool<aps::CleanupSchedule>::liveCount(), live);

  // The other kinds clone into their own kind.
  EXPECT_EQ(aps::SetupSchedule(minutes(1)).clone()->type(), ScheduleTypeEnum::setupSchedule);
  EXPECT_EQ(aps::ProcessSchedule(minutes(1)).clone()->type(), ScheduleTypeEnum::processSchedule);
  EXPECT_EQ(aps::BufferSchedule(minutes(1)).clone()->type(), ScheduleTypeEnum::bufferSchedule);
  EXPECT_EQ(WorkSchedule(minutes(1)).clone()->type(), ScheduleTypeEnum::workSchedule);
}

TEST(WorkScheduleCopy, FromAPieceWithoutTimeBlockEmptiesTheTarget) {
  aps::SetupSchedule source;
  const auto target = boost::make_shared<aps::SetupSchedule>(minutes(5));
  // The copy goes from the object the method is called on into its argument. The source has no
  // time block, and the target must lose the one it got with its five minutes, not keep it as a
  // leftover.
  source.copy(boost::shared_ptr<WorkSchedule>(target));
  EXPECT_FALSE(target->getTimeBlock());
}

// Without a minimum duration rule the piece carries the operation's full quantity, whatever its
// block. With the rule, the quantity is shared by block length over duration: one hour of two
// gives 10 * 1/2 = 5.
TEST(ProcessScheduleQuantity, ShareOfTheDurationOnlyUnderAMinimumDurationRule) {
  fakes::PlannedOperation op;
  op.quantity = 10;
  aps::ProcessSchedule piece(hours(2));
  piece.setOperation(&op);
  piece.setTimeBlock(block({spanSlot(at(8), at(9))}));
  EXPECT_DOUBLE_EQ(piece.getQuantity(), 10);

  // Only the rule's presence is asked here.
  static char marker;
  // The pointer aims at a static char, so its deleter must do nothing, and it may be tested for
  // null but not read through.
  op.minDur = boost::shared_ptr<utility::MinDurInfo>(reinterpret_cast<utility::MinDurInfo*>(&marker),
                                                     [](utility::MinDurInfo*) {});
  EXPECT_DOUBLE_EQ(piece.getQuantity(), 5);
  // A block longer than the duration (a slower tool set the block) holds
  // the piece's work, not more.
  piece.setTimeBlock(block({spanSlot(at(8), at(11))}));
  // Three hours over a duration of two would give 15; the share is capped at the whole, 10.
  EXPECT_DOUBLE_EQ(piece.getQuantity(), 10);
  // Half a second is zero when counted in whole seconds, and three hours divided by it would be a
  // factor of 21600. The quantity still has to come out as the full 10.
  piece.setDynamicDur(milliseconds(500));
  EXPECT_DOUBLE_EQ(piece.getQuantity(), 10);
}

TEST(WorkScheduleDump, WritesTimeTypeExtraAndChangeTypes) {
  fakes::PlannedOperation op;
  aps::Resource machine(false);
  machine.resourceId = "R2";
  aps::Resource dummy(true);
  dummy.resourceId = "dummy_0";
  aps::ProcessSchedule piece(hours(1));
  piece.setOperation(&op);
  piece.setTimeBlock(block({spanSlot(at(8), at(8, 30)), spanSlot(at(8, 30), at(9))}));
  piece.assign2Resource(&machine);
  piece.assign2Resource(&dummy);

  Json::Value out = piece.dump();
  // The resource constructed with true appears neither in resourceIds nor in assignedResources,
  // although it is assigned. The two touching half hours are written as one slot, and no
  // changeTypes key exists as long as the extra has none.
  EXPECT_EQ(out, parseJson(R"({"dur": "01:00:00", "resourceIds": ["R2"], "type": "processSchedule",
      "assignedResources": [{"resourceId": "R2"}],
      "occupyTime": [{"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 09:00:00"}]})"));

  // With "effective" set to "CIP", the types come from cipInfo and not from the list beside it,
  // and of x and y just x is written.
  piece.setExtra(parseJson(R"({"effective": "CIP", "cipInfo": {"changeTypes": ["x", "y"]}, "changeTypes": ["z"]})"));
  EXPECT_EQ(piece.dump()["changeTypes"], parseJson(R"(["x"])"));
  // This setExtra replaces the earlier object. Were the two merged, "effective" would still be
  // "CIP" and the dump would still say x.
  piece.setExtra(parseJson(R"({"changeTypes": ["z"]})"));
  EXPECT_EQ(piece.dump()["changeTypes"], parseJson(R"(["z"])"));
}

TEST(TimeBlock4FixedDur, AddsDurationsAndSlots) {
  TimeBlock4FixedDur record(hours(1));
  // A record with a duration but no slots writes an empty list for occupyTime, so readers find the
  // key in either case.
  EXPECT_EQ(record.dump({}, false), parseJson(R"({"dur": "01:00:00", "occupyTime": []})"));
  record.addTimeBlocks(nullptr);
  EXPECT_EQ(record.getDur(), hours(1));

  auto noSlots = boost::make_shared<TimeBlock4FixedDur>(hours(2));
  // Durations add up independently of slots: one hour plus two gives three, while the block stays
  // empty.
  record.addTimeBlocks(noSlots);
  EXPECT_EQ(record.getDur(), hours(3));
  EXPECT_TRUE(record.getTimeBlock().empty());

  auto first = boost::make_shared<TimeBlock4FixedDur>(hours(23));
  first->setTimeBlock(block({spanSlot(at(8), at(8)), spanSlot(at(8), at(9))}));
  // The record has no slots yet, so the incoming block is taken over as it is, and the duration
  // grows from 3 to 26 hours.
  record.addTimeBlocks(first);
  EXPECT_EQ(record.getTimeBlock().time_slots_.size(), 2u) << "copied whole, zero-length slot included";

  auto second = boost::make_shared<TimeBlock4FixedDur>(hours(0));
  second->setTimeBlock(block({spanSlot(at(10), at(10)), spanSlot(at(9), at(10))}));
  // Now the record does have slots, so the incoming ones are added singly: 10:00-10:00 is dropped
  // and 09:00-10:00 joins the two already there. The zero duration of the second record leaves the
  // sum at 26 hours.
  record.addTimeBlocks(second);
  EXPECT_EQ(record.getTimeBlock().time_slots_.size(), 3u) << "zero-length slot skipped";
  // Hours run on past 24 and do not turn into days.
  EXPECT_EQ(record.dump({}, false)["dur"], Json::Value("26:00:00"));
  // The stored slots 08:00-08:00, 08:00-09:00 and 09:00-10:00 are written as a single stretch.
  EXPECT_EQ(record.dump({}, false)["occupyTime"],
            parseJson(R"([{"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 10:00:00"}])"));

  const TimeBlock4FixedDur& self = record;
  // Assigning a record to itself must leave its contents alone.
  record = self;
  EXPECT_EQ(record.getDur(), hours(26));
}

TEST(TimeBlock4FixedDur, FrozenSlotsAreDumpedOnlyWhenAsked) {
  TimeBlock4FixedDur record(hours(1));
  utility::TimeSlotWithEfficiency frozen = spanSlot(at(9), at(10));
  frozen.tags.set(utility::TimeSlot::frozen);
  record.setTimeBlock(block({spanSlot(at(8), at(9)), frozen}));
  // With no tags asked for, the frozen hour from 09:00 is left out. It is written when its tag is
  // in the first argument, or when the second argument is true whatever the tags. It then stays an
  // entry of its own, although it touches the hour before.
  EXPECT_EQ(record.dump({}, false)["occupyTime"].size(), 1u);
  EXPECT_EQ(record.dump({utility::TimeSlot::frozen}, false)["occupyTime"].size(), 2u);
  EXPECT_EQ(record.dump({}, true)["occupyTime"].size(), 2u);
}

}  // namespace
