// The run index and the forward search's jumps over short stretches. The
// index is checked against a per-minute coverage model through random
// replacements; the search, through random histories of removals and
// additions on fragmented calendars, against the plain walk of the same
// search. The walk is forced by a minimum-duration rule too long ever to
// accept a partial block, which is exactly a search without a rule but
// never jumps; results must agree slot for slot, attributes included.
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeRunIndex.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Random.h"
#include "testsupport/Times.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using boost::posix_time::minutes;
using boost::posix_time::ptime;
using testsupport::Random;
using utility::TimeRunIndex;
using utility::TimeSlot;
using utility::TimeSlotWithEfficiency;
typedef utility::TimeBlockV2<TimeSlotWithEfficiency> RunIndexBlock;
typedef TimeRunIndex::Run CoveredRun;

constexpr int kRunGrid = 400;

// The stretches of a per-minute coverage.
std::vector<CoveredRun> runsOfCoverage(const std::vector<bool>& covered) {
  std::vector<CoveredRun> runs;
  for (int m = 0; m < kRunGrid; ++m) {
    if (!covered[m]) continue;
    if (!runs.empty() && runs.back().end == m) {
      ++runs.back().end;
    } else {
      runs.push_back(CoveredRun{m, m + 1});
    }
  }
  return runs;
}

// Covered minutes of [lo, hi) as intervals, some cut into touching pieces.
std::vector<CoveredRun> piecesOfCoverage(const std::vector<bool>& covered, int lo, int hi, Random& rnd) {
  std::vector<CoveredRun> pieces;
  for (int m = lo; m < hi; ++m) {
    if (!covered[m]) continue;
    if (!pieces.empty() && pieces.back().end == m && !rnd.chance(20)) {
      ++pieces.back().end;
    } else {
      pieces.push_back(CoveredRun{m, m + 1});
    }
  }
  return pieces;
}

std::string runText(const std::vector<CoveredRun>& runs) {
  std::string out;
  for (const CoveredRun& r : runs) out += std::to_string(r.begin) + "-" + std::to_string(r.end) + " ";
  return out;
}

TEST(TimeRunIndex, FollowsRandomReplacementsAndFindsTheFirstLongStretch) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    Random rnd(seed);
    std::vector<bool> covered(kRunGrid);
    for (int m = 0; m < kRunGrid; ++m) covered[m] = rnd.chance(60);
    TimeRunIndex index;
    index.assign(piecesOfCoverage(covered, 0, kRunGrid, rnd));
    ASSERT_EQ(runText(runsOfCoverage(covered)), runText(index.runs())) << "seed " << seed;
    for (int step = 0; step < 60; ++step) {
      const int lo = rnd.between(0, kRunGrid - 2);
      const int hi = rnd.between(lo + 1, std::min(kRunGrid, lo + 40));
      const int fill = rnd.between(0, 100);
      for (int m = lo; m < hi; ++m) covered[m] = rnd.chance(fill);
      index.replace(lo, hi, piecesOfCoverage(covered, lo, hi, rnd));
      const std::vector<CoveredRun> expected = runsOfCoverage(covered);
      ASSERT_EQ(runText(expected), runText(index.runs())) << "seed " << seed << " step " << step;

      const int from = rnd.between(-5, kRunGrid);
      const int length = rnd.between(1, 30);
      bool found = false;
      TimeRunIndex::Tick first = 0;
      for (const CoveredRun& r : expected) {
        if (r.begin >= from && r.end - r.begin >= length) {
          found = true;
          first = r.begin;
          break;
        }
      }
      TimeRunIndex::Tick answer = -1;
      ASSERT_EQ(found, index.firstFrom(from, length, answer)) << "seed " << seed << " step " << step;
      if (found) {
        EXPECT_EQ(first, answer) << "seed " << seed << " step " << step;
      }
    }
  }
}

const ptime kRunOrigin = testsupport::at(6);

ptime runTimeAt(int minute) { return kRunOrigin + minutes(minute); }

TimeSlotWithEfficiency runSlot(int b, int e, unsigned long count, Random& rnd,
                               const boost::shared_ptr<std::string>& shift) {
  TimeSlotWithEfficiency s;
  s.begin_time_ = runTimeAt(b);
  s.end_time_ = runTimeAt(e);
  s.blockCount = count;
  s.valid = rnd.chance(90);
  s.locked = rnd.chance(5);
  if (rnd.chance(10)) s.tags.set(TimeSlot::frozen);
  if (rnd.chance(50)) s.shift = shift;
  return s;
}

// A calendar of many short stretches, most of them too short for a request.
RunIndexBlock fragmentedCalendar(Random& rnd, const boost::shared_ptr<std::string>& shift) {
  RunIndexBlock block;
  int t = rnd.between(0, 5);
  while (t < kRunGrid * 3) {
    const int len = rnd.chance(10) ? rnd.between(10, 40) : rnd.between(1, 6);
    block.time_slots_.push_back(runSlot(t, t + len, static_cast<unsigned long>(rnd.between(1, 3)), rnd, shift));
    t += len + (rnd.chance(30) ? 0 : rnd.between(1, 4));
  }
  return block;
}

std::string runIndexDescribe(std::uint32_t seed, int step, int from, int dur, unsigned long need) {
  return "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": getNextBlock from minute " +
         std::to_string(from) + " for " + std::to_string(dur) + "min x" + std::to_string(need);
}

TEST(TimeRunIndex, ForwardSearchJumpsExactlyWhereTheWalkWouldArrive) {
  testsupport::LogCapture quiet;  // refused removals log at ERROR
  const boost::shared_ptr<std::string> shift = boost::make_shared<std::string>("A");
  // Never satisfied by a partial block, never splitting: the plain walk.
  const boost::shared_ptr<utility::MinDurInfo> walk = boost::make_shared<utility::MinDurInfo>();
  walk->minDur = boost::posix_time::hours(24 * 365);
  const boost::shared_ptr<utility::MinDurInfo> none;
  int found = 0, empty = 0;
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    Random rnd(seed);
    RunIndexBlock block = fragmentedCalendar(rnd, shift);
    for (int step = 0; step < 120; ++step) {
      const int action = rnd.below(10);
      if (action < 4) {
        const int b = rnd.between(0, kRunGrid * 3);
        block.removeSlot(runTimeAt(b), runTimeAt(b + rnd.between(1, 12)),
                         static_cast<unsigned long>(rnd.between(1, 2)));
      } else if (action < 6) {
        const int b = rnd.between(0, kRunGrid * 3);
        block.addSlot(runSlot(b, b + rnd.between(1, 15), 1, rnd, shift));
      } else if (action == 6 && rnd.chance(20)) {
        // A copy starts without the index, and edits of the copy leave the original alone.
        RunIndexBlock copy(block);
        copy.removeSlot(runTimeAt(0), runTimeAt(kRunGrid), 1);
        block = rnd.chance(50) ? copy : block;
      } else if (action == 7 && rnd.chance(20)) {
        // A direct write that changes the number of slots.
        const ptime end = block.empty() ? runTimeAt(0) : block.endTime();
        TimeSlotWithEfficiency tail = runSlot(0, 1, 1, rnd, shift);
        tail.begin_time_ = end + minutes(rnd.between(0, 3));
        tail.end_time_ = tail.begin_time_ + minutes(rnd.between(1, 30));
        block.time_slots_.push_back(tail);
      }
      for (int q = 0; q < 4; ++q) {
        const int from = rnd.between(0, kRunGrid * 2);
        const int dur = rnd.chance(20) ? rnd.between(30, 60) : rnd.between(1, 25);
        const unsigned long need = static_cast<unsigned long>(rnd.chance(80) ? 1 : 2);
        RunIndexBlock::Tags tags;
        if (rnd.chance(30)) tags.tags.insert(TimeSlot::frozen);
        const RunIndexBlock jumped =
            block.getNextBlock<RunIndexBlock::Calendar>(runTimeAt(from), minutes(dur), need, none, tags);
        const RunIndexBlock walked =
            block.getNextBlock<RunIndexBlock::Calendar>(runTimeAt(from), minutes(dur), need, walk, tags);
        ASSERT_EQ(walked.dumpAsString(), jumped.dumpAsString()) << runIndexDescribe(seed, step, from, dur, need);
        ++(jumped.empty() ? empty : found);
      }
    }
  }
  // Both outcomes must occur often enough to mean something.
  EXPECT_GT(found, 20000);
  EXPECT_GT(empty, 2000) << found;
}

}  // namespace
