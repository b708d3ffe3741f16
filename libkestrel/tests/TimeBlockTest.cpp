/*
 * Pins the behaviour of TimeBlock, a list of time slots, through its editing, searching, per-day
 * and dumping calls. Tests build a block either by editing calls, which merge and reject bad
 * input, or from a vector of slots, which keeps them exactly as given, even touching, unordered or
 * reversed. Results are mostly flattened back to plain begin/end pairs and compared in order. Bad
 * input shows up in three ways that must stay distinct: an exception, a failed assertion that ends
 * the process, or an error log followed by a normal result.
 */
#include "libkestrel/time/TimeBlock.h"
#include "libkestrel/utility/StringIndent.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <log4cplus/loglevel.h>

#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using namespace testsupport::timenames;
using libkestrel::TimeBlock;
using libkestrel::TimeSlot;
using testsupport::at;
using testsupport::day;
using testsupport::onDay;

using Ranges = std::vector<std::pair<ptime, ptime>>;

// Keeps the slots in stored order and does no merging, so a comparison also catches wrong order or
// two touching slots that should have been one.
Ranges rangesOf(const TimeBlock& block) {
  Ranges out;
  for (const TimeSlot& s : block.timeslots) {
    out.emplace_back(s.time_begin, s.time_end);
  }
  return out;
}

// Goes through the vector constructor on purpose: building with addTimeBlock would merge touching
// slots and throw on reversed ones, and the tests on touching, unordered and reversed slots would
// lose their input.
TimeBlock blockOf(const Ranges& ranges) {
  std::vector<TimeSlot> slots;
  for (const auto& r : ranges) {
    slots.emplace_back(r.first, r.second);
  }
  return TimeBlock(std::move(slots));
}

TEST(TimeBlockTest, AddingMergesEverythingThatOverlapsOrTouches) {
  TimeBlock block;
  block.addTimeBlock(at(8), at(10));
  block.addTimeBlock(at(10), at(12));
  EXPECT_EQ(rangesOf(block), (Ranges{{at(8), at(12)}}));
  block.addTimeBlock(at(13), at(14));
  EXPECT_EQ(rangesOf(block), (Ranges{{at(8), at(12)}, {at(13), at(14)}}));
  // 07:00-13:30 covers the first slot and ends inside the second, so both collapse into one that
  // keeps the later end, 14:00.
  block.addTimeBlock(at(7), at(13, 30));
  EXPECT_EQ(rangesOf(block), (Ranges{{at(7), at(14)}}));

  // Inside an existing slot, before the first and after the last.
  block.addTimeBlock(at(9), at(10));
  // An hour remains free on the inner side of this slot and two hours before the 16:00 one, so
  // neither may join 07:00-14:00.
  block.addTimeBlock(at(5), at(6));
  block.addTimeBlock(at(16), at(17));
  EXPECT_EQ(rangesOf(block), (Ranges{{at(5), at(6)}, {at(7), at(14)}, {at(16), at(17)}}));

  // The two slots of the other block fill exactly the gaps 06:00-07:00 and 14:00-16:00; as
  // touching is enough to merge, all five pieces become 05:00-17:00.
  TimeBlock other(at(6), at(7));
  other.addTimeBlock(at(14), at(16));
  block.addTimeBlocks(other);
  EXPECT_EQ(rangesOf(block), (Ranges{{at(5), at(17)}}));
}

TEST(TimeBlockTest, AddingAnEmptyOrReversedStretch) {
  TimeBlock block(at(8), at(10));
  // A zero-length stretch is ignored without an error, whereas a reversed one throws.
  block.addTimeBlock(at(11), at(11));
  EXPECT_EQ(rangesOf(block), (Ranges{{at(8), at(10)}}));
  const testsupport::Thrown reversed = testsupport::thrownBy([&] { block.addTimeBlock(at(12), at(11)); });
  EXPECT_NE(reversed.as<std::runtime_error>(), nullptr);
  // The message is begin followed directly by end, with no separator between the two times.
  EXPECT_EQ(reversed.what, "2021-03-04 12:00:002021-03-04 11:00:00");
  // The throwing call must leave the block as it was.
  EXPECT_EQ(rangesOf(block), (Ranges{{at(8), at(10)}}));
  EXPECT_THROW(TimeBlock(at(12), at(11)), std::runtime_error);
  // The two-time constructor follows the same rules as addTimeBlock: reversed throws, zero length
  // gives a block with no slots.
  EXPECT_TRUE(TimeBlock(at(12), at(12)).timeslots.empty());
}

TEST(TimeBlockTest, RemovingCutsHeadsAndTails) {
  // Each row is cut out of a fresh 08:00-12:00 slot. Ranges that only touch an edge, such as
  // 12:00-13:00, change nothing, and an exact or wider match leaves no slot at all.
  const struct {
    ptime begin, end;
    Ranges expected;
  } cases[] = {
      {at(9), at(10), {{at(8), at(9)}, {at(10), at(12)}}},
      {at(12), at(13), {{at(8), at(12)}}},
      {at(7), at(8), {{at(8), at(12)}}},
      {at(7), at(13), {}},
      {at(8), at(12), {}},
      {at(7), at(9), {{at(9), at(12)}}},
      {at(11), at(13), {{at(8), at(11)}}},
      // An empty range inside a slot splits it into two that touch.
      {at(10), at(10), {{at(8), at(10)}, {at(10), at(12)}}},
  };
  for (const auto& c : cases) {
    TimeBlock block(at(8), at(12));
    block.removeTimeBlock(c.begin, c.end);
    // The label is the dump of the removed range, so for the zero-length row it is blank.
    EXPECT_EQ(rangesOf(block), c.expected) << libkestrel::TimeBlock(c.begin, c.end).dumpAsString();
  }

  TimeBlock block = blockOf({{at(8), at(10)}, {at(11), at(13)}, {at(14), at(16)}});
  // One removed slot can cut two existing ones: 09:00-11:30 takes the tail of the first and the
  // head of the second, while 15:00-17:00 trims only the third.
  block.removeTimeBlock(blockOf({{at(9), at(11, 30)}, {at(15), at(17)}}));
  EXPECT_EQ(rangesOf(block), (Ranges{{at(8), at(9)}, {at(11, 30), at(13)}, {at(14), at(15)}}));
}

TEST(TimeBlockTest, IntersectionsAndOverlaps) {
  TimeBlock::Range common;
  EXPECT_TRUE(TimeBlock::intersection({at(8), at(12)}, {at(10), at(14)}, &common));
  EXPECT_EQ(common, TimeBlock::Range(at(10), at(12)));
  // The static form treats ranges as closed: sharing just the instant 12:00 counts and yields a
  // zero-length range. The member functions below do not count such contact.
  EXPECT_TRUE(TimeBlock::intersection({at(8), at(12)}, {at(12), at(14)}, &common));
  EXPECT_EQ(common, TimeBlock::Range(at(12), at(12)));
  // Preset to a marker value to show that the output is left untouched when there is no
  // intersection.
  common = {at(1), at(2)};
  EXPECT_FALSE(TimeBlock::intersection({at(8), at(12)}, {at(13), at(14)}, &common));
  EXPECT_EQ(common, TimeBlock::Range(at(1), at(2)));

  const TimeBlock block = blockOf({{at(8), at(10)}, {at(11), at(13)}});
  EXPECT_EQ(rangesOf(block.intersection(at(9), at(12))), (Ranges{{at(9), at(10)}, {at(11), at(12)}}));
  // 10:00-11:00 is exactly the gap; it touches a slot at both ends, yet no zero-length pieces are
  // returned.
  EXPECT_TRUE(block.intersection(at(10), at(11)).timeslots.empty());
  EXPECT_TRUE(block.hasIntersection(at(9, 59), at(10)));
  EXPECT_FALSE(block.hasIntersection(at(10), at(11)));
  EXPECT_TRUE(block.overlap(at(9), at(9, 30)));
  EXPECT_FALSE(block.overlap(at(13), at(14)));
  EXPECT_FALSE(block.overlap(at(6), at(8)));
  EXPECT_FALSE(block.overlap(at(10), at(11)));
  EXPECT_FALSE(TimeBlock().overlap(at(1), at(2)));
  EXPECT_FALSE(TimeBlock().hasIntersection(at(1), at(2)));
}

TEST(TimeBlockTest, HaveBlockAndCompleteDays) {
  const TimeBlock block(at(8), at(12));
  // Without a duration the whole window must be covered, so starting one minute early is enough to
  // fail.
  EXPECT_TRUE(block.haveBlock(at(8), at(12)));
  EXPECT_FALSE(block.haveBlock(at(7, 59), at(12)));
  // With a duration, only the part of the window inside a slot has to be that long: 07:00-13:00
  // meets the slot for exactly 4 hours, and one microsecond more is refused.
  EXPECT_TRUE(block.haveBlock(at(7), at(13), hours(4)));
  EXPECT_FALSE(block.haveBlock(at(7), at(13), hours(4) + microseconds(1)));
  EXPECT_TRUE(block.haveBlock(at(12), at(13), hours(0)));  // touching satisfies zero
  EXPECT_FALSE(block.haveBlock(at(13), at(14), hours(0)));

  // Whole days here are 2 and 3 in the first slot and 5 and 6 in the second; days 1, 4 and 7 are
  // partial or free.
  const TimeBlock days = blockOf({{onDay(1, 8), onDay(4, 0)}, {onDay(5, 0), onDay(7, 12)}});
  EXPECT_TRUE(days.haveFullDay(day(2)));
  EXPECT_TRUE(days.haveFullDay(day(3)));
  EXPECT_FALSE(days.haveFullDay(day(1)));
  EXPECT_FALSE(days.haveFullDay(day(4)));
  EXPECT_TRUE(days.haveFullDay(day(6)));
  EXPECT_TRUE(days.haveCompleteDays(onDay(1, 0), onDay(9, 0), 2));
  // Four whole days lie in the range, but the days must be consecutive within a slot, and the
  // longest run is two.
  EXPECT_FALSE(days.haveCompleteDays(onDay(1, 0), onDay(9, 0), 3));
  // Starting at 01:00 leaves day 3 whole in the first slot, and day 5 in the second.
  EXPECT_FALSE(days.haveCompleteDays(onDay(2, 1), onDay(6, 12), 2));
  EXPECT_TRUE(days.haveCompleteDays(onDay(5, 0), onDay(9, 0), 2));
  // With no slots the answer is false even when zero days are asked for.
  EXPECT_FALSE(TimeBlock().haveCompleteDays(onDay(1, 0), onDay(9, 0), 0));
  const TimeBlock unbounded = blockOf({{onDay(1, 8), ptime(boost::posix_time::pos_infin)}});
  EXPECT_TRUE(unbounded.haveCompleteDays(onDay(1, 0), ptime(boost::posix_time::pos_infin), 1000));
}

TEST(TimeBlockTest, TotalDurations) {
  const TimeBlock block = blockOf({{at(8), at(10)}, {at(10, 30), at(12)}});
  EXPECT_EQ(block.getTotalDur(), hours(3) + minutes(30));
  EXPECT_EQ(TimeBlock().getTotalDur(), hours(0));
  // 09:00-10:00 gives one hour and 10:30-11:00 half an hour; the gap between them is not counted.
  EXPECT_EQ(block.getTotalDur(at(9), at(11)), hours(1) + minutes(30));
  EXPECT_EQ(block.getTotalDur(at(12), at(13)), hours(0));
  EXPECT_EQ(block.getTotalDur(at(6), at(8)), hours(0));

  const TimeBlock days = blockOf({{onDay(1, 20), onDay(3, 2)}});
  // The date overload includes both end days in full: day 1 gives 20:00 to midnight, and days 2 to
  // 3 give 24 + 2 = 26 hours.
  EXPECT_EQ(days.getTotalDur(day(1), day(1)), hours(4));
  EXPECT_EQ(days.getTotalDur(day(2), day(3)), hours(26));
  EXPECT_EQ(days.getTotalDur(day(4), day(5)), hours(0));
}

// The patterns are the text of the asserted conditions, so renaming a parameter in one of them
// breaks this test. EXPECT_DEATH runs its statement in a child process, which leaves the objects
// here unchanged.
TEST(TimeBlockDeathTest, ReversedRangesAreProgrammingErrors) {
  const TimeBlock block(at(8), at(12));
  // Equal times are refused here too, since this check is strict; the others accept an empty
  // range.
  EXPECT_DEATH(block.getTotalDur(at(9), at(9)), "statistical_time_begin < statistical_time_end");
  EXPECT_DEATH(block.overlap(at(10), at(9)), "start <= end");
  EXPECT_DEATH(TimeSlot(at(8), at(12)).overlap(at(10), at(9)), "t1 <= t2");
  EXPECT_DEATH(block.getInvolveStatus(day(2), day(1)), "date_begin <= date_end");
  EXPECT_DEATH(block.getFullDayInvolveStatus(day(2), day(1)), "date_begin <= date_end");
  TimeBlock copy = block;
  // Removing a reversed range is an assertion failure, while adding one throws.
  EXPECT_DEATH(copy.removeTimeBlock(at(11), at(9)), "begin <= end");
}

// The four duration searches: forwards and backwards, over gaps, from inside
// gaps, with zero durations and on empty blocks.
TEST(TimeBlockTest, ForwardSearchWalksAcrossGaps) {
  const TimeBlock block = blockOf({{at(8), at(10)}, {at(11), at(13)}});
  // Time is collected from the position onwards until the duration is used up: 3 hours from 09:00
  // take 09:00-10:00 and then 11:00-13:00. If too little time is left the result is empty, never
  // partial. A zero duration yields a one-microsecond slot, provided the position lies in a slot,
  // its end included.
  const struct {
    ptime position;
    time_duration duration;
    Ranges expected;
  } cases[] = {
      {at(9), hours(3), {{at(9), at(10)}, {at(11), at(13)}}},
      {at(9), hours(4), {}},
      {at(9), hours(0), {{at(9), at(9) + microseconds(1)}}},
      {at(10, 30), hours(1), {{at(11), at(12)}}},  // from inside the gap
      {at(7), hours(2), {{at(8), at(10)}}},
      {at(10), hours(1), {{at(11), at(12)}}},  // a slot ending at the position adds an empty piece
      {at(13), hours(0), {{at(13), at(13) + microseconds(1)}}},
      {at(13, 1), hours(0), {}},
      {at(9), time_duration(boost::posix_time::pos_infin), {}},
      {at(9), time_duration(boost::posix_time::not_a_date_time), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rangesOf(block.getBlockAtPos4Dur(c.position, c.duration)), c.expected)
        << c.position << " " << c.duration;
  }
  // A negative duration throws, unlike the infinite and undefined ones above, which give an empty
  // result.
  EXPECT_THROW(block.getBlockAtPos4Dur(at(9), -hours(1)), std::runtime_error);
}

TEST(TimeBlockTest, BackwardSearchWalksAcrossGaps) {
  const TimeBlock block = blockOf({{at(8), at(10)}, {at(11), at(13)}});
  // The mirror image: time is collected from the position towards the past, so 3 hours before
  // 12:00 are 11:00-12:00 plus 08:00-10:00. Unlike the forward search, a zero duration gives an
  // empty result, not a one-microsecond slot.
  const struct {
    ptime position;
    time_duration duration;
    Ranges expected;
  } cases[] = {
      // 1 h from the second slot, the other hour from the first: 09:00, not 09:30.
      {at(12), hours(2), {{at(9), at(10)}, {at(11), at(12)}}},
      {at(7), hours(1), {}},
      {at(12), hours(4), {}},
      {at(12), hours(3), {{at(8), at(10)}, {at(11), at(12)}}},
      {at(12), hours(0), {}},
      {at(10, 30), hours(1), {{at(9), at(10)}}},  // from inside the gap
      {at(15), hours(1), {{at(12), at(13)}}},     // after the last slot
      {at(11), hours(1), {{at(9), at(10)}}},      // a slot beginning at the position adds an empty piece
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rangesOf(block.getBlockAtPos4DurByEnd(c.position, c.duration)), c.expected)
        << c.position << " " << c.duration;
  }
}

TEST(TimeBlockTest, SearchesOnTouchingSlotsGivenUnchecked) {
  // Slots handed in through the vector constructor may touch; the searches
  // still count their time once and the result merges them.
  const TimeBlock touching = blockOf({{at(8), at(10)}, {at(10), at(12)}});
  // One hour comes from each slot, 09:00-10:00 and 10:00-11:00, and they are returned as a single
  // slot.
  EXPECT_EQ(rangesOf(touching.getBlockAtPos4Dur(at(9), hours(2))), (Ranges{{at(9), at(11)}}));
  EXPECT_EQ(rangesOf(touching.getBlockAtPos4DurByEnd(at(11), hours(2))), (Ranges{{at(9), at(11)}}));
  EXPECT_EQ(touching.getTotalDur(at(9), at(11)), hours(2));
  // A stretch of a given length must lie within one slot.
  EXPECT_FALSE(touching.haveBlock(at(9), at(11), hours(2)));
  // Each slot holds one hour of the window, so one hour is found although two are not.
  EXPECT_TRUE(touching.haveBlock(at(9), at(11), hours(1)));
}

TEST(TimeBlockTest, EmptyBlockAnswersNothing) {
  const TimeBlock empty;
  EXPECT_TRUE(empty.getBlockAtPos4Dur(at(9), hours(1)).timeslots.empty());
  // The one-microsecond answer to a zero duration needs a slot to lie in, so here the result stays
  // empty.
  EXPECT_TRUE(empty.getBlockAtPos4Dur(at(9), hours(0)).timeslots.empty());
  EXPECT_TRUE(empty.getBlockAtPos4DurByEnd(at(9), hours(1)).timeslots.empty());
  EXPECT_FALSE(empty.haveBlock(at(9), at(10), hours(0)));
  EXPECT_FALSE(empty.haveBlock(at(9), at(9)));
  EXPECT_EQ(empty.getTotalDur(at(9), at(10)), hours(0));
  EXPECT_TRUE(empty.intersection(at(9), at(10)).timeslots.empty());
  // The flags still hold one entry per day asked about, not an empty vector.
  EXPECT_EQ(empty.getFullDayInvolveStatus(day(1), day(2)), (std::vector<bool>{false, false}));
  EXPECT_TRUE(empty.getAllDates().empty());
  TimeBlock edited;
  edited.removeTimeBlock(at(9), at(10));
  EXPECT_TRUE(edited.timeslots.empty());
}

TEST(TimeBlockTest, PerDayQuestionsOnASlotEndingAtMidnight) {
  const TimeBlock block(onDay(1, 8), onDay(3, 0));
  // Only day 2 is covered from midnight to midnight; day 3 is merely reached at 00:00.
  EXPECT_EQ(block.getFullDayInvolveStatus(day(1), day(3)), (std::vector<bool>{false, true, false}));
  // Reaching midnight is enough for day 3 to count as involved, and the same instant gives it a
  // zero entry in the statistics below.
  EXPECT_EQ(block.getInvolveStatus(day(1), day(3)), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(block.getAllDates(), (std::vector<date>{day(1), day(2), day(3)}));
  EXPECT_EQ(block.getDatesContainFullDay(), (std::vector<date>{day(2), day(3)}));
  const std::map<date, time_duration> expected = {{day(1), hours(16)}, {day(2), hours(24)}, {day(3), hours(0)}};
  EXPECT_EQ(block.getStatisticByDay(), expected);

  // Ranges that start before or end after the block.
  EXPECT_EQ(block.getFullDayInvolveStatus(day(0), day(4)), (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(block.getInvolveStatus(day(2), day(2)), (std::vector<bool>{true}));
  EXPECT_EQ(block.getInvolveStatus(day(4), day(5)), (std::vector<bool>{false, false}));
}

TEST(TimeBlockTest, PerDayQuestionsOnSeveralSlots) {
  const TimeBlock block = blockOf({{onDay(1, 0) + milliseconds(500), onDay(2, 6)},
                                   {onDay(2, 20), onDay(2, 22)},
                                   {onDay(4, 0), onDay(6, 0)}});
  // 00:00:00.5 counts as the start of its day.
  EXPECT_EQ(block.getFullDayInvolveStatus(day(1), day(6)),
            (std::vector<bool>{true, false, false, true, true, false}));
  // Day 3 has no slot at all, whereas day 6 is set because the last slot ends at its midnight.
  EXPECT_EQ(block.getInvolveStatus(day(1), day(6)), (std::vector<bool>{true, true, false, true, true, true}));
  EXPECT_EQ(block.getAllDates(), (std::vector<date>{day(1), day(2), day(4), day(5), day(6)}));
  // Unlike the flags, each slot's end date is listed whether covered or not.
  EXPECT_EQ(block.getDatesContainFullDay(), (std::vector<date>{day(1), day(2), day(4), day(5), day(6)}));
  const std::map<date, time_duration> stats = block.getStatisticByDay();
  EXPECT_EQ(stats.at(day(1)), hours(24) - milliseconds(500));
  // Two slots add up on day 2: 6 hours until 06:00 and 2 hours from 20:00.
  EXPECT_EQ(stats.at(day(2)), hours(8));
  // A day no slot reaches has no entry, in contrast to day 6, which has one of zero length.
  EXPECT_EQ(stats.count(day(3)), 0u);
  EXPECT_EQ(stats.at(day(4)), hours(24));
  EXPECT_EQ(stats.at(day(6)), hours(0));
}

TEST(TimeBlockTest, DateListsReportBrokenOrderAndCarryOn) {
  // Must exist before the calls below, as it collects what they log.
  testsupport::LogCapture log;
  const TimeBlock unordered = blockOf({{onDay(3, 8), onDay(3, 9)}, {onDay(1, 8), onDay(1, 9)}});
  // The dates come in slot order, not sorted; the break in order is only logged.
  EXPECT_EQ(unordered.getAllDates(), (std::vector<date>{day(3), day(1)}));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "timeBlock: \n" + unordered.dumpAsString() + " \n"));

  // Without this the message from the unordered block would satisfy the second check as well.
  log.clear();
  const TimeBlock reversed = blockOf({{onDay(3, 8), onDay(1, 9)}, {onDay(4, 8), onDay(5, 0)}});
  // The reversed slot adds no date and the next one is still processed: day 4 starts at 08:00 and
  // is left out, day 5 is listed as its end date.
  EXPECT_EQ(reversed.getDatesContainFullDay(), (std::vector<date>{day(5)}));
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "timeBlock: \n"));
}

TEST(TimeBlockDeathTest, DayListOfASlotEndingBeforeItBeginsIsAProgrammingError) {
  // The end falls on an earlier date than the begin. getDatesContainFullDay logs such a slot and
  // carries on, but the two functions below assert.
  const TimeBlock reversed = blockOf({{onDay(3, 8), onDay(1, 9)}});
  EXPECT_DEATH(reversed.getAllDates(), "Expression 'false'");
  EXPECT_DEATH(reversed.getInvolveStatus(day(1), day(3)), "Expression 'false'");
  // Also when the range asked about lies wholly after the slot.
  EXPECT_DEATH(reversed.getInvolveStatus(day(5), day(6)), "Expression 'false'");
}

TEST(TimeBlockTest, DayQuestionsSkipUndefinedAndClampUnboundedSlots) {
  const ptime nadt(boost::posix_time::not_a_date_time);
  const TimeBlock block = blockOf({{onDay(2, 8), ptime(boost::posix_time::pos_infin)}});
  // The open end is cut to the range asked about, so days 3 and 4 are full while day 2 starts at
  // 08:00 and is not.
  EXPECT_EQ(block.getFullDayInvolveStatus(day(1), day(4)), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(block.getInvolveStatus(day(1), day(3)), (std::vector<bool>{false, true, true}));
  // With no range to cut to, an unbounded slot has no last day to list and is skipped.
  EXPECT_TRUE(block.getAllDates().empty());
  EXPECT_TRUE(block.getStatisticByDay().empty());
  const TimeBlock undefined = blockOf({{nadt, nadt}});
  EXPECT_EQ(undefined.getInvolveStatus(day(1), day(2)), (std::vector<bool>{false, false}));
  EXPECT_TRUE(undefined.getDatesContainFullDay().empty());
}

TEST(TimeBlockTest, Dumps) {
  const TimeBlock block = blockOf({{at(8), at(10)}, {at(11), at(13, 30)}});
  EXPECT_EQ(block.dumpAsString(),
            "[2021-03-04 08:00:00,2021-03-04 10:00:00]:02:00:00\n[2021-03-04 11:00:00,2021-03-04 13:30:00]:02:30:00");
  std::ostringstream raw;
  // Here each line gets the indent and a trailing newline, while dumpAsString puts newlines only
  // between slots.
  block.dumpAsRaw(raw, libkestrel::StringIndent("  ", ' '));
  EXPECT_EQ(raw.str(),
            "  [2021-03-04 08:00:00,2021-03-04 10:00:00]:02:00:00\n  [2021-03-04 11:00:00,2021-03-04 "
            "13:30:00]:02:30:00\n");

  EXPECT_EQ(TimeBlock().dumpAsString(), "");
  std::ostringstream empty;
  TimeBlock().dumpAsRaw(empty, libkestrel::StringIndent("  ", ' '));
  // An empty block still writes its final newline, but no indent.
  EXPECT_EQ(empty.str(), "\n");

  // An open-ended slot is dumped, not refused.
  EXPECT_EQ(blockOf({{at(8), ptime(boost::posix_time::pos_infin)}}).dumpAsString(),
            "[2021-03-04 08:00:00,+infinity]:+infinity");
}

TEST(TimeBlockTest, PlainSlotComparisons) {
  const TimeSlot s(at(8), at(12));
  // Both comparisons are strict, begin or end before the given time, so an equal time is false.
  EXPECT_TRUE(TimeSlot::CompareByTimeBegin(s, at(9)));
  EXPECT_FALSE(TimeSlot::CompareByTimeBegin(s, at(8)));
  EXPECT_TRUE(TimeSlot::CompareByTimeEnd(s, at(13)));
  EXPECT_FALSE(TimeSlot::CompareByTimeEnd(s, at(12)));
  EXPECT_TRUE(s.overlap(at(11), at(13)));
  EXPECT_FALSE(s.overlap(at(12), at(13)));
  EXPECT_FALSE(s.overlap(at(7), at(8)));
  EXPECT_TRUE(TimeSlot().time_begin.is_not_a_date_time());

  const TimeBlock block = blockOf({{at(8), at(10)}, {at(11), at(13)}});
  // Finds the first slot that does not end before the time: the one ending at 10:00 still matches
  // 10:00, but at 10:01 the next slot is returned, though it begins only at 11:00.
  EXPECT_EQ(TimeBlock::lowerBound(block.timeslots, at(10)), block.timeslots.begin());
  EXPECT_EQ(TimeBlock::lowerBound(block.timeslots, at(10, 1)), block.timeslots.begin() + 1);
  EXPECT_EQ(TimeBlock::lowerBound(block.timeslots, at(14)), block.timeslots.end());
  EXPECT_TRUE(TimeBlock::empty_block().timeslots.empty());
}

}  // namespace
