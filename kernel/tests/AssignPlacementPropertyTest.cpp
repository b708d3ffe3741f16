// Model-based check of the forward and backward placements on random
// single-resource plans: every piece found lies in working time that no
// other piece takes (the neighbours' rebuilt switch pieces included), the
// pieces keep their order, and whatever the answer the plan is left exactly
// as it was, as are the durations, extras and combination of a placement
// that failed. A one-second grid is the oracle; seeds are fixed and a
// failing case prints itself.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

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
const int kGridSeconds = 2 * 24 * 3600;

int secondOf(const ptime& t) { return static_cast<int>((t - kOrigin).total_seconds()); }

// Seconds of working time, then taken away by pieces.
class Grid {
 public:
  explicit Grid(const Block& calendar) : free_(kGridSeconds, 0) {
    for (const auto& slot : calendar.time_slots_) mark(slot.begin_time_, slot.end_time_, 1);
  }
  void take(const aps::Schedule& piece) { each(piece, [&](int s) { free_[s] = 0; }); }
  // Whether every second of the piece is working time no piece took.
  bool fits(const aps::Schedule& piece) const {
    bool ok = true;
    each(piece, [&](int s) { ok = ok && free_[s]; });
    return ok;
  }

 private:
  template <class F>
  static void each(const aps::Schedule& piece, F f) {
    for (const auto& slot : piece.getTimeBlock()->getTimeBlock().time_slots_) {
      for (int s = secondOf(slot.begin_time_); s < secondOf(slot.end_time_); ++s) f(s);
    }
  }
  void mark(const ptime& begin, const ptime& end, char value) {
    for (int s = secondOf(begin); s < secondOf(end); ++s) free_[s] = value;
  }
  std::vector<char> free_;
};

std::string text(const ptime& t) { return boost::posix_time::to_simple_string(t); }

struct Insertion {
  bool forward;
  ptime from;
  time_duration setup, process, cleanup;
};

class PlacementModel {
 public:
  explicit PlacementModel(std::uint32_t seed) : random_(seed) {
    // Three to five working stretches between 04:00 and 22:00.
    Block::TimeSlotsType slots;
    int minute = 4 * 60 + random_.below(60);
    const int stretches = random_.between(3, 5);
    for (int i = 0; i < stretches && minute < 22 * 60; ++i) {
      const int length = random_.between(60, 240);
      slots.push_back(Block(kOrigin + minutes(minute), kOrigin + minutes(minute + length), 1).time_slots_.front());
      minute += length + random_.between(10, 90);
    }
    calendar_ = Block(std::move(slots));
    plant_.resource("M1", calendar_);
    const aps::Resource::DurationLogic logics[] = {aps::Resource::Static, aps::Resource::Max, aps::Resource::Min,
                                                   aps::Resource::Average, aps::Resource::Dynamic};
    logic_ = logics[random_.below(5)];
    plant_.dynamic("M1", logic_);
    plant_.switching->answer->first.dur = minutes(5 * random_.between(1, 6));
    plant_.switching->answer->second.dur = minutes(5 * random_.between(1, 6));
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
      if (!check(ins, n)) return;
    }
  }

 private:
  bool check(const Insertion& ins, int n) {
    ops_.push_back(std::unique_ptr<SwitchingOperation>(new SwitchingOperation("op" + std::to_string(n))));
    SwitchingOperation& op = *ops_.back();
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
    const Json::Value setupExtra = s->getSchedule(ScheduleTypeEnum::setupSchedule)->getExtra();
    const bool placed = ins.forward ? forward_.assign(s.get(), s->getCandidateResources().get(), ins.from)
                                    : reverse_.assign(s.get(), s->getCandidateResources().get(), ins.from);
    EXPECT_EQ(before, plant_.planText("M1")) << "a placement commits nothing";
    ++(placed ? placedCount : failedCount);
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
    std::vector<const aps::Schedule*> replaced;
    for (const auto& carried : {s->getCarriedCleanup(), s->getCarriedSetup()}) {
      if (carried) replaced.push_back(carried->getOperationSchedule()->getSchedule(carried->type()));
    }
    for (const aps::Schedule* piece : plant_.resources.at("M1")->getCurentSolution()->getAllSchedules()) {
      if (std::find(replaced.begin(), replaced.end(), piece) == replaced.end()) grid.take(*piece);
    }
    for (const auto& carried : {s->getCarriedCleanup(), s->getCarriedSetup()}) {
      if (!carried) continue;
      EXPECT_TRUE(grid.fits(*carried)) << "carried piece " << text(carried->beginTime());
      grid.take(*carried);
    }
    ptime previousEnd(boost::posix_time::neg_infin);
    for (const aps::WorkSchedule* piece : s->getWorkSchedules()) {
      EXPECT_TRUE(grid.fits(*piece)) << "piece of type " << piece->type() << " at " << text(piece->beginTime());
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
  EXPECT_GT(PlacementModel::placedCount, 100);
  EXPECT_GT(PlacementModel::failedCount, 20);
  std::printf("placed %d, not placed %d\n", PlacementModel::placedCount, PlacementModel::failedCount);
}

}  // namespace
