// Random small calendars checked against a brute-force model: a one-minute
// grid over a few days where each cell says whether the minute is covered.
// Every time used is a whole minute, so the grid is exact.
#include "libkestrel/time/TimeBlock.h"
#include "testsupport/Times.h"
#include "testsupport/Random.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace testsupport::timenames;
using libkestrel::TimeBlock;
using libkestrel::TimeSlot;

constexpr int kDays = 3;
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kGrid = kDays * kMinutesPerDay;
const date kFirstDay = testsupport::testDay();
const ptime kOrigin = testsupport::at(0);

ptime timeAt(int minute) { return kOrigin + minutes(minute); }
int minuteOf(const ptime& t) { return static_cast<int>((t - kOrigin).total_seconds() / 60); }

using Runs = std::vector<std::pair<int, int>>;  // [begin, end) in minutes

struct Grid {
  std::vector<char> covered = std::vector<char>(kGrid, 0);

  bool at(int m) const { return m >= 0 && m < kGrid && covered[m]; }
  void set(int b, int e, char value) {
    for (int m = std::max(b, 0); m < std::min(e, kGrid); ++m) covered[m] = value;
  }
  Runs runs() const {
    Runs out;
    for (int m = 0; m < kGrid; ++m) {
      if (!covered[m]) continue;
      if (!out.empty() && out.back().second == m) {
        ++out.back().second;
      } else {
        out.emplace_back(m, m + 1);
      }
    }
    return out;
  }
  int count(int b, int e) const {
    int n = 0;
    for (int m = b; m < e; ++m) n += at(m);
    return n;
  }
  static Runs runsOf(const std::vector<int>& sortedMinutes) {
    Runs out;
    for (int m : sortedMinutes) {
      if (!out.empty() && out.back().second == m) {
        ++out.back().second;
      } else {
        out.emplace_back(m, m + 1);
      }
    }
    return out;
  }
};

Runs runsOf(const TimeBlock& block) {
  Runs out;
  for (const TimeSlot& s : block.timeslots) out.emplace_back(minuteOf(s.time_begin), minuteOf(s.time_end));
  return out;
}

using testsupport::Random;

std::pair<int, int> randomRange(Random& rnd) {
  const int begin = rnd.between(-30, kGrid + 30);
  const int length = rnd.below(4) == 0 ? rnd.between(0, 2 * kMinutesPerDay) : rnd.between(0, 240);
  return {begin, begin + length};
}

// Builds a calendar through random additions and removals, checking after
// every step that the block holds exactly the grid's runs.
void buildCalendar(Random& rnd, TimeBlock& block, Grid& grid) {
  const int steps = rnd.between(0, 10);
  for (int i = 0; i < steps; ++i) {
    auto range = randomRange(rnd);
    // Stretches that exactly touch existing ones are where merging matters:
    // snap one end to a slot edge now and then.
    const Runs runs = grid.runs();
    if (!runs.empty() && rnd.below(3) == 0) {
      const auto& r = runs[rnd.below(static_cast<int>(runs.size()))];
      const int edge = rnd.below(2) == 0 ? r.first : r.second;
      const int length = range.second - range.first;
      range = rnd.below(2) == 0 ? std::make_pair(edge, edge + length) : std::make_pair(edge - length, edge);
    }
    range.first = std::min(std::max(range.first, 0), kGrid);
    range.second = std::min(std::max(range.second, range.first), kGrid);
    if (rnd.below(8) == 0) {
      // A whole block at once: its stretches apply one after the other.
      auto second = randomRange(rnd);
      second.first = std::min(std::max(second.first, 0), kGrid);
      second.second = std::min(std::max(second.second, second.first), kGrid);
      TimeBlock other;
      other.addTimeBlock(timeAt(range.first), timeAt(range.second));
      other.addTimeBlock(timeAt(second.first), timeAt(second.second));
      const bool add = rnd.below(2) == 0;
      if (add) {
        block.addTimeBlocks(other);
      } else {
        block.removeTimeBlock(other);
      }
      grid.set(range.first, range.second, add ? 1 : 0);
      grid.set(second.first, second.second, add ? 1 : 0);
    } else if (rnd.below(10) < 7) {
      block.addTimeBlock(timeAt(range.first), timeAt(range.second));
      grid.set(range.first, range.second, 1);
    } else {
      block.removeTimeBlock(timeAt(range.first), timeAt(range.second));
      grid.set(range.first, range.second, 0);
      // An empty cut inside a slot splits it into touching halves that the
      // grid cannot tell apart; put them back together like the grid.
      if (range.first == range.second) {
        TimeBlock merged;
        merged.addTimeBlocks(block);
        block = merged;
      }
    }
    ASSERT_EQ(runsOf(block), grid.runs()) << "step " << i;
  }
}

class TimeBlockPropertyTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(TimeBlockPropertyTest, RangeQueriesAgreeWithTheGrid) {
  Random rnd(GetParam());
  for (int calendar = 0; calendar < 40; ++calendar) {
    TimeBlock block;
    Grid grid;
    buildCalendar(rnd, block, grid);
    if (HasFatalFailure()) return;
    const Runs runs = grid.runs();
    SCOPED_TRACE(block.dumpAsString());

    EXPECT_EQ(block.getTotalDur(), minutes(grid.count(0, kGrid)));
    for (int q = 0; q < 15; ++q) {
      auto [b, e] = randomRange(rnd);
      const ptime tb = timeAt(b), te = timeAt(e);
      SCOPED_TRACE(std::to_string(b) + ".." + std::to_string(e));

      bool within = false;    // one run holds [b, e]
      bool inside = false;    // b == e lies strictly inside a run
      int longestCommon = -1;  // longest common part of a run with [b, e], -1 when none meets it
      for (const auto& r : runs) {
        within = within || (r.first <= b && r.second >= e);
        inside = inside || (r.first < b && b < r.second);
        if (r.second >= b && r.first <= e) {
          longestCommon = std::max(longestCommon, std::min(r.second, e) - std::max(r.first, b));
        }
      }
      const int common = grid.count(b, e);

      EXPECT_EQ(block.haveBlock(tb, te), within);
      for (int d : {0, 1, 30, 90}) {
        EXPECT_EQ(block.haveBlock(tb, te, minutes(d)), longestCommon >= d) << d;
      }
      if (b < e) {
        EXPECT_EQ(block.getTotalDur(tb, te), minutes(common));
        EXPECT_EQ(block.hasIntersection(tb, te), common > 0);
        EXPECT_EQ(block.overlap(tb, te), common > 0);
        std::vector<int> part;
        for (int m = b; m < e; ++m) {
          if (grid.at(m)) part.push_back(m);
        }
        EXPECT_EQ(runsOf(block.intersection(tb, te)), Grid::runsOf(part));
      } else {
        EXPECT_EQ(block.overlap(tb, tb), inside);
        EXPECT_EQ(block.hasIntersection(tb, tb), inside);
        EXPECT_TRUE(block.intersection(tb, tb).timeslots.empty());
      }

      // Whole grid days that one slot holds inside the range.
      int mostWholeDays = 0;
      for (const auto& r : runs) {
        const int from = std::max(r.first, b), to = std::min(r.second, e);
        int wholeDays = 0;
        for (int d = 0; d < kDays; ++d) {
          wholeDays += from <= d * kMinutesPerDay && (d + 1) * kMinutesPerDay <= to;
        }
        mostWholeDays = std::max(mostWholeDays, wholeDays);
      }
      for (int count = 1; count <= kDays; ++count) {
        EXPECT_EQ(block.haveCompleteDays(tb, te, count), mostWholeDays >= count) << count;
      }
    }
  }
}

TEST_P(TimeBlockPropertyTest, DurationSearchesAgreeWithTheGrid) {
  Random rnd(GetParam() ^ 0x5bd1e995u);
  for (int calendar = 0; calendar < 40; ++calendar) {
    TimeBlock block;
    Grid grid;
    buildCalendar(rnd, block, grid);
    if (HasFatalFailure()) return;
    SCOPED_TRACE(block.dumpAsString());
    for (int q = 0; q < 15; ++q) {
      const int position = rnd.between(-30, kGrid + 30);
      const int duration = rnd.below(5) == 0 ? 0 : rnd.between(1, rnd.below(3) == 0 ? 2 * kMinutesPerDay : 300);
      SCOPED_TRACE("at " + std::to_string(position) + " for " + std::to_string(duration));

      // Forwards: the first `duration` covered minutes from the position.
      std::vector<int> ahead;
      for (int m = std::max(position, 0); m < kGrid && static_cast<int>(ahead.size()) < duration; ++m) {
        if (grid.at(m)) ahead.push_back(m);
      }
      const TimeBlock forwards = block.getBlockAtPos4Dur(timeAt(position), minutes(duration));
      if (duration == 0) {
        bool slotEndsLater = false;
        for (const auto& r : grid.runs()) slotEndsLater = slotEndsLater || r.second >= position;
        if (slotEndsLater) {
          ASSERT_EQ(forwards.timeslots.size(), 1u);
          EXPECT_EQ(forwards.timeslots[0].time_begin, timeAt(position));
          EXPECT_EQ(forwards.timeslots[0].time_end - forwards.timeslots[0].time_begin,
                    boost::posix_time::microseconds(1));
        } else {
          EXPECT_TRUE(forwards.timeslots.empty());
        }
      } else if (static_cast<int>(ahead.size()) < duration) {
        EXPECT_TRUE(forwards.timeslots.empty());
      } else {
        EXPECT_EQ(runsOf(forwards), Grid::runsOf(ahead));
      }

      // Backwards: the last `duration` covered minutes before the position.
      std::vector<int> behind;
      for (int m = std::min(position, kGrid) - 1; m >= 0 && static_cast<int>(behind.size()) < duration; --m) {
        if (grid.at(m)) behind.insert(behind.begin(), m);
      }
      const TimeBlock backwards = block.getBlockAtPos4DurByEnd(timeAt(position), minutes(duration));
      if (duration == 0 || static_cast<int>(behind.size()) < duration) {
        EXPECT_TRUE(backwards.timeslots.empty());
      } else {
        EXPECT_EQ(runsOf(backwards), Grid::runsOf(behind));
      }
    }
  }
}

TEST_P(TimeBlockPropertyTest, DayQuestionsAgreeWithTheGrid) {
  Random rnd(GetParam() ^ 0x9e3779b9u);
  for (int calendar = 0; calendar < 40; ++calendar) {
    TimeBlock block;
    Grid grid;
    buildCalendar(rnd, block, grid);
    if (HasFatalFailure()) return;
    const Runs runs = grid.runs();
    SCOPED_TRACE(block.dumpAsString());

    // Per grid day: touched (a slot ending at its midnight touches it), whole, covered minutes.
    std::vector<bool> touched, whole;
    std::vector<int> coveredMinutes;
    std::vector<date> touchedDates;
    for (int d = 0; d < kDays; ++d) {
      const int from = d * kMinutesPerDay;
      const int count = grid.count(from, from + kMinutesPerDay);
      touched.push_back(count > 0 || grid.at(from - 1));
      whole.push_back(count == kMinutesPerDay);
      coveredMinutes.push_back(count);
      if (touched.back()) touchedDates.push_back(kFirstDay + days(d));
    }
    // The day after the grid is touched when a slot ends at the grid's end.
    if (grid.at(kGrid - 1)) touchedDates.push_back(kFirstDay + days(kDays));

    EXPECT_EQ(block.getAllDates(), touchedDates);
    for (int d = -1; d <= kDays; ++d) {
      const bool inGrid = d >= 0 && d < kDays;
      EXPECT_EQ(block.haveFullDay(kFirstDay + days(d)), inGrid && whole[d]) << d;
    }

    // Per slot: from its first day that starts inside it to the day it ends on.
    std::vector<date> fullDayDates;
    for (const auto& r : runs) {
      for (int d = (r.first + kMinutesPerDay - 1) / kMinutesPerDay; d <= r.second / kMinutesPerDay; ++d) {
        const date day = kFirstDay + days(d);
        if (fullDayDates.empty() || fullDayDates.back() != day) fullDayDates.push_back(day);
      }
    }
    EXPECT_EQ(block.getDatesContainFullDay(), fullDayDates);
    const std::map<date, time_duration> stats = block.getStatisticByDay();
    ASSERT_EQ(stats.size(), touchedDates.size());
    for (int d = 0; d < kDays; ++d) {
      const date day = kFirstDay + days(d);
      if (touched[d]) {
        EXPECT_EQ(stats.at(day), minutes(coveredMinutes[d])) << d;
      }
    }

    for (int q = 0; q < 6; ++q) {
      const int first = rnd.between(-1, kDays - 1);
      const int last = rnd.between(first, kDays);
      const date firstDate = kFirstDay + days(first);
      const date lastDate = kFirstDay + days(last);
      std::vector<bool> expectTouched, expectWhole;
      int total = 0;
      for (int d = first; d <= last; ++d) {
        const bool inGrid = d >= 0 && d < kDays;
        // Days outside the grid: only the day after it can be touched (by a slot ending at its midnight).
        expectTouched.push_back(inGrid ? touched[d] : (d == kDays && grid.at(kGrid - 1)));
        expectWhole.push_back(inGrid && whole[d]);
        total += inGrid ? coveredMinutes[d] : 0;
      }
      SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
      EXPECT_EQ(block.getInvolveStatus(firstDate, lastDate), expectTouched);
      EXPECT_EQ(block.getFullDayInvolveStatus(firstDate, lastDate), expectWhole);
      EXPECT_EQ(block.getTotalDur(firstDate, lastDate), minutes(total));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, TimeBlockPropertyTest, ::testing::Values(1u, 7u, 2021u, 31337u, 4242424u));

}  // namespace
