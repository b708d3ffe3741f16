/*
 * Pins down how calendar time slots take up work, merge, split and print. Placement calls take the
 * remaining work by reference: they return the time reached and leave in that variable whatever
 * did not fit, so many tests check the two together. The efficiency variant converts between work
 * and slot time, where time is work divided by efficiency. Times come from at(hour), which the
 * expected texts show to lie on 2021-03-04.
 */
#include "libkestrel/backtrace/ThrowWithTrace.h"
#include "libkestrel/time/TimeSlot.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

using namespace testsupport::timenames;
using testsupport::at;
using utility::TimeSlot;
using utility::TimeSlotWithEfficiency;

// Builds a slot between two whole hours with a stored dur of zero; the defaults give one valid
// block with no shift and no parent.
TimeSlot slot(int fromHour, int toHour, unsigned long count = 1, bool valid = true,
              boost::shared_ptr<std::string> shift = {}, boost::shared_ptr<TimeSlot> parent = {}) {
  return TimeSlot(at(fromHour), at(toHour), count, valid, shift, time_duration(0, 0, 0), parent);
}

// One valid block without shift or parent, so that efficiency is the only attribute that varies
// between such slots.
TimeSlotWithEfficiency effSlot(int fromHour, int toHour, double efficiency) {
  return TimeSlotWithEfficiency(at(fromHour), at(toHour), 1, true, efficiency, {}, time_duration(0, 0, 0), {});
}

// One placement: the work asked for, the time it should reach and the work that should be left
// over.
struct PlacementCase {
  int fromHour;  // where the placement starts (forwards) or ends (backwards)
  time_duration work;
  ptime expected;
  time_duration left;
};

TEST(CalendarTimeSlotTest, PlacesWorkForwardsAndKeepsTheRemainder) {
  const TimeSlot s = slot(8, 12);
  // From 8 to 12 there are 4 hours. With 5 hours of work the slot is used up to 12 and 1 hour
  // remains; starting at 12 nothing fits, so the hour comes back whole. Zero work ends where it
  // starts.
  const std::vector<PlacementCase> cases = {
      {8, hours(3), at(11), hours(0)},  {8, hours(5), at(12), hours(1)},
      {8, hours(4), at(12), hours(0)},  {10, hours(1), at(11), hours(0)},
      {12, hours(1), at(12), hours(1)}, {8, hours(0), at(8), hours(0)},
  };
  for (const PlacementCase& c : cases) {
    // A fresh copy for each case, because the call overwrites its argument.
    time_duration remaining = c.work;
    EXPECT_EQ(s.getEndTime(at(c.fromHour), remaining), c.expected) << c.fromHour << " " << c.work;
    EXPECT_EQ(remaining, c.left) << c.fromHour << " " << c.work;
  }
  // Without a start time the placement runs from the slot's own begin, so this matches the {8, 5
  // h} case.
  time_duration remaining = hours(5);
  EXPECT_EQ(s.getEndTime(remaining), at(12));
  EXPECT_EQ(remaining, hours(1));
}

TEST(CalendarTimeSlotTest, PlacesWorkBackwardsAndKeepsTheRemainder) {
  const TimeSlot s = slot(8, 12);
  // The mirror image: work is laid from the given end towards 8. Ending at 10 leaves 2 hours of
  // room, so 3 hours of work reach 8 with 1 hour left.
  const std::vector<PlacementCase> cases = {
      {12, hours(3), at(9), hours(0)},  {12, hours(5), at(8), hours(1)},
      {12, hours(4), at(8), hours(0)},  {10, hours(3), at(8), hours(1)},
      {8, hours(1), at(8), hours(1)},
  };
  for (const PlacementCase& c : cases) {
    time_duration remaining = c.work;
    EXPECT_EQ(s.getBeginTime(at(c.fromHour), remaining), c.expected) << c.fromHour << " " << c.work;
    EXPECT_EQ(remaining, c.left) << c.fromHour << " " << c.work;
  }
  // Without an end time the placement starts from the slot's own end: 12 minus 3 hours is 9.
  time_duration remaining = hours(3);
  EXPECT_EQ(s.getBeginTime(remaining), at(9));
  EXPECT_EQ(remaining, hours(0));
}

TEST(CalendarTimeSlotTest, InvalidSlotTakesNoWorkAndLockedSlotHasNoDuration) {
  // An invalid slot is passed over: the forward call answers its end, the backward call its begin,
  // and the remaining work stays untouched, so a caller can carry it to the next slot.
  const TimeSlot invalid = slot(8, 12, 0, false);
  time_duration remaining = hours(2);
  EXPECT_EQ(invalid.getEndTime(at(8), remaining), at(12));
  EXPECT_EQ(remaining, hours(2));
  EXPECT_EQ(invalid.getBeginTime(at(12), remaining), at(8));
  EXPECT_EQ(remaining, hours(2));
  // An invalid slot is never asked to lie around the start.
  EXPECT_EQ(invalid.getEndTime(at(20), remaining), at(12));
  EXPECT_EQ(invalid.getDur(), hours(0));
  // An invalid slot agrees to any block demand here, although its own count is 0.
  EXPECT_TRUE(invalid.hasNeedBlock(1000));

  // The 2 hours in remaining are still those from the invalid slot above, which is why the
  // placement below ends at 10.
  TimeSlot locked = slot(8, 12, 2);
  locked.locked = true;
  EXPECT_EQ(locked.getDur(), hours(0));
  // The lock only hides the length; placing through it still works.
  EXPECT_EQ(locked.getEndTime(at(8), remaining), at(10));
  EXPECT_EQ(remaining, hours(0));

  EXPECT_EQ(slot(8, 12, 2).getDur(), hours(4));
  // The block count is an inclusive limit: 2 blocks satisfy a demand for 2, but not for 3.
  EXPECT_TRUE(slot(8, 12, 2).hasNeedBlock(2));
  EXPECT_FALSE(slot(8, 12, 2).hasNeedBlock(3));
}

TEST(CalendarTimeSlotDeathTest, PlacementFromOutsideTheSlotIsAProgrammingError) {
  const TimeSlot s = slot(8, 12);
  time_duration remaining = hours(1);
  // The pattern is the text of the assertion's condition, so rewording that condition, or building
  // with assertions off, breaks this test.
  EXPECT_DEATH(s.getEndTime(at(7), remaining), "begin_time >= begin_time_ && begin_time <= end_time_");
  EXPECT_DEATH(s.getBeginTime(at(13), remaining), "end_time >= begin_time_ && end_time <= end_time_");
}

TEST(CalendarTimeSlotTest, ConstructionRefusesAnEndBeforeTheBegin) {
  // Equal begin and end are accepted; a slot may have zero length.
  EXPECT_NO_THROW(slot(8, 8));
  // One second is the smallest step the message can show, and it already counts as reversed.
  const testsupport::Thrown reversed = testsupport::thrownBy(
      [] { TimeSlot(at(8), at(8) - seconds(1), 1, true, {}, time_duration(0, 0, 0), {}); });
  ASSERT_NE(reversed.as<std::runtime_error>(), nullptr);
  EXPECT_EQ(reversed.what, "时间范围错误，开始时间:2021-03-04 08:00:00 晚于结束时间:2021-03-04 07:59:59");
  // The refusal must carry a stack trace as well as the text.
  EXPECT_NE(boost::get_error_info<libkestrel::traced>(*reversed.as<std::runtime_error>()), nullptr);
  // Positive infinity compares later than every ordinary time, so the same check catches it and
  // prints it as +infinity.
  const testsupport::Thrown unbounded = testsupport::thrownBy(
      [] { TimeSlot(ptime(boost::posix_time::pos_infin), at(8), 1, true, {}, time_duration(0, 0, 0), {}); });
  EXPECT_NE(unbounded.as<std::runtime_error>(), nullptr);
  EXPECT_EQ(unbounded.what, "时间范围错误，开始时间:+infinity 晚于结束时间:2021-03-04 08:00:00");
  // Cutting a piece goes through the same range check, for both slot types.
  EXPECT_THROW(slot(8, 12).newFromThis(at(10), at(9), 1), std::runtime_error);
  EXPECT_THROW(effSlot(8, 12, 0.5).newFromThis(at(10), at(9), 1, true), std::runtime_error);
}

TEST(CalendarTimeSlotTest, DefaultSlotIsOneValidUnitWithoutTimes) {
  // Times are unset rather than zero, and efficiency starts at nominal speed, 1.0.
  const TimeSlotWithEfficiency s;
  EXPECT_TRUE(s.begin_time_.is_not_a_date_time());
  EXPECT_TRUE(s.end_time_.is_not_a_date_time());
  EXPECT_EQ(s.blockCount, 1u);
  EXPECT_TRUE(s.valid);
  EXPECT_FALSE(s.locked);
  EXPECT_TRUE(s.tags.none());
  EXPECT_EQ(s.efficiency, 1.0);
}

TEST(CalendarTimeSlotTest, MergesTouchingNeighboursInEitherOrder) {
  TimeSlot early = slot(8, 12);
  // The argument lies after the slot, so the end moves from 12 to 14 and the begin stays.
  ASSERT_TRUE(early.merge(slot(12, 14)));
  EXPECT_EQ(early.begin_time_, at(8));
  EXPECT_EQ(early.end_time_, at(14));

  TimeSlot late = slot(12, 14);
  // The argument lies before the slot, so this time the begin moves.
  ASSERT_TRUE(late.merge(slot(8, 12)));
  EXPECT_EQ(late.begin_time_, at(8));
  EXPECT_EQ(late.end_time_, at(14));

  // Equal shift texts in different strings, a shared parent, and differing
  // lock flags and durations still merge.
  auto parent = boost::make_shared<TimeSlot>(slot(0, 23));
  TimeSlot a = slot(8, 12, 2, true, boost::make_shared<std::string>("day"), parent);
  TimeSlot b = slot(12, 14, 2, true, boost::make_shared<std::string>("day"), parent);
  b.locked = true;
  b.dur = hours(7);
  EXPECT_TRUE(a.merge(b));
  EXPECT_EQ(a.end_time_, at(14));
  // The merged slot keeps its own lock flag and dur; those of the absorbed slot are dropped.
  EXPECT_FALSE(a.locked);
  EXPECT_EQ(a.dur, hours(0));
}

// Each row differs from a mergeable pair in one respect. The two parent objects have equal
// contents but are separate objects, so parents must be compared by identity, whereas shift names
// are compared by text. Overlap is refused just like a gap: the edges have to meet exactly.
TEST(CalendarTimeSlotTest, AnyDifferingAttributeOrAGapPreventsMerging) {
  auto day = boost::make_shared<std::string>("day");
  TimeSlot frozen = slot(12, 14);
  frozen.tags.set(TimeSlot::frozen);
  const struct {
    const char* what;
    TimeSlot base;
    TimeSlot other;
  } cases[] = {
      {"gap", slot(8, 12), slot(13, 14)},
      {"overlap", slot(8, 12), slot(10, 14)},
      {"shift name", slot(8, 12, 1, true, day), slot(12, 14, 1, true, boost::make_shared<std::string>("night"))},
      {"shift only on one", slot(8, 12, 1, true, day), slot(12, 14)},
      {"shift only on other", slot(8, 12), slot(12, 14, 1, true, day)},
      {"block count", slot(8, 12, 1), slot(12, 14, 2)},
      {"valid flag", slot(8, 12, 1, true), slot(12, 14, 1, false)},
      {"tags", slot(8, 12), frozen},
      {"parent", slot(8, 12, 1, true, {}, boost::make_shared<TimeSlot>(slot(0, 23))),
       slot(12, 14, 1, true, {}, boost::make_shared<TimeSlot>(slot(0, 23)))},
      {"parent only on one", slot(8, 12, 1, true, {}, boost::make_shared<TimeSlot>(slot(0, 23))), slot(12, 14)},
  };
  for (const auto& c : cases) {
    // Merging works on a copy, so c.base still holds the times from before and can prove that a
    // refused merge changed nothing.
    TimeSlot base = c.base;
    EXPECT_FALSE(base.merge(c.other)) << c.what;
    EXPECT_EQ(base.begin_time_, c.base.begin_time_) << c.what;
    EXPECT_EQ(base.end_time_, c.base.end_time_) << c.what;
  }
}

TEST(CalendarTimeSlotTest, FrozenSlotIsValidOnlyForRequestsThatAcceptFrozen) {
  TimeSlot frozen = slot(8, 12);
  frozen.tags.set(TimeSlot::frozen);
  TimeSlot frozenInvalid = slot(8, 12, 1, false);
  frozenInvalid.tags.set(TimeSlot::frozen);
  // The set lists the tags a caller is willing to accept on a slot.
  const std::unordered_set<TimeSlot::Tag> none;
  const std::unordered_set<TimeSlot::Tag> acceptFrozen = {TimeSlot::frozen};

  EXPECT_TRUE(slot(8, 12).isValid(none));
  EXPECT_FALSE(frozen.isValid(none));
  EXPECT_TRUE(frozen.isValid(acceptFrozen));
  // Accepting frozen lifts only the tag's restriction; a slot whose valid flag is false stays
  // unusable, with or without the tag.
  EXPECT_FALSE(slot(8, 12, 1, false).isValid(acceptFrozen));
  EXPECT_FALSE(frozenInvalid.isValid(acceptFrozen));
  // The other tag positions restrict nothing.
  TimeSlot other = slot(8, 12);
  other.tags.set(TimeSlot::reserved0);
  EXPECT_TRUE(other.isValid(none));
}

TEST(CalendarTimeSlotTest, OrdersByBeginThenEnd) {
  // Two slots share begin 8, so the end has to decide between them, and the zero-length slot at 9
  // sorts by its begin like the rest.
  std::vector<TimeSlot> slots = {slot(10, 12), slot(8, 12), slot(8, 9), slot(9, 9)};
  std::sort(slots.begin(), slots.end(), TimeSlot::compareLess);
  const std::vector<std::pair<int, int>> expected = {{8, 9}, {8, 12}, {9, 9}, {10, 12}};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(slots[i].begin_time_, at(expected[i].first)) << i;
    EXPECT_EQ(slots[i].end_time_, at(expected[i].second)) << i;
  }
  // Equal slots must not count as less than each other: std::sort relies on a strict ordering.
  EXPECT_FALSE(slot(8, 9) < slot(8, 9));
}

TEST(CalendarTimeSlotTest, PiecesKeepTheAttributesButNotTheLock) {
  auto shift = boost::make_shared<std::string>("day");
  auto parent = boost::make_shared<TimeSlot>(slot(0, 23));
  // Every attribute is set to something other than its default, so one that is not carried over to
  // the piece shows up.
  TimeSlotWithEfficiency source(at(8), at(12), 4, false, 0.5, shift, hours(3), parent);
  source.tags.set(TimeSlot::frozen);
  source.locked = true;

  // With only times and a block count given, the piece inherits valid and dur. The dur stays at
  // the source's 3 hours although the piece is 1 hour long, as the field is copied and not
  // recomputed.
  const TimeSlotWithEfficiency piece = source.newFromThis(at(9), at(10), 2);
  EXPECT_EQ(piece.begin_time_, at(9));
  EXPECT_EQ(piece.end_time_, at(10));
  EXPECT_EQ(piece.blockCount, 2u);
  EXPECT_FALSE(piece.valid);
  EXPECT_FALSE(piece.locked);
  EXPECT_EQ(piece.shift, shift);
  EXPECT_EQ(piece.parent, parent);
  EXPECT_EQ(piece.dur, hours(3));
  EXPECT_EQ(piece.tags, source.tags);
  EXPECT_EQ(piece.efficiency, 0.5);

  // The further arguments replace, in order, the valid flag, the dur and the efficiency; those
  // left out still come from the source.
  EXPECT_TRUE(source.newFromThis(at(9), at(10), 2, true).valid);
  EXPECT_EQ(source.newFromThis(at(9), at(10), 2, true, hours(1)).dur, hours(1));
  const TimeSlotWithEfficiency faster = source.newFromThis(at(9), at(10), 2, true, hours(1), 1.25);
  EXPECT_EQ(faster.efficiency, 1.25);
  EXPECT_EQ(faster.parent, parent);

  // The cast picks the base class's version, whose piece is a plain TimeSlot without an
  // efficiency.
  const TimeSlot plainPiece = static_cast<const TimeSlot&>(source).newFromThis(at(9), at(11), 1);
  EXPECT_EQ(plainPiece.tags, source.tags);
  EXPECT_FALSE(plainPiece.locked);
  EXPECT_EQ(plainPiece.shift, shift);
}

TEST(CalendarTimeSlotTest, DumpsOneLine) {
  // The printed dur is the slot's effective length, 4 hours here, and not the stored field, which
  // slot() sets to zero. In the tags text frozen is the leftmost digit and reserved0 the
  // rightmost.
  TimeSlot s = slot(8, 12, 1, true, boost::make_shared<std::string>("dayShift"));
  s.tags.set(TimeSlot::frozen);
  EXPECT_EQ(s.dumpAsString(),
            "[2021-03-04 08:00:00,2021-03-04 12:00:00], block count:1, dur:04:00:00, valid,unlock,dayShift tags:100");

  // An invalid, locked slot prints a zero length, and without a shift the name is simply left out
  // between the commas and the tags.
  TimeSlotWithEfficiency e(at(8), at(12), 3, false, 0.5, {}, hours(0), {});
  e.locked = true;
  e.tags.set(TimeSlot::reserved0);
  EXPECT_EQ(e.dumpAsString(),
            "[2021-03-04 08:00:00,2021-03-04 12:00:00], block count:3, dur:00:00:00, invalid,locked, tags:001, "
            "efficiency:0.500000");

  // A slot still waiting for its times is dumped, not refused.
  EXPECT_EQ(TimeSlot().dumpAsString(),
            "[not-a-date-time,not-a-date-time], block count:1, dur:not-a-date-time, valid,unlock, tags:000");
}

TEST(TimeSlotWithEfficiencyTest, PlacesNominalWorkForwardsAndBackwards) {
  // At 0.5 each hour of work takes 2 hours, so the 4-hour slot holds 2 hours of work. With 3 hours
  // it fills up and 1 hour remains; backwards, 30 minutes take 1 hour and reach 11. The remainder
  // is counted in work, not in slot time.
  const TimeSlotWithEfficiency half = effSlot(8, 12, 0.5);
  const struct {
    bool forwards;
    time_duration work;
    ptime expected;
    time_duration left;
  } cases[] = {
      {true, hours(2), at(12), hours(0)},  {true, hours(3), at(12), hours(1)},
      {true, hours(1), at(10), hours(0)},  {false, hours(2), at(8), hours(0)},
      {false, hours(3), at(8), hours(1)},  {false, minutes(30), at(11), hours(0)},
  };
  for (const auto& c : cases) {
    time_duration remaining = c.work;
    const ptime t = c.forwards ? half.getEndTimeWithEfficiency(at(8), remaining)
                               : half.getBeginTimeWithEfficiency(at(12), remaining);
    EXPECT_EQ(t, c.expected) << c.forwards << " " << c.work;
    EXPECT_EQ(remaining, c.left) << c.forwards << " " << c.work;
  }

  // Faster than nominal: 4 h of work take 2 h of slot time.
  time_duration remaining = hours(4);
  EXPECT_EQ(effSlot(8, 12, 2.0).getEndTimeWithEfficiency(remaining), at(10));
  EXPECT_EQ(remaining, hours(0));
  // At 2.0 the 4-hour slot does 8 of the 10 hours, leaving 2.
  remaining = hours(10);
  EXPECT_EQ(effSlot(8, 12, 2.0).getBeginTimeWithEfficiency(remaining), at(8));
  EXPECT_EQ(remaining, hours(2));

  // 0.3: 2 h of work need 6 h 40 min; the 4 h slot does 1 h 12 min of it.
  remaining = hours(2);
  EXPECT_EQ(effSlot(8, 12, 0.3).getEndTimeWithEfficiency(at(8), remaining), at(12));
  EXPECT_EQ(remaining, minutes(48));
}

TEST(TimeSlotWithEfficiencyTest, ConvertsAtWholeMillisecondsExceptAtNominalSpeed) {
  const TimeSlotWithEfficiency half = effSlot(8, 12, 0.5);
  // Below a millisecond the work is lost at any efficiency but 1.0.
  time_duration remaining = hours(1) + microseconds(700);
  EXPECT_EQ(half.getEndTimeWithEfficiency(at(8), remaining), at(10));
  EXPECT_EQ(remaining, hours(0));

  // At 1.0 placement does no conversion: 4 hours are taken off and the microseconds survive in the
  // remainder.
  remaining = hours(5) + microseconds(700);
  EXPECT_EQ(effSlot(8, 12, 1.0).getEndTimeWithEfficiency(at(8), remaining), at(12));
  EXPECT_EQ(remaining, hours(1) + microseconds(700));

  // Results are truncated, not rounded: 10 ms / 3 gives 3 ms, and 10 ms * 0.55 = 5.5 ms gives 5
  // ms. Called directly, fromEfficiencyDur drops microseconds even at 1.0; the exact path belongs
  // to placement.
  EXPECT_EQ(half.toEfficiencyDur(milliseconds(10), 3.0), milliseconds(3));
  EXPECT_EQ(half.fromEfficiencyDur(seconds(1) + microseconds(999), 1.0), seconds(1));
  EXPECT_EQ(half.fromEfficiencyDur(milliseconds(10), 0.55), milliseconds(5));
  EXPECT_EQ(half.getDurWithEfficiency(), hours(2));
  // 4 hours are 14,400,000 ms; times 0.3333 that is 4,799,520 ms.
  EXPECT_EQ(effSlot(8, 12, 0.3333).getDurWithEfficiency(), milliseconds(4799520));
  EXPECT_EQ(TimeSlotWithEfficiency(at(8), at(12), 1, false, 0.5, {}, hours(0), {}).getDurWithEfficiency(), hours(0));
}

TEST(TimeSlotWithEfficiencyTest, ConversionsSaturateInsteadOfWrapping) {
  const TimeSlotWithEfficiency s = effSlot(8, 12, 0.5);
  // Work at efficiency 0 would take forever, so the result is an infinity with the sign of the
  // work. Special values such as not_a_date_time pass through unchanged.
  EXPECT_TRUE(s.toEfficiencyDur(hours(1), 0.0).is_pos_infinity());
  EXPECT_TRUE(s.toEfficiencyDur(-hours(1), 0.0).is_neg_infinity());
  EXPECT_TRUE(s.fromEfficiencyDur(time_duration(boost::posix_time::not_a_date_time), 0.5).is_not_a_date_time());
  EXPECT_EQ(s.toEfficiencyDur(-hours(1), 0.5), -hours(2));
  // A slot of no efficiency passes its whole time without finishing the work.
  time_duration remaining = hours(1);
  EXPECT_EQ(effSlot(8, 12, 0.0).getEndTimeWithEfficiency(at(8), remaining), at(12));
  // Only a lower bound is checked: the work left must not have shrunk.
  EXPECT_FALSE(remaining < hours(1));
  // ... and no work still ends where it starts.
  remaining = hours(0);
  EXPECT_EQ(effSlot(8, 12, 0.0).getEndTimeWithEfficiency(at(9), remaining), at(9));
  EXPECT_EQ(remaining, hours(0));
  // 300 microseconds truncate to 0 ms before the division, so this counts as no work and gives
  // zero instead of infinity.
  EXPECT_EQ(s.toEfficiencyDur(microseconds(300), 0.0), hours(0));
}

TEST(TimeSlotWithEfficiencyTest, MergesOnlyEqualEfficiencies) {
  TimeSlotWithEfficiency a = effSlot(8, 12, 0.5);
  EXPECT_TRUE(a.merge(effSlot(12, 14, 0.5)));
  EXPECT_EQ(a.end_time_, at(14));

  TimeSlotWithEfficiency b = effSlot(8, 12, 0.5);
  EXPECT_FALSE(b.merge(effSlot(12, 14, 0.6)));
  EXPECT_EQ(b.end_time_, at(12));

  TimeSlotWithEfficiency c = effSlot(8, 12, 0.5);
  TimeSlotWithEfficiency other = effSlot(12, 14, 0.5);
  // The efficiencies match here, so the refusal comes from the block count: the base slot's
  // conditions still apply.
  other.blockCount = 2;
  EXPECT_FALSE(c.merge(other));

  // Only efficiency and the valid flag count as "same"; the shift does not.
  TimeSlotWithEfficiency named = effSlot(12, 14, 0.5);
  named.shift = boost::make_shared<std::string>("night");
  EXPECT_TRUE(effSlot(8, 12, 0.5).isSameWithoutTime(named));
  EXPECT_FALSE(effSlot(8, 12, 0.5).isSameWithoutTime(effSlot(8, 12, 0.6)));
  // Different times, block count and shift still count as the same. This is looser than merge, so
  // it cannot stand in for a merge check.
  EXPECT_TRUE(slot(8, 12).isSameWithoutTime(slot(13, 14, 5, true, boost::make_shared<std::string>("x"))));
  EXPECT_FALSE(slot(8, 12).isSameWithoutTime(slot(8, 12, 1, false)));
}

}  // namespace
