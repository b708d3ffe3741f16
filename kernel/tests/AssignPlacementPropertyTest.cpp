// Model-based check of the forward and backward placements on random
// single-resource plans: every piece found lies in working time that no
// other piece takes (the neighbours' rebuilt switch pieces included), the
// pieces keep their order, and whatever the answer the plan is left exactly
// as it was, as are the durations, extras and combination of a placement
// that failed. A one-second grid is the oracle; seeds are fixed and a
// failing case prints itself. The grid also finds, by brute force, the one
// placement the routing alignments must give: the forward placement moved
// to end no earlier than an end-to-end predecessor allows, and the backward
// placement pushed past a latest end to start at its earliest start.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/SwitchPlant.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/strategy/ScheduleAssignStrategyByForward.h"
#include "kernel/strategy/ScheduleAssignStrategyByReverse.h"
#include "testsupport/Random.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using fakes::SwitchingOperation;
using testsupport::at;
typedef aps::Resource::Block Block;

const ptime kOrigin = at(0);
// Two days leave room: a stretch starts before 22:00 and lasts up to 240 minutes, so the calendar
// ends before 02:00 on the second day.
const int kGridSeconds = 2 * 24 * 3600;

int secondOf(const ptime& t) { return static_cast<int>((t - kOrigin).total_seconds()); }

// Seconds of working time, then taken away by pieces.
class Grid {
 public:
  explicit Grid(const Block& calendar) : free_(kGridSeconds, 0) {
    for (const auto& slot : calendar.time_slots_) mark(slot.begin_time_, slot.end_time_, 1);
  }
  // Clears the seconds whether or not they were free, so a check for overlap has to call fits
  // first.
  void take(const aps::Schedule& piece) { each(piece, [&](int s) { free_[s] = 0; }); }
  // The seconds still free, in time order.
  std::vector<int> freeSeconds() const {
    std::vector<int> seconds;
    for (int s = 0; s < kGridSeconds; ++s) {
      if (free_[s]) seconds.push_back(s);
    }
    return seconds;
  }
  // Whether every second of the piece is working time no piece took.
  bool fits(const aps::Schedule& piece) const {
    bool ok = true;
    each(piece, [&](int s) { ok = ok && free_[s]; });
    return ok;
  }

 private:
  // Visits the seconds of the piece's slots, not of its whole span, so breaks between slots are
  // not counted. Ends are exclusive: a piece ending at 600 and one starting at 600 share no
  // second.
  template <class F>
  static void each(const aps::Schedule& piece, F f) {
    for (const auto& slot : piece.getTimeBlock()->getTimeBlock().time_slots_) {
      for (int s = secondOf(slot.begin_time_); s < secondOf(slot.end_time_); ++s) f(s);
    }
  }
  // Both times must lie within the grid's two days, since they index free_ directly; the end is
  // exclusive.
  void mark(const ptime& begin, const ptime& end, char value) {
    for (int s = secondOf(begin); s < secondOf(end); ++s) free_[s] = value;
  }
  std::vector<char> free_;
};

std::string text(const ptime& t) { return boost::posix_time::to_simple_string(t); }

// Three to five working stretches between 04:00 and 22:00.
Block placementCalendar(testsupport::Random& random) {
  Block::TimeSlotsType slots;
  int minute = 4 * 60 + random.below(60);
  const int stretches = random.between(3, 5);
  // With the longest stretches and gaps the fourth starts at minute 299 + 3 * 330 = 1289, still
  // before 1320, so the limit can drop just the fifth.
  for (int i = 0; i < stretches && minute < 22 * 60; ++i) {
    const int length = random.between(60, 240);
    slots.push_back(Block(kOrigin + minutes(minute), kOrigin + minutes(minute + length), 1).time_slots_.front());
    // The gap of at least 10 minutes keeps the slots ordered and separate, so a run of free
    // seconds cannot cross two stretches.
    minute += length + random.between(10, 90);
  }
  return Block(std::move(slots));
}

// One random request. from is the earliest begin for a forward placement and the latest end for a
// backward one.
struct Insertion {
  bool forward;
  ptime from;
  time_duration setup, process, cleanup;
};

// Runs placements one after another against one resource. A successful one is committed, so later
// insertions meet a fuller plan and neighbours whose switch pieces may have to be rebuilt.
class PlacementModel {
 public:
  explicit PlacementModel(std::uint32_t seed) : random_(seed) {
    // The draws share one generator, so their order is part of what a seed means: adding or moving
    // one changes the cases after it.
    calendar_ = placementCalendar(random_);
    plant_.resource("M1", calendar_);
    const aps::Resource::DurationLogic logics[] = {aps::Resource::Static, aps::Resource::Max, aps::Resource::Min,
                                                   aps::Resource::Average, aps::Resource::Dynamic};
    logic_ = logics[random_.below(5)];
    plant_.dynamic("M1", logic_);
    plant_.switching->answer->first.dur = minutes(5 * random_.between(1, 6));
    plant_.switching->answer->second.dur = minutes(5 * random_.between(1, 6));
    // In about three models of ten the setup switch is confined to a three-hour window, such as 6
    // h to 9 h for hour 6; the cleanup switch gets its own draw below.
    if (random_.chance(30)) {
      const int hour = random_.between(6, 18);
      plant_.switching->answer->second.allowedTimeRanges =
          boost::make_shared<std::vector<aps::TimeRange>>(1, aps::TimeRange{hours(hour), hours(hour + 3)});
    }
    if (random_.chance(30)) {
      const int hour = random_.between(6, 18);
      plant_.switching->answer->first.allowedTimeRanges =
          boost::make_shared<std::vector<aps::TimeRange>>(1, aps::TimeRange{hours(hour), hours(hour + 3)});
    }
    describe_ << "logic " << logic_ << ", cleanup switch " << plant_.switching->answer->first.dur
              << ", setup switch " << plant_.switching->answer->second.dur << ", calendar:\n"
              << calendar_.dumpAsString();
  }

  // Random insertions; each either fails leaving everything as it was or
  // gives pieces that fit, and is then committed.
  void run(int insertions) {
    for (int n = 0; n < insertions; ++n) {
      Insertion ins;
      ins.forward = random_.chance(50);
      ins.from = kOrigin + minutes(random_.between(3 * 60, 23 * 60));
      ins.setup = minutes(5 * random_.between(1, 4));
      ins.process = minutes(random_.between(10, 120));
      ins.cleanup = minutes(5 * random_.between(1, 4));
      // Stops at the first broken rule, since later insertions would build on a plan already known
      // to be wrong.
      if (!check(ins, n)) return;
    }
  }

 private:
  bool check(const Insertion& ins, int n) {
    ops_.push_back(std::unique_ptr<SwitchingOperation>(new SwitchingOperation("op" + std::to_string(n))));
    SwitchingOperation& op = *ops_.back();
    // With no earliest start on the operation, ins.from is the one time bound the checks below
    // have to consider.
    op.earliestStart = ptime(boost::posix_time::not_a_date_time);
    const auto s = plant_.schedule(op, "M1", ins.setup, ins.process, ins.cleanup, {}, minutes(10));
    schedules_.push_back(s);
    std::ostringstream what;
    what << describe_.str() << "insertion " << n << (ins.forward ? " forward from " : " backward to ")
         << text(ins.from) << ", setup " << ins.setup << ", process " << ins.process << ", cleanup " << ins.cleanup
         << "\nplan before:\n"
         << plant_.planText("M1");
    SCOPED_TRACE(what.str());

    const std::string before = plant_.planText("M1");
    // Taken by value before the call, so it still shows the setup's earlier extra data if a failed
    // placement has touched it.
    const Json::Value setupExtra = s->getSchedule(ScheduleTypeEnum::setupSchedule)->getExtra();
    const bool placed = ins.forward ? forward_.assign(s.get(), s->getCandidateResources().get(), ins.from)
                                    : reverse_.assign(s.get(), s->getCandidateResources().get(), ins.from);
    // Holds for success too: the plan changes no earlier than setAssigned at the end of check.
    EXPECT_EQ(before, plant_.planText("M1")) << "a placement commits nothing";
    ++(placed ? placedCount : failedCount);
    // A refusal is a valid answer, but it must leave no trace: durations, extra data, tool
    // resources and carried pieces have to read as if assign had not been called.
    if (!placed) {
      EXPECT_EQ(ins.setup, s->getSchedule(ScheduleTypeEnum::setupSchedule)->getDur());
      EXPECT_EQ(ins.cleanup, s->getSchedule(ScheduleTypeEnum::cleanupSchedule)->getDur());
      EXPECT_EQ(setupExtra, s->getSchedule(ScheduleTypeEnum::setupSchedule)->getExtra());
      EXPECT_TRUE(s->getCandidateResources()->toolResources.empty());
      EXPECT_FALSE(s->getCarriedCleanup());
      EXPECT_FALSE(s->getCarriedSetup());
      return !testing::Test::HasFailure();
    }

    // The plan the placement would make: carried pieces in place of the
    // neighbours' pieces of the same kind.
    Grid grid(calendar_);
    // The neighbours' present pieces that carried ones would replace. Taking them too would make a
    // carried piece that overlaps its old position look like a clash.
    std::vector<const aps::Schedule*> replaced;
    for (const auto& carried : {s->getCarriedCleanup(), s->getCarriedSetup()}) {
      if (carried) replaced.push_back(carried->getOperationSchedule()->getSchedule(carried->type()));
    }
    for (const aps::Schedule* piece : plant_.resources.at("M1")->getCurentSolution()->getAllSchedules()) {
      if (std::find(replaced.begin(), replaced.end(), piece) == replaced.end()) grid.take(*piece);
    }
    for (const auto& carried : {s->getCarriedCleanup(), s->getCarriedSetup()}) {
      if (!carried) continue;
      // Test first, then take; the other way round the piece would clash with itself.
      EXPECT_TRUE(grid.fits(*carried)) << "carried piece " << text(carried->beginTime());
      grid.take(*carried);
    }
    ptime previousEnd(boost::posix_time::neg_infin);
    for (const aps::WorkSchedule* piece : s->getWorkSchedules()) {
      EXPECT_TRUE(grid.fits(*piece)) << "piece of type " << piece->type() << " at " << text(piece->beginTime());
      // Gaps between pieces are allowed here; overlaps and swapped order are not.
      EXPECT_LE(previousEnd, piece->beginTime());
      previousEnd = piece->endTime();
      grid.take(*piece);
    }
    if (ins.forward) {
      EXPECT_LE(ins.from, s->beginTime());
    } else {
      EXPECT_GE(ins.from, s->endTime());
    }
    if (testing::Test::HasFailure()) return false;
    // Commits the pieces; from here on they count as taken time for the next insertions.
    s->setAssigned();
    return true;
  }

  testsupport::Random random_;
  fakes::SwitchPlant plant_;

 public:
  // Over all models, so the test can tell both answers were checked.
  static int placedCount;
  static int failedCount;

 private:
  Block calendar_;
  aps::Resource::DurationLogic logic_ = aps::Resource::Static;
  std::ostringstream describe_;
  aps::ScheduleAssignStrategyByForward forward_;
  aps::ScheduleAssignStrategyByReverse reverse_;
  std::vector<std::unique_ptr<SwitchingOperation>> ops_;
  std::vector<boost::shared_ptr<OperationSchedule>> schedules_;
};

int PlacementModel::placedCount = 0;
int PlacementModel::failedCount = 0;

TEST(PlacementProperty, PlacementsFitTheFreeTimeAndFailuresLeaveThePlanAsItWas) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    PlacementModel model(seed);
    model.run(8);
    if (testing::Test::HasFailure()) return;
  }
  // Lower limits on both answers keep the test from passing on models that place everything or
  // nothing; at most 60 * 8 = 480 insertions are tried.
  EXPECT_GT(PlacementModel::placedCount, 100);
  EXPECT_GT(PlacementModel::failedCount, 20);
  std::printf("placed %d, not placed %d\n", PlacementModel::placedCount, PlacementModel::failedCount);
}

// ---- routing alignments against the brute-force placement -------------------

// A piece of `length` seconds on the grid: a run of free seconds without a
// break, as the block searches find them on these calendars.
struct GridBlock {
  int begin = -1;
  int end = -1;  // one past its last second
  bool found() const { return begin >= 0; }
};

// Answers searches for the earliest or latest unbroken run by trying start seconds one by one.
// Running totals make each try a single subtraction, which keeps the brute-force scan affordable.
class FreeTime {
 public:
  explicit FreeTime(const Grid& grid) : before_(kGridSeconds + 1, 0) {
    const std::vector<int> seconds = grid.freeSeconds();
    std::vector<char> free(kGridSeconds, 0);
    for (int s : seconds) free[s] = 1;
    // Free flags 1, 1, 0, 1 give the totals 0, 1, 2, 2, 3.
    for (int s = 0; s < kGridSeconds; ++s) before_[s + 1] = before_[s] + free[s];
  }

  // The earliest piece that begins at or after `from` and ends at or after
  // `endNotBefore`.
  GridBlock earliest(int from, int endNotBefore, int length) const {
    // Starting at endNotBefore - length makes the end bound hold for every candidate: with from
    // 100, endNotBefore 500 and length 300 the scan begins at 200, whose piece ends at 500. The
    // first hit is the earliest because b rises.
    for (int b = std::max(from, endNotBefore - length); b + length <= kGridSeconds; ++b) {
      if (isFree(b, length)) return GridBlock{b, b + length};
    }
    return {};
  }
  // The latest piece that ends at or before `to`.
  GridBlock latest(int to, int length) const {
    // Walks down from the last start that still ends by to; with to 500 and length 300 that is
    // 200. A length greater than to gives a negative start and no result.
    for (int b = std::min(to, kGridSeconds) - length; b >= 0; --b) {
      if (isFree(b, length)) return GridBlock{b, b + length};
    }
    return {};
  }

 private:
  // A window with as many free seconds as its length has no break. For the flags 1, 1, 0, 1, begin
  // 1 and length 3 give 3 - 1 = 2, so that window is rejected.
  bool isFree(int begin, int length) const { return before_[begin + length] - before_[begin] == length; }
  std::vector<int> before_;  // free seconds before each second
};

ptime placementTimeAt(int second) { return kOrigin + seconds(second); }

// An operation whose predecessor on the routing is `before`, linked by
// `conn`.
class FollowingOperation : public SwitchingOperation {
 public:
  using SwitchingOperation::SwitchingOperation;
  ConnTypeEnum::Type conn = ConnTypeEnum::ES;
  boost::shared_ptr<std::vector<aps::Operation*>> before = boost::make_shared<std::vector<aps::Operation*>>();
  ConnTypeEnum::Type getConnType(const aps::CandidateResource*) const override { return conn; }
  const boost::shared_ptr<std::vector<aps::Operation*>>& getPrev4Routing() const override { return before; }
};

// One machine with a random calendar and a few placed pieces.
class AlignmentPlant {
 public:
  // Builds the random surroundings; the tests go on drawing from the same generator for their own
  // figures, so a change here shifts their cases as well.
  explicit AlignmentPlant(std::uint32_t seed) : random(seed) {
    calendar = placementCalendar(random);
    plant.resource("M1", calendar);
    // The predecessor's machine works all 48 hours, so its piece may end wherever a test puts it.
    plant.resource("P", Block(kOrigin, kOrigin + hours(48), 1));
    for (int n = random.between(0, 3); n > 0; --n) {
      busy.push_back(std::unique_ptr<SwitchingOperation>(new SwitchingOperation("busy" + std::to_string(n))));
      busy.back()->earliestStart = ptime(boost::posix_time::not_a_date_time);
      const auto s = plant.schedule(*busy.back(), "M1", boost::none, minutes(random.between(10, 90)), boost::none);
      // A piece that finds no room is left out, so the plan holds up to the drawn number of
      // pieces, possibly none.
      if (forward.assignByStatic(s.get(), s->getCandidateResources().get(),
                                 kOrigin + minutes(random.between(4 * 60, 20 * 60)), boost::none)) {
        s->setAssigned();
        placed.push_back(s);
      }
    }
    describe << "calendar:\n" << calendar.dumpAsString() << "plan:\n" << plant.planText("M1");
  }

  FreeTime freeTime() const {
    Grid grid(calendar);
    for (const aps::Schedule* piece : plant.resources.at("M1")->getCurentSolution()->getAllSchedules()) {
      grid.take(*piece);
    }
    return FreeTime(grid);
  }

  // `predecessor` ends its ten minutes on "P" at `end`; `follower`, with no
  // earliest start of its own, follows it.
  void follow(SwitchingOperation& predecessor, int end, FollowingOperation& follower) {
    predecessor.kind = aps::Operation::SUB_OPERATION;
    predecessor.schedule = plant.schedule(predecessor, "P", boost::none, seconds(600), boost::none);
    // The block is written directly instead of being searched for, which puts the end exactly at
    // the drawn second. end must be at least 600 to stay on the grid.
    predecessor.schedule->getSchedule(ScheduleTypeEnum::processSchedule)
        ->setTimeBlock(Block(placementTimeAt(end - 600), placementTimeAt(end), 1));
    follower.earliestStart = ptime(boost::posix_time::not_a_date_time);
    // The follower keeps a raw pointer, so the predecessor has to outlive its use.
    follower.before->push_back(&predecessor);
  }

  testsupport::Random random;
  fakes::SwitchPlant plant;
  Block calendar;
  aps::ScheduleAssignStrategyByForward forward;
  aps::ScheduleAssignStrategyByReverse reverse;
  std::vector<std::unique_ptr<SwitchingOperation>> busy;
  std::vector<boost::shared_ptr<OperationSchedule>> placed;
  std::ostringstream describe;
};

std::string span(const aps::Schedule& piece) { return text(piece.beginTime()) + " - " + text(piece.endTime()); }

std::string span(const GridBlock& block) {
  return block.found() ? text(placementTimeAt(block.begin)) + " - " + text(placementTimeAt(block.end)) : "none";
}

TEST(PlacementProperty, AForwardPlacementEndsNoEarlierThanItsEndToEndPredecessor) {
  typedef aps::IOperation::ConnTypeEnum Conn;
  int aligned = 0;
  for (std::uint32_t seed = 1; seed <= 80; ++seed) {
    AlignmentPlant model(seed);
    const FreeTime freeTime = model.freeTime();
    const Conn::Type conns[] = {Conn::ES, Conn::EE, Conn::SSEE};
    const Conn::Type conn = conns[model.random.below(3)];
    const int from = model.random.between(4 * 3600, 20 * 3600);
    const int predecessorEnd = model.random.between(4 * 3600, 23 * 3600);
    const int length = 60 * model.random.between(10, 120);

    SwitchingOperation predecessor("before");
    FollowingOperation op("op");
    model.follow(predecessor, predecessorEnd, op);
    op.conn = conn;
    const auto s = model.plant.schedule(op, "M1", boost::none, seconds(length), boost::none);

    const bool endToEnd = conn != Conn::ES;
    // For ES the end bound is 0, which leaves from as the limit: earliest then starts its scan at
    // max(from, -length).
    const GridBlock expected = freeTime.earliest(from, endToEnd ? predecessorEnd : 0, length);
    const std::string before = model.plant.planText("M1");
    const bool placed = model.forward.assignByStatic(s.get(), s->getCandidateResources().get(), placementTimeAt(from), boost::none);
    const aps::WorkSchedule& process = *s->getSchedule(ScheduleTypeEnum::processSchedule);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", connection " + std::to_string(conn) + ", from " +
                 text(placementTimeAt(from)) + ", predecessor ends " + text(placementTimeAt(predecessorEnd)) + ", " +
                 std::to_string(length) + " s\n" + model.describe.str());
    EXPECT_EQ(before, model.plant.planText("M1"));
    ASSERT_EQ(expected.found(), placed) << "expected " << span(expected);
    if (placed) {
      EXPECT_EQ(span(expected), span(process));
    }
    // Counts cases where the end falls exactly on the predecessor's, a sign that the end bound
    // decided the position; the limit after the loop demands more than three.
    if (placed && endToEnd && secondOf(process.endTime()) == predecessorEnd) ++aligned;
  }
  EXPECT_GT(aligned, 3) << "the alignment to the predecessor's end was seldom needed";
}

// Checks a setup, a process and sometimes a cleanup by their properties rather than against one
// expected position: free working time, no gaps, and an end at or after the predecessor's.
TEST(PlacementProperty, AForwardChainKeepsItsPiecesTogetherWhenAligned) {
  typedef aps::IOperation::ConnTypeEnum Conn;
  int placedCount = 0;
  for (std::uint32_t seed = 1; seed <= 80; ++seed) {
    AlignmentPlant model(seed);
    Grid grid(model.calendar);
    for (const aps::Schedule* piece : model.plant.resources.at("M1")->getCurentSolution()->getAllSchedules()) {
      grid.take(*piece);
    }
    const int from = model.random.between(4 * 3600, 20 * 3600);
    const int predecessorEnd = model.random.between(from, 23 * 3600);
    SwitchingOperation predecessor("before");
    FollowingOperation op("op");
    model.follow(predecessor, predecessorEnd, op);
    op.conn = model.random.chance(50) ? Conn::EE : Conn::SSEE;
    const auto s = model.plant.schedule(op, "M1", minutes(5 * model.random.between(1, 4)),
                                        minutes(model.random.between(10, 120)),
                                        model.random.chance(50) ? boost::optional<time_duration>(minutes(10))
                                                                : boost::none);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", from " + text(placementTimeAt(from)) + ", predecessor ends " +
                 text(placementTimeAt(predecessorEnd)) + "\n" + model.describe.str());
    if (!model.forward.assignByStatic(s.get(), s->getCandidateResources().get(), placementTimeAt(from), boost::none)) continue;
    ++placedCount;
    ptime previousEnd = placementTimeAt(from);
    bool first = true;
    for (const aps::WorkSchedule* piece : s->getWorkSchedules()) {
      EXPECT_TRUE(grid.fits(*piece)) << span(*piece);
      if (first) {
        EXPECT_LE(previousEnd, piece->beginTime());
      } else {
        // Equal times rule out both gaps and overlaps, so the grid need not take the pieces one by
        // one as it does in check.
        EXPECT_EQ(previousEnd, piece->beginTime()) << "pieces follow one another";
      }
      first = false;
      previousEnd = piece->endTime();
    }
    EXPECT_LE(placementTimeAt(predecessorEnd), previousEnd) << "the last piece ends no earlier than the predecessor";
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(placedCount, 20);
}

// Two searches may decide here: the latest piece ending by the latest end and, if that would begin
// before the earliest start, the earliest piece from that start on, which may pass the latest end
// but not the end given to the call.
TEST(PlacementProperty, ABackwardPlacementBeforeItsEarliestStartMovesPastItsLatestEnd) {
  int raised = 0;
  int failed = 0;
  for (std::uint32_t seed = 1; seed <= 120; ++seed) {
    AlignmentPlant model(seed);
    const FreeTime freeTime = model.freeTime();
    const int length = 60 * model.random.between(10, 120);
    const int rootStart = model.random.between(4 * 3600, 20 * 3600);
    // The latest end lies at most a little after the earliest start, so the
    // two often leave no room for the piece.
    const int latestEnd = rootStart + model.random.between(0, 3 * 3600);
    // Not before latestEnd, so the latest end is the tighter bound at first, and the span up to
    // end is the room for a raised piece.
    const int end = latestEnd + model.random.between(0, 4 * 3600);

    SwitchingOperation op("op");
    op.earliestStart = placementTimeAt(rootStart);
    const auto s = model.plant.schedule(op, "M1", boost::none, seconds(length), boost::none);
    aps::WorkSchedule& process = *s->getSchedule(ScheduleTypeEnum::processSchedule);
    process.setLatestEndTime(placementTimeAt(latestEnd));

    // The latest piece within the bounds when it starts in time; otherwise
    // the earliest from the earliest start, when it ends by the given end.
    GridBlock expected = freeTime.latest(latestEnd, length);
    bool raising = false;
    // Say the earliest start is 36000, the length 3600 and the latest end 37800, with free time
    // throughout. The latest piece would begin at 34200, too early, so 36000 to 39600 is expected,
    // provided end is at least 39600. When the first search finds nothing, no second one follows.
    if (expected.found() && expected.begin < rootStart) {
      expected = freeTime.earliest(rootStart, 0, length);
      raising = expected.found() && expected.end <= end;
      if (!raising) expected = GridBlock();
    }
    const std::string before = model.plant.planText("M1");
    const bool placed = model.reverse.assignByStatic(s.get(), s->getCandidateResources().get(), placementTimeAt(end), boost::none);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", earliest start " + text(placementTimeAt(rootStart)) + ", latest end " +
                 text(placementTimeAt(latestEnd)) + ", end " + text(placementTimeAt(end)) + ", " + std::to_string(length) + " s\n" +
                 model.describe.str());
    EXPECT_EQ(before, model.plant.planText("M1"));
    ASSERT_EQ(expected.found(), placed) << "expected " << span(expected);
    if (!placed) {
      ++failed;
      continue;
    }
    EXPECT_EQ(span(expected), span(process));
    // The raised piece ends after the drawn latest end, otherwise the first search would have
    // found it, so the bound itself has to move.
    if (raising) {
      ++raised;
      EXPECT_EQ(placementTimeAt(expected.end), process.getLatestEndTime()) << "the latest end moved to the piece's end";
    }
  }
  EXPECT_GT(raised, 10) << "the earliest start seldom won over the latest end";
  EXPECT_GT(failed, 5);
}

}  // namespace
