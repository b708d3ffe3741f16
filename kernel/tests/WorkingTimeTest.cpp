// Working calendars: normalising bound slots into an ordered, gap-free
// calendar grouped by shift, checked case by case and against a one-minute
// grid model on random small calendars; day templates and daily windows.
#include "kernel/obj/Resource.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/obj/TimeRangeRecord.h"
#include "kernel/obj/WorkingTime.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/Times.h"
#include "testsupport/Random.h"

namespace {

using aps::WorkingTime;
using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;
using testsupport::at;
using utility::TimeSlot;
using utility::TimeSlotWithEfficiency;

// Serves both as the batch size of an unlimited resource and as the units expected of slots built
// from day templates and windows.
constexpr unsigned long kUnlimited = std::numeric_limits<unsigned long>::max();

TimeSlotWithEfficiency workingSlot(ptime begin, ptime end, unsigned long units = 1, const std::string& shift = "",
                            double efficiency = 1.0) {
  // An empty name becomes a null pointer, not an empty string, because the checks treat a null
  // shift as unnamed time. Each call allocates its own string, so two slots of shift A can be
  // recognised as one shift by their text but not by their pointers.
  boost::shared_ptr<std::string> name;
  if (!shift.empty()) name = boost::make_shared<std::string>(shift);
  return TimeSlotWithEfficiency(begin, end, units, true, efficiency, name, time_duration(0, 0, 0),
                                boost::shared_ptr<TimeSlot>());
}

// Holds just the fields that the table cases compare; shifts, parents, durations and efficiencies
// have checks of their own below.
struct Expected {
  ptime begin;
  ptime end;
  bool valid;
  unsigned long units;
};

// Used for failure messages and also to compare two calendars as text. Fields it does not print,
// such as parent and tags, are therefore not covered by such a comparison.
std::string describe(const WorkingTime::Slots& slots) {
  std::ostringstream out;
  for (const auto& s : slots) {
    out << "  " << s.begin_time_ << " - " << s.end_time_ << (s.valid ? " valid" : " invalid") << " units "
        << s.blockCount << " shift " << (s.shift ? *s.shift : "-") << " eff " << s.efficiency << "\n";
  }
  return out.str();
}

void expectSlots(const WorkingTime::Slots& actual, const std::vector<Expected>& expected) {
  SCOPED_TRACE("calendar:\n" + describe(actual));
  // The sizes must agree before the loop indexes both vectors. A failed assertion leaves this
  // helper alone, so the calling loop goes on to its next case.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].begin_time_, expected[i].begin) << "slot " << i;
    EXPECT_EQ(actual[i].end_time_, expected[i].end) << "slot " << i;
    EXPECT_EQ(actual[i].valid, expected[i].valid) << "slot " << i;
    EXPECT_EQ(actual[i].blockCount, expected[i].units) << "slot " << i;
  }
}

struct NormalizeCase {
  const char* name;
  WorkingTime::Slots input;
  unsigned long maxBatchSize;
  std::vector<Expected> expected;
};

TEST(WorkingTimeNormalize, CasesFromTheCalendarRules) {
  // Slots are settled in time order and earlier ones win: 10-14 after 8-12 keeps 12-14, and an
  // equal slot with 7 units gives way to the first one with 1. A hole takes its units from the
  // slot after it. With batch size 3, units 1 rise to 3, while the hole before the slot with 5
  // units gets max(3, 5) = 5.
  const std::vector<NormalizeCase> cases = {
      {"empty calendar stays empty", {}, 1, {}},
      {"a hole becomes an invalid slot",
       {workingSlot(at(8), at(12)), workingSlot(at(13), at(17))},
       1,
       {{at(8), at(12), true, 1}, {at(12), at(13), false, 1}, {at(13), at(17), true, 1}}},
      {"an overlap is trimmed to what is new",
       {workingSlot(at(8), at(12)), workingSlot(at(10), at(14))},
       1,
       {{at(8), at(12), true, 1}, {at(12), at(14), true, 1}}},
      {"a contained slot is dropped", {workingSlot(at(8), at(12)), workingSlot(at(9), at(11))}, 1, {{at(8), at(12), true, 1}}},
      {"an equal slot is dropped", {workingSlot(at(8), at(12)), workingSlot(at(8), at(12), 7)}, 1, {{at(8), at(12), true, 1}}},
      {"touching slots stay apart", {workingSlot(at(8), at(12)), workingSlot(at(12), at(13))}, 1,
       {{at(8), at(12), true, 1}, {at(12), at(13), true, 1}}},
      {"units are at least the batch size",
       {workingSlot(at(8), at(9), 1), workingSlot(at(10), at(11), 5)},
       3,
       {{at(8), at(9), true, 3}, {at(9), at(10), false, 5}, {at(10), at(11), true, 5}}},
      {"an unlimited resource offers unlimited units", {workingSlot(at(8), at(9), 2)}, kUnlimited,
       {{at(8), at(9), true, kUnlimited}}},
      {"unsorted input is ordered first",
       {workingSlot(at(13), at(17)), workingSlot(at(8), at(12))},
       1,
       {{at(8), at(12), true, 1}, {at(12), at(13), false, 1}, {at(13), at(17), true, 1}}},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectSlots(WorkingTime::normalize(c.input, c.maxBatchSize), c.expected);
  }
}

TEST(WorkingTimeNormalize, TrimmedAndRecreatedSlotsCountTheirNewLength) {
  const WorkingTime::Slots out = WorkingTime::normalize({workingSlot(at(8), at(12)), workingSlot(at(10), at(14))}, 1);
  ASSERT_EQ(out.size(), 2u);
  // The second slot was bound as 10-14, four hours, and is trimmed to 12-14. The stored duration
  // must follow the new bounds, so both the field and the getter are checked for two hours.
  EXPECT_EQ(out[1].dur, hours(2));
  EXPECT_EQ(out[1].getDur(), hours(2));
}

TEST(WorkingTimeNormalize, ShiftsShareOneParentAcrossHolesAndANewShiftStartsANewParent) {
  const WorkingTime::Slots out = WorkingTime::normalize(
      {workingSlot(at(6), at(8), 1, "A"), workingSlot(at(9), at(12), 1, "A"), workingSlot(at(12), at(14), 1, "B"), workingSlot(at(14), at(15))},
      1);
  // The five pieces are A 6-8, the hole 8-9, A 9-12, B 12-14 and unnamed time 14-15. The parent of
  // A spans 6-12, across the hole, yet the hole itself carries neither shift nor parent.
  SCOPED_TRACE(describe(out));
  ASSERT_EQ(out.size(), 5u);
  const auto& a1 = out[0];
  const auto& gap = out[1];
  const auto& a2 = out[2];
  const auto& b = out[3];
  const auto& none = out[4];
  ASSERT_TRUE(a1.parent);
  EXPECT_EQ(a1.parent, a2.parent);
  EXPECT_EQ(a1.parent->begin_time_, at(6));
  EXPECT_EQ(a1.parent->end_time_, at(12));
  EXPECT_FALSE(gap.shift);
  EXPECT_FALSE(gap.parent);
  ASSERT_TRUE(b.parent);
  EXPECT_NE(b.parent, a1.parent);
  EXPECT_EQ(b.parent->begin_time_, at(12));
  EXPECT_EQ(b.parent->end_time_, at(14));
  EXPECT_FALSE(none.parent);
}

TEST(WorkingTimeNormalize, AReturningShiftAfterAnotherGetsAFreshParent) {
  const WorkingTime::Slots out = WorkingTime::normalize(
      {workingSlot(at(6), at(8), 1, "A"), workingSlot(at(8), at(10), 1, "B"), workingSlot(at(10), at(12), 1, "A")}, 1);
  ASSERT_EQ(out.size(), 3u);
  // Grouping goes by runs, not by name alone. B lies between the two A slots, so the second A
  // starts a new parent at 10 instead of stretching the first one over B's time.
  EXPECT_NE(out[0].parent, out[2].parent);
  EXPECT_EQ(out[2].parent->begin_time_, at(10));
}

// ---- model check on a one-minute grid ----

constexpr int kSpan = 12 * 60;
// Minute 0 of the grid; the random window test below measures its offsets from the same midnight.
const ptime kWorkingOrigin = at(0);

ptime minuteAt(int m) { return kWorkingOrigin + minutes(m); }
// The inverse of minuteAt for whole minutes. Seconds would be cut off, which loses nothing here
// because the random inputs are built from whole minutes.
int workingMinuteOf(const ptime& t) { return static_cast<int>((t - kWorkingOrigin).total_seconds() / 60); }

using testsupport::Random;

// What each minute of the normalised calendar must be, derived from the
// input alone: the first slot (in begin, end order) covering a minute owns
// it; a minute nobody covers belongs, invalid, to the next slot to begin.
struct MinuteModel {
  // An owner of -1 means that no slot has been found yet. Both search loops use it as their stop
  // condition, so the first match wins.
  bool inside = false;
  bool valid = false;
  int owner = -1;
};

TEST(WorkingTimeNormalize, AgreesWithAMinuteGridOnRandomCalendars) {
  const char* kShifts[] = {"", "A", "B"};
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    Random rnd(seed);
    const unsigned long maxBatch = static_cast<unsigned long>(rnd.between(1, 4));
    WorkingTime::Slots input;
    const int count = rnd.between(1, 6);
    for (int i = 0; i < count; ++i) {
      // The start stays below minute 600 and the length is at most 120, so every slot ends inside
      // the 720-minute grid and can index the vectors sized by kSpan.
      const int begin = rnd.below(kSpan - 120);
      const int length = rnd.between(1, 120);
      // The efficiency names the input slot, so every output piece tells whose it is.
      input.push_back(workingSlot(minuteAt(begin), minuteAt(begin + length), static_cast<unsigned long>(rnd.between(1, 6)),
                           kShifts[rnd.below(3)], 1.0 + i));
    }
    std::ostringstream caseText;
    caseText << "seed " << seed << ", maxBatchSize " << maxBatch << ", input:\n" << describe(input);
    SCOPED_TRACE(caseText.str());

    WorkingTime::Slots sorted = input;
    // The sort must be stable: slots that compare equal keep their input order, and that order
    // decides which of them owns the shared minutes.
    std::stable_sort(sorted.begin(), sorted.end());
    std::vector<MinuteModel> model(kSpan);
    int first = kSpan, last = 0;
    for (const auto& s : sorted) {
      first = std::min(first, workingMinuteOf(s.begin_time_));
      last = std::max(last, workingMinuteOf(s.end_time_));
    }
    // Minutes before the first start or after the last end belong to no calendar, so the model is
    // filled between the two and the output must span exactly that stretch.
    for (int m = first; m < last; ++m) {
      model[m].inside = true;
      for (std::size_t i = 0; i < sorted.size() && model[m].owner < 0; ++i) {
        // Slots are half-open: one ending at minute 60 does not cover minute 60, so touching slots
        // do not compete for a minute.
        if (workingMinuteOf(sorted[i].begin_time_) <= m && m < workingMinuteOf(sorted[i].end_time_)) {
          model[m].owner = static_cast<int>(i);
          model[m].valid = true;
        }
      }
      // Reached without an owner just for holes. As m lies before the last end and nobody covers
      // it, some slot must begin later, so an owner is found for each minute of the stretch and
      // the lookup in sorted below has a valid index.
      for (std::size_t i = 0; i < sorted.size() && model[m].owner < 0; ++i) {
        if (workingMinuteOf(sorted[i].begin_time_) > m) model[m].owner = static_cast<int>(i);
      }
    }

    const WorkingTime::Slots out = WorkingTime::normalize(input, maxBatch);
    SCOPED_TRACE("output:\n" + describe(out));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(workingMinuteOf(out.front().begin_time_), first);
    EXPECT_EQ(workingMinuteOf(out.back().end_time_), last);
    std::vector<int> pieceOf(kSpan, -1);
    for (std::size_t p = 0; p < out.size(); ++p) {
      if (p > 0) {
        // Equal neighbouring bounds rule out holes and overlaps at once. Together with the first
        // and last bounds above, this gives each minute of the stretch exactly one piece.
        ASSERT_EQ(out[p].begin_time_, out[p - 1].end_time_) << "hole or overlap before piece " << p;
      }
      for (int m = workingMinuteOf(out[p].begin_time_); m < workingMinuteOf(out[p].end_time_); ++m) pieceOf[m] = static_cast<int>(p);
    }
    for (int m = first; m < last; ++m) {
      const auto& piece = out[pieceOf[m]];
      const auto& owner = sorted[model[m].owner];
      ASSERT_EQ(piece.valid, model[m].valid) << "minute " << m;
      // The random slots carry efficiencies 1.0, 2.0 and so on, one value each, so equality here
      // identifies the input slot a piece came from, for holes as well.
      ASSERT_EQ(piece.efficiency, owner.efficiency) << "minute " << m;
      // Raising to the batch size applies to holes too: with batch size 4, a hole before a slot of
      // 2 units shows 4, and before one of 6 units shows 6.
      ASSERT_EQ(piece.blockCount, std::max(maxBatch, owner.blockCount)) << "minute " << m;
      // A hole takes efficiency and units from the next slot but not its shift, so a name is
      // expected on valid minutes alone.
      const bool named = model[m].valid && owner.shift;
      ASSERT_EQ(static_cast<bool>(piece.shift), named) << "minute " << m;
    }

    // Shifts: consecutive named minutes of one name, holes and unnamed time
    // skipped, form one shift whose parent spans them.
    int groupStart = -1, groupEnd = -1;
    std::string groupName;
    boost::shared_ptr<TimeSlot> groupParent;
    // Checks the finished run against its parent. The first call finds no open run and returns.
    // The assertion guards the dereferences after it and leaves just the lambda when it fails.
    auto closeGroup = [&] {
      if (groupStart < 0) return;
      ASSERT_TRUE(groupParent);
      EXPECT_EQ(workingMinuteOf(groupParent->begin_time_), groupStart) << "shift " << groupName;
      EXPECT_EQ(workingMinuteOf(groupParent->end_time_), groupEnd) << "shift " << groupName;
    };
    for (int m = first; m < last; ++m) {
      const auto& piece = out[pieceOf[m]];
      // Unnamed time and holes are passed over without closing the run. For A 6-8, a hole, then A
      // 9-12, the run stays open and its end moves on to 12 once the later minutes arrive.
      if (!piece.shift) {
        EXPECT_FALSE(piece.parent) << "minute " << m;
        continue;
      }
      // The names are compared as text, while the parent must be the very same object throughout
      // the run.
      if (groupStart >= 0 && *piece.shift == groupName) {
        EXPECT_EQ(piece.parent, groupParent) << "minute " << m;
        groupEnd = m + 1;
        continue;
      }
      // The old run has to be checked before the variables below are overwritten with the new one.
      closeGroup();
      groupStart = m;
      groupEnd = m + 1;
      groupName = *piece.shift;
      groupParent = piece.parent;
      EXPECT_NE(groupParent, nullptr);
    }
    // No later shift follows the last run, so it has to be closed here or it would go unchecked.
    closeGroup();
    // Stops at the first failing seed, whose input and output are in the trace, instead of
    // repeating similar failures for hundreds more.
    if (HasFailure()) return;
  }
}

// ---- day templates and daily windows ----

TEST(WorkingTimeDayTemplate, LaysTheRecordsOnTheDayUpToTheNextMidnight) {
  WorkingTime::Slots out;
  // The reference time of 15:30 selects the day and does not shift the records, whose offsets
  // count from midnight. The record ending at 24 hours therefore ends at 0:00 of the following
  // day.
  WorkingTime::gainSlots({{"invalid", hours(0), hours(8)}, {"valid", hours(8), hours(18)}, {"invalid", hours(18), hours(24)}},
                         out, at(15, 30));
  expectSlots(out, {{at(0), at(8), false, kUnlimited},
                    {at(8), at(18), true, kUnlimited},
                    {at(18), testsupport::onDay(2, 0), false, kUnlimited}});
  // Template slots come out neutral: full efficiency, no shift, no parent and no tags set.
  for (const auto& s : out) {
    EXPECT_EQ(s.efficiency, 1.0);
    EXPECT_FALSE(s.shift);
    EXPECT_FALSE(s.parent);
    EXPECT_TRUE(s.tags.none());
  }
}

TEST(WorkingTimeDayTemplate, AnUnknownKindIsReportedAndSkipped) {
  WorkingTime::Slots out;
  // Capturing must start before the call and ends when the text is fetched. The exact comparison
  // allows one message for the one unknown record, and the valid record after it must still be
  // laid.
  testing::internal::CaptureStdout();
  WorkingTime::gainSlots({{"open", hours(8), hours(9)}, {"valid", hours(9), hours(10)}}, out, at(0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "time_range is wrong!\n");
  expectSlots(out, {{at(9), at(10), true, kUnlimited}});
}

// Takes begin and end as whole hours counted from midnight, which keeps the case tables below
// readable.
std::vector<aps::TimeRange> ranges(std::vector<std::pair<int, int>> hourPairs) {
  std::vector<aps::TimeRange> out;
  for (auto& p : hourPairs) out.push_back({hours(p.first), hours(p.second)});
  return out;
}

TEST(WorkingTimeWindow, SplitsTheWindowByRangesInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<aps::TimeRange> ranges;
    std::vector<Expected> expected;
  };
  // The slots are compared by position, so the order of creation counts. The first range is
  // written before the gap in front of it: 9-10, then 8-9. For later ranges the gap comes first:
  // 10-12, then 12-14. The rest of the window closes the list. Ranges are clipped to the window,
  // so 6-10 gives 8-10 and 12-20 gives 12-18, and a range wholly outside adds no valid slot.
  const std::vector<Case> cases = {
      {"ranges inside the window",
       ranges({{9, 10}, {12, 14}}),
       {{at(9), at(10), true, kUnlimited},
        {at(8), at(9), false, kUnlimited},
        {at(10), at(12), false, kUnlimited},
        {at(12), at(14), true, kUnlimited},
        {at(14), at(18), false, kUnlimited}}},
      {"a range reaching back before the window",
       ranges({{6, 10}}),
       {{at(8), at(10), true, kUnlimited}, {at(10), at(18), false, kUnlimited}}},
      {"a range running past the window end",
       ranges({{12, 20}}),
       {{at(12), at(18), true, kUnlimited}, {at(8), at(12), false, kUnlimited}}},
      {"a range after the window", ranges({{19, 20}}), {{at(8), at(18), false, kUnlimited}}},
      // A range that reaches back before the window leaves the later ranges
      // their own slots instead of an invalid slot over all of them.
      {"an early range followed by another",
       ranges({{6, 10}, {12, 14}}),
       {{at(8), at(10), true, kUnlimited},
        {at(10), at(12), false, kUnlimited},
        {at(12), at(14), true, kUnlimited},
        {at(14), at(18), false, kUnlimited}}},
      {"a range before the window followed by another",
       ranges({{2, 4}, {12, 14}}),
       {{at(8), at(12), false, kUnlimited}, {at(12), at(14), true, kUnlimited}, {at(14), at(18), false, kUnlimited}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkingTime::Slots out;
    WorkingTime::gainSlots(hours(8), hours(18), c.ranges, out, at(0));
    expectSlots(out, c.expected);
  }
}

// The builders are also reached under the resource's names.
TEST(WorkingTimeWindow, TheResourceNamesLayTheSameSlots) {
  const std::vector<aps::Resource::TimeRangeRecord> day = {{"valid", hours(8), hours(12)},
                                                           {"invalid", hours(12), hours(13)}};
  WorkingTime::Slots viaResource, direct;
  aps::Resource::gain_slots(day, viaResource, at(0));
  WorkingTime::gainSlots(day, direct, at(0));
  // The calendars are compared through their printed form, which covers bounds, validity, units,
  // shift and efficiency.
  EXPECT_EQ(describe(viaResource), describe(direct));
  ASSERT_EQ(viaResource.size(), 2u);

  viaResource.clear();
  direct.clear();
  aps::Resource::gain_slots(hours(8), hours(18), ranges({{9, 10}, {14, 16}}), viaResource, at(0));
  WorkingTime::gainSlots(hours(8), hours(18), ranges({{9, 10}, {14, 16}}), direct, at(0));
  EXPECT_EQ(describe(viaResource), describe(direct));
  // The five slots are 9-10, 8-9, 10-14, 14-16 and 16-18. Checking the count keeps two equally
  // empty results from passing as agreement.
  EXPECT_EQ(viaResource.size(), 5u);
}

TEST(WorkingTimeWindow, CoversTheWindowOnceOnRandomRanges) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    Random rnd(seed);
    const int windowBegin = rnd.between(0, 12 * 60);
    // The window starts by noon at the latest and lasts at most ten hours, so it stays within one
    // day, and it is at least one minute long.
    const int windowEnd = windowBegin + rnd.between(1, 10 * 60);
    std::vector<aps::TimeRange> input;
    int cursor = rnd.between(0, 8 * 60);
    for (int i = rnd.between(1, 4); i > 0 && cursor < 24 * 60 - 1; --i) {
      const int begin = cursor;
      // Ranges may overlap the next one and run past the window.
      const int end = begin + rnd.between(1, 6 * 60);
      input.push_back({minutes(begin), minutes(end)});
      // The next range begins at least a minute after this one, so the input is ordered by start.
      // It overlaps this range when the step is shorter than the range's length.
      cursor = begin + rnd.between(1, 5 * 60);
    }
    std::ostringstream caseText;
    caseText << "seed " << seed << ", window " << windowBegin << "-" << windowEnd << ", ranges:";
    for (const auto& r : input) caseText << " " << r.begin.total_seconds() / 60 << "-" << r.end.total_seconds() / 60;
    SCOPED_TRACE(caseText.str());

    WorkingTime::Slots out;
    WorkingTime::gainSlots(minutes(windowBegin), minutes(windowEnd), input, out, at(0));
    // Slots are created in a different order than time, as the cases above show, so they are
    // sorted before neighbours can be compared.
    std::sort(out.begin(), out.end());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(workingMinuteOf(out.front().begin_time_), windowBegin);
    EXPECT_EQ(workingMinuteOf(out.back().end_time_), windowEnd);
    for (std::size_t p = 0; p < out.size(); ++p) {
      // An empty piece would slip through the neighbour check, since its equal bounds leave no
      // hole, so it is ruled out separately.
      ASSERT_LT(out[p].begin_time_, out[p].end_time_) << "empty piece " << p;
      if (p > 0) {
        ASSERT_EQ(out[p].begin_time_, out[p - 1].end_time_) << "hole or overlap before piece " << p;
      }
      for (int m = workingMinuteOf(out[p].begin_time_); m < workingMinuteOf(out[p].end_time_); ++m) {
        // A minute must be valid exactly when at least one range covers it, so overlapping ranges
        // count as their union. Ranges are half-open here as well, and parts outside the window
        // are not visited because the loop runs over the output pieces.
        bool inRange = false;
        for (const auto& r : input) {
          inRange = inRange || (r.begin.total_seconds() / 60 <= m && m < r.end.total_seconds() / 60);
        }
        ASSERT_EQ(out[p].valid, inRange) << "minute " << m;
      }
    }
  }
}

}  // namespace
