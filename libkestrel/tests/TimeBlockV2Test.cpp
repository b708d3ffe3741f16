// Tables of cases for the slot-block algebra. Blocks are written as shapes,
// "08:00-11:00x2A 11:00-12:00x1": each slot's times on the test day, its unit
// count, then its marks: an upper-case letter is the shift name, 'i' not
// valid, 'L' locked, 'f' tagged frozen.
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using boost::posix_time::hours;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;
using testsupport::at;
using utility::TimeSlot;
using utility::TimeSlotWithEfficiency;

using Block = utility::TimeBlockV2<TimeSlotWithEfficiency>;
using PlainBlock = utility::TimeBlockV2<TimeSlot>;

// The text must be exactly two digits, a colon and two digits, because the hour is read at offset
// 0 and the minute at offset 3.
ptime timeText(const std::string& hhmm) { return at(std::stoi(hhmm.substr(0, 2)), std::stoi(hhmm.substr(3, 2))); }

// Reads one token by fixed offsets: begin at 0, end at 6, the count from 12. In "08:00-11:00x2A"
// the digits stop at A, so the count is 2 and A is read as a mark. Marks may come in any order
// here, but shapeOf writes them in one fixed order.
template <class Slot>
Slot slotOf(const std::string& token) {
  // Efficiency, dur and parent have no notation in a shape and keep the slot's defaults; tests
  // that care about them set them afterwards.
  Slot slot;
  slot.begin_time_ = timeText(token.substr(0, 5));
  slot.end_time_ = timeText(token.substr(6, 5));
  std::size_t pos = 12;
  std::string digits;
  while (pos < token.size() && std::isdigit(static_cast<unsigned char>(token[pos]))) digits += token[pos++];
  // A token without digits after the x makes stoul throw, so a malformed case ends the test
  // instead of running with a made-up count.
  slot.blockCount = std::stoul(digits);
  for (; pos < token.size(); ++pos) {
    const char mark = token[pos];
    // L is itself an upper-case letter, so it has to be left out here or a locked slot would turn
    // into one with a shift named L.
    if (std::isupper(static_cast<unsigned char>(mark)) && mark != 'L') {
      slot.shift = boost::make_shared<std::string>(1, mark);
    } else if (mark == 'i') {
      slot.valid = false;
    } else if (mark == 'L') {
      slot.locked = true;
    } else if (mark == 'f') {
      slot.tags.set(TimeSlot::frozen);
    } else {
      ADD_FAILURE() << "bad mark in " << token;
    }
  }
  return slot;
}

// Fills time_slots_ directly instead of going through addSlot, so slots are neither sorted nor
// joined. Shapes must therefore be written in time order, and touching slots stay separate until
// the code under test joins them. An empty shape gives an empty block.
template <class B = Block>
B blockOf(const std::string& shape) {
  B block;
  std::istringstream in(shape);
  std::string token;
  while (in >> token) block.time_slots_.push_back(slotOf<typename B::TimeSlotsType::value_type>(token));
  return block;
}

// Only the time of day is written, so slots on different days can give the same text; compare
// dates on the slots themselves.
std::string hhmm(const ptime& t) {
  char text[32];
  const time_duration d = t.time_of_day();
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(d.hours()), static_cast<int>(d.minutes()));
  return text;
}

// The inverse of blockOf for what a shape can express. Marks come out as shift, i, L, f, so
// expected strings have to use that order: "x2Aif" can match, "x2Afi" cannot. Differences in
// efficiency, dur or parent do not show and need their own checks.
template <class Slot>
std::string shapeOf(const std::vector<Slot>& slots) {
  std::string out;
  for (const Slot& s : slots) {
    if (!out.empty()) out += ' ';
    out += hhmm(s.begin_time_) + "-" + hhmm(s.end_time_) + "x" + std::to_string(s.blockCount);
    if (s.shift) out += *s.shift;
    if (!s.valid) out += 'i';
    if (s.locked) out += 'L';
    if (s.tags.test(TimeSlot::frozen)) out += 'f';
  }
  return out;
}

// For a vector both overloads fit, and the one above wins as the more specialized; this one serves
// the block types.
template <class B>
std::string shapeOf(const B& block) {
  return shapeOf(block.time_slots_);
}

// The two tag sets handed to isAvailable as what the caller accepts: nothing special, or frozen
// slots.
const Block::Tags kNoTags;
const Block::Tags kFrozenTags{{TimeSlot::frozen}};

TEST(TimeBlockV2Test, ConstructorMakesOnePlainSlot) {
  const Block block(at(8), at(12), 3);
  ASSERT_EQ(block.time_slots_.size(), 1u);
  const TimeSlotWithEfficiency& s = block.time_slots_[0];
  EXPECT_EQ(shapeOf(block), "08:00-12:00x3");
  EXPECT_EQ(s.efficiency, 1.0);
  // The stored dur stays zero although the slot spans four hours; it is a separate value, not one
  // derived from the two times.
  EXPECT_EQ(s.dur, time_duration(0, 0, 0));
  EXPECT_FALSE(s.parent);
  EXPECT_TRUE(s.tags.none());
  EXPECT_EQ(block.beginTime(), at(8));
  EXPECT_EQ(block.endTime(), at(12));
  EXPECT_TRUE(Block().empty());

  // Begin after end must throw from the constructor rather than leave a block with a backwards
  // slot.
  const auto reversed = testsupport::thrownBy([] { Block(at(12), at(8), 1); });
  EXPECT_NE(reversed.as<std::runtime_error>(), nullptr);
  EXPECT_EQ(reversed.what, "时间范围错误，开始时间:2021-03-04 12:00:00 晚于结束时间:2021-03-04 08:00:00");
}

// Each slot that meets the window is clipped to it, and the piece gets the asked count instead of
// the slot's own. Gaps in the window are simply left out, but one slot with too few units empties
// the whole result, so callers see either enough units throughout or nothing.
TEST(TimeBlockV2Test, GetTimeBlockCutsTheWindowOut) {
  struct Row {
    const char* name;
    const char* block;
    const char* begin;
    const char* end;
    unsigned long need;
    const char* expected;
  };
  // The window's ends are inclusive when slots are picked: a slot that merely touches it yields a
  // piece of no length, such as 10:00-10:00. Code using the result has to cope with such pieces.
  const Row rows[] = {
      {"inside one slot, pieces carry the need", "08:00-12:00x3A", "09:00", "10:00", 2, "09:00-10:00x2A"},
      {"across a gap", "08:00-09:00x1 10:00-12:00x2i", "08:30", "11:00", 1, "08:30-09:00x1 10:00-11:00x1i"},
      {"slot ending at begin gives a zero-length piece", "08:00-10:00x1 11:00-12:00x1", "10:00", "11:30", 1,
       "10:00-10:00x1 11:00-11:30x1"},
      {"slot beginning at end gives a zero-length piece", "08:00-10:00x1 11:00-12:00x1", "09:00", "11:00", 1,
       "09:00-10:00x1 11:00-11:00x1"},
      {"zero-width window inside a slot", "08:00-12:00x1", "09:00", "09:00", 1, "09:00-09:00x1"},
      {"one slot short of units empties everything", "08:00-09:00x2 09:00-10:00x0 10:00-12:00x2", "08:00", "12:00",
       1, ""},
      {"validity is not an excuse for missing units", "08:00-12:00x1i", "09:00", "10:00", 2, ""},
      {"a short slot outside the window does not matter", "08:00-09:00x0 10:00-12:00x2", "10:00", "11:00", 2,
       "10:00-11:00x2"},
      {"end before begin", "08:00-12:00x1", "11:00", "09:00", 1, ""},
      {"window after the last slot", "08:00-10:00x1", "11:00", "12:00", 1, ""},
      {"locked slot gives an unlocked piece", "08:00-12:00x1L", "09:00", "10:00", 1, "09:00-10:00x1"},
  };
  for (const Row& row : rows) {
    const Block result = blockOf(row.block).getTimeBlock(timeText(row.begin), timeText(row.end), row.need);
    EXPECT_EQ(shapeOf(result), row.expected) << row.name;
  }
}

// Unit counts do not multiply the time. Of the four slots below, the first gives 1 h and the last
// 2 h 30 min despite its five units; the invalid and the locked one give nothing, which makes 3 h
// 30 min.
TEST(TimeBlockV2Test, TotalDurationCountsOnlyWorkingUnlockedTime) {
  EXPECT_EQ(Block().getTotalDur(), time_duration(0, 0, 0));
  EXPECT_EQ(blockOf("08:00-09:00x1 09:00-10:00x1i 10:00-11:00x1L 12:00-14:30x5").getTotalDur(),
            hours(3) + boost::posix_time::minutes(30));
  Block open(at(8), at(9), 1);
  // A shape cannot express an open end, so the endless slot is derived from the existing one. Its
  // infinite length must carry through the sum instead of overflowing into some finite number.
  open.time_slots_.push_back(open.time_slots_[0].newFromThis(at(10), ptime(boost::posix_time::pos_infin), 1));
  EXPECT_TRUE(open.getTotalDur().is_pos_infinity());
}

// The block is the supply and the other block the demand. Every demanded slot that is valid,
// unlocked and not barred by the frozen tag must lie within supply slots that follow each other
// without a gap. Demand slots failing those conditions are skipped, so a demand made up of them is
// met even by a block with no time there.
TEST(TimeBlockV2Test, IsAvailableAsksForAGapFreeChainOfUsableSlots) {
  struct Row {
    const char* name;
    const char* block;
    const char* other;
    bool frozenAccepted;
    bool expected;
  };
  // In the second row 08:30-11:00 is followed through 08:00-09:00, 09:00-10:00 and 10:00-12:00;
  // differing shifts and counts do not break the chain. A slot's end does not belong to it, which
  // is why even a zero-length demand at 10:00 fails against 08:00-10:00.
  const Row rows[] = {
      {"inside one slot", "08:00-12:00x1", "09:00-10:00x1", false, true},
      {"over a chain of touching slots", "08:00-09:00x1 09:00-10:00x4B 10:00-12:00x1", "08:30-11:00x1", false, true},
      {"a gap in the chain", "08:00-09:00x1 09:30-12:00x1", "08:30-10:00x1", false, false},
      {"not valid inside the chain", "08:00-09:00x1 09:00-10:00x1i 10:00-12:00x1", "08:30-11:00x1", false, false},
      {"frozen slot without the frozen tag", "08:00-12:00x1f", "09:00-10:00x1", false, false},
      {"frozen slot with the frozen tag", "08:00-12:00x1f", "09:00-10:00x1", true, true},
      {"this block's lock is not consulted", "08:00-12:00x1L", "09:00-10:00x1", false, true},
      {"units are not consulted", "08:00-12:00x0", "09:00-10:00x5", false, true},
      {"locked slots of the other are not checked", "08:00-09:00x1", "10:00-11:00x1L 13:00-14:00x1L", false, true},
      {"invalid slots of the other are not checked", "08:00-09:00x1", "10:00-11:00x1i", false, true},
      {"frozen slot of the other without the tag is not checked", "08:00-09:00x1", "10:00-11:00x1f", false, true},
      {"second slot of the other uncovered", "08:00-10:00x1 11:00-12:00x1", "08:00-09:00x1 10:30-11:30x1", false,
       false},
      {"every slot of the other covered", "08:00-10:00x1 11:00-12:00x1", "08:00-09:00x1 11:00-11:30x1", false, true},
      {"past the last slot", "08:00-10:00x1", "09:00-10:30x1", false, false},
      {"zero-length other at the very end", "08:00-10:00x1", "10:00-10:00x1", false, false},
      {"empty other", "08:00-10:00x1", "", false, true},
      {"empty block", "", "08:00-09:00x1", false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(blockOf(row.block).isAvailable(blockOf(row.other), row.frozenAccepted ? kFrozenTags : kNoTags),
              row.expected)
        << row.name;
  }
}

// Common time needs real overlap, unlike getTimeBlock, where touching is enough. The count is the
// left one even when the right has fewer or more units, so a.intersect(b) and b.intersect(a) can
// differ.
TEST(TimeBlockV2Test, IntersectKeepsTheLeftAttributesAndCombinesFlags) {
  struct Row {
    const char* name;
    const char* left;
    const char* right;
    const char* expected;
  };
  // A shift missing on one side acts as a wildcard, while two different names clash. A clash in
  // one overlapping pair discards pairs already matched: in the row on conflicts, 08:00-09:00
  // agrees, yet 10:30-11:00 is A against B and the result is empty.
  const Row rows[] = {
      {"different shifts have no common time", "08:00-12:00x1A", "10:00-14:00x1B", ""},
      {"an unnamed side takes the other's shift", "08:00-12:00x1A", "10:00-14:00x1", "10:00-12:00x1A"},
      {"and the other way round", "08:00-12:00x2", "10:00-14:00x5B", "10:00-12:00x2B"},
      {"same shift", "08:00-12:00x1A", "10:00-14:00x1A", "10:00-12:00x1A"},
      {"valid only where both are, locked where either is", "08:00-10:00x3i 10:00-12:00x3",
       "09:00-11:00x1L", "09:00-10:00x3iL 10:00-11:00x3L"},
      {"one left slot over several right slots", "08:00-12:00x2", "07:00-09:00x1 10:00-11:00x1 11:30-13:00x1",
       "08:00-09:00x2 10:00-11:00x2 11:30-12:00x2"},
      {"several left slots over one right slot", "08:00-09:00x1 10:00-11:00x2 11:30-13:00x3", "08:30-12:00x9",
       "08:30-09:00x1 10:00-11:00x2 11:30-12:00x3"},
      {"touching is no overlap", "08:00-10:00x1", "10:00-12:00x1", ""},
      {"a shift conflict anywhere empties all", "08:00-09:00x1A 10:00-11:00x1A", "08:00-09:00x1 10:30-12:00x1B", ""},
      {"empty right", "08:00-10:00x1", "", ""},
      {"empty left", "", "08:00-10:00x1", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(shapeOf(blockOf(row.left).intersect(blockOf(row.right))), row.expected) << row.name;
  }

  // Count, duration value, tags, parent and efficiency come from the left slot.
  const auto parent = boost::make_shared<TimeSlot>();
  Block left = blockOf("08:00-12:00x4f");
  left.time_slots_[0].efficiency = 0.5;
  left.time_slots_[0].parent = parent;
  left.time_slots_[0].dur = hours(2);
  // The right slot differs from the left in count, efficiency and parent, so a value taken from
  // the wrong side shows up in the checks below.
  Block right = blockOf("10:00-14:00x1");
  right.time_slots_[0].efficiency = 2.0;
  right.time_slots_[0].parent = boost::make_shared<TimeSlot>();
  const Block common = left.intersect(right);
  ASSERT_EQ(shapeOf(common), "10:00-12:00x4f");
  EXPECT_EQ(common.time_slots_[0].efficiency, 0.5);
  // Compares the pointers, so the result must refer to the very same parent object, not to an
  // equal copy.
  EXPECT_EQ(common.time_slots_[0].parent, parent);
  EXPECT_EQ(common.time_slots_[0].dur, hours(2));
}

// These texts are matched character for character, and refused removals log the same slot format.
// The printed dur is worked out from the times, since no shape sets it: the first slot shows four
// hours, while the invalid and locked one shows zero. Plain slots have no efficiency part.
TEST(TimeBlockV2Test, DumpWritesOneLinePerSlot) {
  Block block = blockOf("08:00-12:00x3A 13:00-14:00x1iL");
  block.time_slots_[1].efficiency = 0.5;
  EXPECT_EQ(block.dumpAsString(),
            "[2021-03-04 08:00:00,2021-03-04 12:00:00], block count:3, dur:04:00:00, valid,unlock,A tags:000, "
            "efficiency:1.000000\n"
            "[2021-03-04 13:00:00,2021-03-04 14:00:00], block count:1, dur:00:00:00, invalid,locked, tags:000, "
            "efficiency:0.500000\n");
  EXPECT_EQ(blockOf<PlainBlock>("08:00-09:00x1").dumpAsString(),
            "[2021-03-04 08:00:00,2021-03-04 09:00:00], block count:1, dur:01:00:00, valid,unlock, tags:000\n");
  EXPECT_EQ(Block().dumpAsString(), "");
}

// Where the block already has time, units are summed and the block's own shift stays; where it has
// none, the added slot's attributes are used. For 08:00-11:00x2A plus 10:00-12:00x1B, the shared
// hour becomes 2+1=3 under A and 11:00-12:00 becomes one unit under B.
TEST(TimeBlockV2Test, AddSlotAddsUnitsWhereTheBlockHasTimeAndFillsTheRest) {
  struct Row {
    const char* name;
    const char* block;
    const char* added;
    const char* expected;
  };
  // Adding leaves equal neighbours apart; joining is left to removeSlot and merge. In the lock
  // row, 08:00-09:00 is matched whole and keeps L, the part 09:00-10:00 cut out for the addition
  // is unlocked, and the remaining 10:00-12:00 still has its L.
  const Row rows[] = {
      {"overlapping the end of a slot", "08:00-11:00x2A", "10:00-12:00x1B",
       "08:00-10:00x2A 10:00-11:00x3A 11:00-12:00x1B"},
      {"overlapping the begin of a slot", "10:00-12:00x2A", "08:00-11:00x1B",
       "08:00-10:00x1B 10:00-11:00x3A 11:00-12:00x2A"},
      {"inside one slot", "08:00-12:00x1A", "09:00-10:00x2B", "08:00-09:00x1A 09:00-10:00x3A 10:00-12:00x1A"},
      {"exactly one slot", "08:00-12:00x1A", "08:00-12:00x2B", "08:00-12:00x3A"},
      {"over slots and gaps", "08:00-09:00x1A 10:00-11:00x2A", "07:00-12:00x1B",
       "07:00-08:00x1B 08:00-09:00x2A 09:00-10:00x1B 10:00-11:00x3A 11:00-12:00x1B"},
      {"ending inside a gap", "08:00-09:00x1A 10:00-11:00x1A", "08:30-09:30x1B",
       "08:00-08:30x1A 08:30-09:00x2A 09:00-09:30x1B 10:00-11:00x1A"},
      {"ending where a slot begins", "08:00-09:00x1A 10:00-11:00x1A", "08:30-10:00x1B",
       "08:00-08:30x1A 08:30-09:00x2A 09:00-10:00x1B 10:00-11:00x1A"},
      {"touching slots are not joined", "08:00-10:00x1", "10:00-12:00x1", "08:00-10:00x1 10:00-12:00x1"},
      {"before the first slot", "10:00-12:00x1", "07:00-08:00x1", "07:00-08:00x1 10:00-12:00x1"},
      {"between two slots", "08:00-09:00x1 11:00-12:00x1", "09:00-11:00x1",
       "08:00-09:00x1 09:00-11:00x1 11:00-12:00x1"},
      {"after the last slot", "08:00-09:00x1", "09:00-10:00x2", "08:00-09:00x1 09:00-10:00x2"},
      {"into an empty block", "", "08:00-09:00x2B", "08:00-09:00x2B"},
      {"zero length changes nothing", "08:00-12:00x1", "09:00-09:00x5", "08:00-12:00x1"},
      {"a slot whose count only changes keeps its lock, cut pieces lose it", "08:00-09:00x1L 09:00-12:00x1L",
       "08:00-10:00x1", "08:00-09:00x2L 09:00-10:00x2 10:00-12:00x1L"},
      {"a locked slot added where the block has none stays locked", "08:00-09:00x1", "10:00-11:00x1L",
       "08:00-09:00x1 10:00-11:00x1L"},
  };
  for (const Row& row : rows) {
    Block block = blockOf(row.block);
    // The block built from the row lives until the end of this statement, so the reference to its
    // first slot is valid during the call.
    block.addSlot(blockOf(row.added).time_slots_.at(0));
    EXPECT_EQ(shapeOf(block), row.expected) << row.name;
  }
}

// The sum must stop at the largest value. Plain unsigned addition of 2 to the maximum would come
// out as 1 and turn a full slot into a nearly empty one.
TEST(TimeBlockV2Test, AddSlotNeverWrapsTheUnitCount) {
  Block block(at(8), at(12), std::numeric_limits<unsigned long>::max());
  block.addSlot(Block(at(9), at(10), 2).time_slots_[0]);
  for (const auto& slot : block.time_slots_) {
    EXPECT_EQ(slot.blockCount, std::numeric_limits<unsigned long>::max());
  }
}

// Slots are cut at the window's ends, the asked units are taken from the part inside, parts left
// with no units disappear, and equal touching slots are then joined. Success does not mean the
// whole window was covered: gaps are passed over and the call still returns true.
TEST(TimeBlockV2Test, RemoveSlotTakesUnitsAwayAndJoinsEqualNeighbours) {
  struct Row {
    const char* name;
    const char* block;
    const char* begin;
    const char* end;
    unsigned long need;
    const char* expected;
  };
  // In the last row the cut makes 08:00-09:00, 09:00-10:00 and 10:00-12:00, all still with two
  // units, and the join makes them one slot again. A zero-length window returns before any
  // joining. Unlike addSlot, a cut here unlocks the remaining pieces too, as the row with the mark
  // L shows.
  const Row rows[] = {
      {"the last unit of a slot", "08:00-12:00x1", "09:00", "10:00", 1, "08:00-09:00x1 10:00-12:00x1"},
      {"one of three units", "08:00-12:00x3", "09:00", "10:00", 1, "08:00-09:00x3 09:00-10:00x2 10:00-12:00x3"},
      {"time in gaps and past the end is ignored", "08:00-10:00x1 14:00-16:00x1", "09:00", "12:00", 1,
       "08:00-09:00x1 14:00-16:00x1"},
      {"over several slots", "08:00-10:00x2A 10:00-12:00x3B", "09:00", "11:00", 2,
       "08:00-09:00x2A 10:00-11:00x1B 11:00-12:00x3B"},
      {"a whole slot", "08:00-09:00x1 09:00-10:00x2A 10:00-11:00x1", "09:00", "10:00", 2,
       "08:00-09:00x1 10:00-11:00x1"},
      {"the pieces keep the slot's attributes, unlocked", "08:00-12:00x2AiLf", "09:00", "10:00", 1,
       "08:00-09:00x2Aif 09:00-10:00x1Aif 10:00-12:00x2Aif"},
      {"zero length changes nothing, not even joins", "08:00-09:00x1 09:00-10:00x1", "09:00", "09:00", 1,
       "08:00-09:00x1 09:00-10:00x1"},
      {"ending where the first slot begins", "10:00-12:00x1", "08:00", "10:00", 1, "10:00-12:00x1"},
      {"beginning where a slot ends", "08:00-10:00x1 12:00-14:00x1", "10:00", "11:00", 1,
       "08:00-10:00x1 12:00-14:00x1"},
      {"the join covers the whole block", "08:00-09:00x1 09:00-10:00x1 11:00-13:00x1", "11:00", "12:00", 1,
       "08:00-10:00x1 12:00-13:00x1"},
      {"zero units taken still cuts and joins", "08:00-12:00x2", "09:00", "10:00", 0, "08:00-12:00x2"},
  };
  for (const Row& row : rows) {
    Block block = blockOf(row.block);
    EXPECT_TRUE(block.removeSlot(timeText(row.begin), timeText(row.end), row.need)) << row.name;
    EXPECT_EQ(shapeOf(block), row.expected) << row.name;
  }
}

// Cuts move the later slots along the vector, long tails by their bytes;
// every slot must still hold exactly one reference to its shift and parent
// afterwards, whether the cut adds slots, removes them or makes the vector
// grow, and whether the slots after it are many or few.
template <class B>
void checkCutsKeepReferences() {
  using Slot = typename B::TimeSlotsType::value_type;
  const auto shift = boost::make_shared<std::string>("A");
  const auto parent = boost::make_shared<TimeSlot>();
  B block;
  // Half an hour at the start of each of 48 hours (the last 24 on the next day).
  for (int hour = 0; hour < 48; ++hour) {
    // The token only supplies a valid slot with one unit. The times are set again below because
    // hours from 24 up, which run into the next day, would not read back correctly from a shape.
    Slot slot = slotOf<Slot>("00:00-00:30x1");
    slot.begin_time_ = at(hour, 0);
    slot.end_time_ = at(hour, 30);
    slot.shift = shift;
    slot.parent = parent;
    block.time_slots_.push_back(slot);
  }
  const auto expectCounts = [&](const std::string& step) {
    // One reference per slot plus the local pointer: 48 slots give 49. A higher count would mean a
    // slot was copied without its old place being given up, a lower one that a moved slot was also
    // destroyed.
    EXPECT_EQ(shift.use_count(), static_cast<long>(block.time_slots_.size()) + 1) << step;
    EXPECT_EQ(parent.use_count(), static_cast<long>(block.time_slots_.size()) + 1) << step;
    // Strictly rising end times show that the tail landed in order, with no slot duplicated or
    // swapped by the move.
    for (std::size_t i = 1; i < block.time_slots_.size(); ++i) {
      EXPECT_LT(block.time_slots_[i - 1].end_time_, block.time_slots_[i].end_time_) << step;
    }
  };
  struct Step {
    const char* name;
    int fromHour, fromMinute, toHour, toMinute;
    std::size_t slotsAfter;
  };
  // The steps run one after another on the same block, so each size builds on the last: 48+1=49,
  // 49-1=48, 48-4=44. Cutting 09:10-10:20 shortens two slots and leaves 44, then the split near
  // the end gives 45 and the last removal 44. Reordering the rows would break the numbers.
  const Step inPlace[] = {
      {"one slot becomes two", 3, 10, 3, 20, 49},
      {"one slot taken", 1, 0, 1, 30, 48},
      {"four slots taken", 5, 0, 8, 30, 44},
      {"two slots cut short", 9, 10, 10, 20, 44},
      {"near the end, one slot becomes two", 46, 10, 46, 20, 45},
      {"near the end, one slot taken", 45, 0, 45, 30, 44},
  };
  // Room for 64 is more than the peak of 49, so these steps can shift slots within the same
  // storage.
  block.time_slots_.reserve(64);
  for (const Step& step : inPlace) {
    ASSERT_TRUE(block.removeSlot(at(step.fromHour, step.fromMinute), at(step.toHour, step.toMinute), 1));
    EXPECT_EQ(block.time_slots_.size(), step.slotsAfter) << step.name;
    expectCounts(step.name);
  }
  // With no room left, the next split makes the vector grow.
  block.time_slots_.shrink_to_fit();
  // Each of the ten hours has a piece around minutes 24 to 26, so each cut splits one slot in two:
  // 44+10=54. Hour 10 was already shortened to 10:20-10:30 and still contains the window.
  for (int hour = 10; hour < 20; ++hour) ASSERT_TRUE(block.removeSlot(at(hour, 24), at(hour, 26), 1));
  EXPECT_EQ(block.time_slots_.size(), 54u);
  // Nine shapes of 14 characters and eight spaces between them make the 134 characters compared.
  EXPECT_EQ(shapeOf(block).substr(0, 134),
            "00:00-00:30x1A 02:00-02:30x1A 03:00-03:10x1A 03:20-03:30x1A 04:00-04:30x1A 09:00-09:10x1A "
            "10:20-10:24x1A 10:26-10:30x1A 11:00-11:24x1A");
  expectCounts("split past the reserve");
  // With every slot destroyed, only the local pointers may remain; any other count is a leaked or
  // doubly released reference.
  block.time_slots_.clear();
  EXPECT_EQ(shift.use_count(), 1);
  EXPECT_EQ(parent.use_count(), 1);
}

// Long tails move by their bytes only for the two slot kinds, which declare
// it; a slot kind derived from them moves slot by slot until it declares it.
struct DerivedSlot : TimeSlotWithEfficiency {};
static_assert(libkestrel::IsTriviallyRelocatable<TimeSlot>::value, "");
static_assert(libkestrel::IsTriviallyRelocatable<TimeSlotWithEfficiency>::value, "");
// If the derived kind took the trait over from its base, a member added to it that cannot be moved
// by bytes, such as a pointer into itself, would be broken by a cut.
static_assert(!libkestrel::IsTriviallyRelocatable<DerivedSlot>::value, "");

TEST(TimeBlockV2Test, CutsKeepEverySlotsReferencesCountedOnce) {
  checkCutsKeepReferences<Block>();
  checkCutsKeepReferences<PlainBlock>();
}

// A removal is all or nothing: false must come with an unchanged block and exactly one error
// record. Too few units names the slot that fell short and the part of the request it faced; a
// window with no usable time is reported with its begin, end and units.
TEST(TimeBlockV2Test, RefusedRemovalsChangeNothingAndSayWhy) {
  // Shared by both rows that run short of units: each asks for two units, and the reported part is
  // one hour long in both, 09:00-10:00 and 10:00-11:00.
  const std::string request = ", block count:2, dur:01:00:00, valid,unlock, tags:000, efficiency:1.000000";
  struct Row {
    const char* name;
    const char* block;
    const char* begin;
    const char* end;
    unsigned long need;
    // A string rather than a char pointer, because some rows put the line together from a literal
    // and the request text.
    std::string line;
  };
  const Row rows[] = {
      {"fewer units than asked", "08:00-12:00x1", "09:00", "10:00", 2,
       "sub time error for:当前可用时间块:[2021-03-04 08:00:00,2021-03-04 12:00:00], block count:1, dur:04:00:00, "
       "valid,unlock, tags:000, efficiency:1.000000 - 需要时间块:[2021-03-04 09:00:00,2021-03-04 10:00:00]" +
           request},
      // The request is reported from where the previous slot ended; the
      // first slot, which had the units, is not touched either.
      {"short in the second slot", "08:00-10:00x2 10:00-12:00x1A", "09:00", "11:00", 2,
       "sub time error for:当前可用时间块:[2021-03-04 10:00:00,2021-03-04 12:00:00], block count:1, dur:02:00:00, "
       "valid,unlock,A tags:000, efficiency:1.000000 - 需要时间块:[2021-03-04 10:00:00,2021-03-04 11:00:00]" +
           request},
      {"after the last slot", "08:00-10:00x1", "11:00", "12:00", 1,
       "待删除时间错误,[2021-03-04 11:00:00,2021-03-04 12:00:00 |1]"},
      {"empty block", "", "11:00", "12:00", 3, "待删除时间错误,[2021-03-04 11:00:00,2021-03-04 12:00:00 |3]"},
      {"end before begin", "08:00-12:00x1", "11:00", "09:00", 1,
       "待删除时间错误,[2021-03-04 11:00:00,2021-03-04 09:00:00 |1]"},
  };
  for (const Row& row : rows) {
    Block block = blockOf(row.block);
    // The dump is compared instead of the shape because it also shows efficiency and full dates.
    const std::string before = block.dumpAsString();
    // Starts after the block is built, so the records belong to the removal alone.
    testsupport::LogCapture log;
    EXPECT_FALSE(block.removeSlot(timeText(row.begin), timeText(row.end), row.need)) << row.name;
    EXPECT_EQ(block.dumpAsString(), before) << row.name;
    const auto records = log.records();
    // Has to be an ASSERT: the lines below read records[0], which does not exist if nothing was
    // logged.
    ASSERT_EQ(records.size(), 1u) << row.name << "\n" << log.text();
    EXPECT_EQ(records[0].level, log4cplus::ERROR_LOG_LEVEL) << row.name;
    EXPECT_EQ(records[0].message, row.line) << row.name;
  }
}

TEST(TimeBlockV2Test, GivingTimeBackJoinsOnTheNextRemoval) {
  // A resource's free time is cut from its calendar; what a schedule gives
  // back is cut from the same calendar slot, so it is the same stretch again.
  const auto calendarSlot = boost::make_shared<TimeSlot>();
  Block calendar(at(8), at(12), 3);
  calendar.time_slots_[0].parent = calendarSlot;
  calendar.time_slots_.push_back(calendar.time_slots_[0].newFromThis(at(14), at(16), 3));

  Block free = calendar;
  ASSERT_TRUE(free.removeSlot(at(9), at(10), 1));
  EXPECT_EQ(shapeOf(free), "08:00-09:00x3 09:00-10:00x2 10:00-12:00x3 14:00-16:00x3");

  // The piece is taken from the untouched calendar with one unit, so 2+1 restores the three units
  // while the neighbours stay cut. Joining waits for the next removal.
  free.addSlot(calendar.getTimeBlock(at(9), at(10), 1).time_slots_.at(0));
  EXPECT_EQ(shapeOf(free), "08:00-09:00x3 09:00-10:00x3 10:00-12:00x3 14:00-16:00x3");

  // The removal is in the afternoon, yet the morning joins to 08:00-12:00, because the join also
  // reaches back to what the earlier edits touched.
  ASSERT_TRUE(free.removeSlot(at(15), at(16), 3));
  EXPECT_EQ(shapeOf(free), "08:00-12:00x3 14:00-15:00x3");
  EXPECT_EQ(free.time_slots_[0].parent, calendarSlot);

  // Time given back from another calendar slot, where the free time had
  // none left, stays apart.
  Block other = blockOf("09:00-10:00x3");
  other.time_slots_[0].parent = boost::make_shared<TimeSlot>();
  // Takes all three units, so 09:00-10:00 vanishes and the slot added next fills a gap, bringing
  // its own parent with it.
  ASSERT_TRUE(free.removeSlot(at(9), at(10), 3));
  free.addSlot(other.time_slots_[0]);
  ASSERT_TRUE(free.removeSlot(at(14), at(15), 1));
  // 09:00-10:00 matches its neighbours in everything a shape shows; the different parent alone
  // keeps the three slots apart.
  EXPECT_EQ(shapeOf(free), "08:00-09:00x3 09:00-10:00x3 10:00-12:00x3 14:00-15:00x2");
}

// A removal joins the stretch the block's own edits touched; slots written
// directly, which change the number of slots, make it join the whole block.
TEST(TimeBlockV2Test, ARemovalAfterADirectWriteJoinsTheWholeBlock) {
  Block free = blockOf("08:00-12:00x1 14:00-16:00x1");
  ASSERT_TRUE(free.removeSlot(at(15), at(16), 1));
  // Changes the count from two slots to three behind the block's back. The new slot touches
  // 08:00-12:00, far from the next cut, so a join limited to the edited stretch would leave them
  // as two slots.
  free.time_slots_.insert(free.time_slots_.begin(), slotOf<TimeSlotWithEfficiency>("06:00-08:00x1"));
  ASSERT_TRUE(free.removeSlot(at(14), at(15), 1));
  EXPECT_EQ(shapeOf(free), "06:00-12:00x1");
}

// Works in place on a vector in time order. Two slots join when the first ends where the second
// begins and count, shift, validity, tags and efficiency agree. The lock is not compared: an
// unlocked slot takes in a locked one and the result is unlocked.
TEST(TimeBlockV2Test, MergeJoinsRunsOfEqualTouchingSlots) {
  struct Row {
    const char* name;
    const char* slots;
    const char* expected;
  };
  const Row rows[] = {
      {"nothing", "", ""},
      {"one slot", "08:00-09:00x1", "08:00-09:00x1"},
      {"a run of three", "08:00-09:00x2A 09:00-10:00x2A 10:00-12:00x2A", "08:00-12:00x2A"},
      {"the earlier slot's lock stays", "08:00-09:00x1 09:00-10:00x1L", "08:00-10:00x1"},
      {"two runs", "08:00-09:00x1 09:00-10:00x1 10:00-11:00x2 11:00-12:00x2", "08:00-10:00x1 10:00-12:00x2"},
      {"apart", "08:00-09:00x1 09:30-10:00x1", "08:00-09:00x1 09:30-10:00x1"},
      {"count", "08:00-09:00x1 09:00-10:00x2", "08:00-09:00x1 09:00-10:00x2"},
      {"shift", "08:00-09:00x1A 09:00-10:00x1B 10:00-11:00x1", "08:00-09:00x1A 09:00-10:00x1B 10:00-11:00x1"},
      {"validity", "08:00-09:00x1 09:00-10:00x1i", "08:00-09:00x1 09:00-10:00x1i"},
      {"tags", "08:00-09:00x1 09:00-10:00x1f", "08:00-09:00x1 09:00-10:00x1f"},
  };
  for (const Row& row : rows) {
    Block block = blockOf(row.slots);
    Block::merge(block.time_slots_);
    EXPECT_EQ(shapeOf(block), row.expected) << row.name;
  }

  Block efficiencies = blockOf("08:00-09:00x1 09:00-10:00x1");
  efficiencies.time_slots_[1].efficiency = 0.5;
  Block::merge(efficiencies.time_slots_);
  // The size is checked because a shape would not reveal the differing efficiencies.
  EXPECT_EQ(efficiencies.time_slots_.size(), 2u);

  // Equal shift texts in different strings are the same shift.
  PlainBlock plain = blockOf<PlainBlock>("08:00-09:00x1A 09:00-10:00x1A");
  PlainBlock::merge(plain.time_slots_);
  EXPECT_EQ(shapeOf(plain), "08:00-10:00x1A");
}

// The slot is split into the part before the request, the shared part with fewer units, and the
// part after. A request reaching beyond the slot counts only within it: 07:00-10:00x1 against
// 08:00-12:00x3 gives 08:00-10:00x2 and 10:00-12:00x3. A part with no units left is dropped.
TEST(TimeBlockV2Test, SubCutsOneSlotAroundARequest) {
  struct Row {
    const char* name;
    const char* need;
    const char* expected;
  };
  const Row rows[] = {
      {"inside", "09:00-10:00x1", "08:00-09:00x3A 09:00-10:00x2A 10:00-12:00x3A"},
      {"everything", "08:00-12:00x3", ""},
      {"over the begin", "07:00-10:00x1", "08:00-10:00x2A 10:00-12:00x3A"},
      {"over the end, all units", "11:00-13:00x3", "08:00-11:00x3A"},
  };
  // Locked on purpose: no expected piece has an L, so the cut must clear the lock.
  const Block block = blockOf("08:00-12:00x3AL");
  for (const Row& row : rows) {
    const auto pieces = block.sub(block.time_slots_[0], blockOf(row.need).time_slots_.at(0));
    // Copying into a vector selects the vector overload of shapeOf; the other one would look for
    // time_slots_ on the returned pieces.
    EXPECT_EQ(shapeOf(std::vector<TimeSlotWithEfficiency>(pieces.begin(), pieces.end())), row.expected) << row.name;
  }
}

}  // namespace
