// Random plans on parallel and batch resources, checked minute by minute by
// a brute-force model that knows nothing of the timelines: at no minute do
// the placed schedules take more units than the resource has, two of one
// colour never overlap where a forbidden rule says so, a process schedule
// never starts beside another before that one's prepare time is up, and on
// a furnace every minute is held by at most one load of one kind, duration
// (and colour, where the assembly rule asks for it). Every query kind is
// drawn: next, previous, exact begin and end, and availability of a wanted
// block. A failing case prints its seed and the steps that built it.
// The plan's own refusal of a cut stands for the plan: availability answers
// count no units, so a wanted block may still be refused there.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "fakes/PlacedPiece.h"
#include "fakes/SpecRules.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/MultipleResource.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainerForBatch.h"
#include "kernel/schedulesContainer/SchedulesContainerForMultiple.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Random.h"
#include "testsupport/Times.h"

namespace {

using boost::posix_time::minutes;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;
using testsupport::Random;
typedef kernel::SchedulesContainer::Block Block;

constexpr int kGrid = 8 * 60;
const ptime kCapacityOrigin = testsupport::at(8);

ptime timeAt(int minute) { return kCapacityOrigin + minutes(minute); }
int capacityMinuteOf(const ptime& t) { return static_cast<int>((t - kCapacityOrigin).total_seconds() / 60); }
bool wholeMinute(const ptime& t) { return (t - kCapacityOrigin).total_seconds() % 60 == 0 && t.time_of_day().fractional_seconds() == 0; }

// What the model knows of one placed schedule.
struct Placed {
  int begin;  // minutes from 08:00
  int end;
  bool process;
  int colour;
  int units;
  int dur;
  int prepare;  // minutes, -1 for no rule
};

// Draws and places schedules on one timeline, keeping the free block the
// way a plan does: every placement takes its units out of it.
class Planner {
 public:
  Planner(kernel::SchedulesContainer& timeline, boost::shared_ptr<aps::Resource> resource, unsigned long units)
      : timeline_(timeline), resource_(std::move(resource)), free_(timeAt(0), timeAt(kGrid), units) {
    for (int c = 0; c < 3; ++c) {
      specs_.push_back(fakes::makeSpec("colour", std::to_string(c)));
      orders_.push_back(boost::make_shared<aps::WorkOrder>());
    }
    for (int c = 0; c < 3; ++c) orders_[c]->spec = {&specs_[c]};
  }

  // Tries to place one schedule with a random query (with `exact`, also the
  // exact begin and end queries); true when placed.
  bool step(Random& random, bool exact, bool process, int colour, int units, int dur, int prepare) {
    operations_.emplace_back(new fakes::OrderedOperation("OP" + std::to_string(operations_.size()), orders_[colour]));
    operations_.back()->unitBatchSize = units;
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    if (prepare >= 0) {
      record->prepareDur = boost::make_shared<aps::CandidateResourceImpl::DurationCalInfo>();
      record->prepareDur->fixedDur = boost::make_shared<time_duration>(minutes(prepare));
    }
    const auto main = fakes::candidateOn(resource_, record);
    pieces_.push_back(process ? fakes::placePiece<aps::ProcessSchedule>(operations_.back().get(), timeAt(0),
                                                                        timeAt(dur), main)
                              : fakes::placePiece<aps::SetupSchedule>(operations_.back().get(), timeAt(0),
                                                                      timeAt(dur), main));
    aps::Schedule* s = pieces_.back().get();
    const int at = random.below(kGrid);
    Block found;
    static const int searches[] = {0, 1, 4};
    const int query = exact ? random.below(5) : searches[random.below(3)];
    switch (query) {
      case 0: found = timeline_.getNextTimeBlock(timeAt(at), free_, s); break;
      case 1: found = timeline_.getPrevTimeBlock(timeAt(at), free_, s); break;
      case 2: found = timeline_.getTimeBlockByBegin(timeAt(at), free_, s); break;
      case 3: found = timeline_.getTimeBlockByEnd(timeAt(at), free_, s); break;
      default:
        if (at + dur <= kGrid && timeline_.isBlockAvailable(free_, Block(timeAt(at), timeAt(at + dur), 1), s)) {
          found = Block(timeAt(at), timeAt(at + dur), 1);
        }
    }
    static const char* const names[] = {"next", "prev", "byBegin", "byEnd", "available"};
    log_ << names[query] << "@" << at << " " << (process ? "process" : "setup") << " colour " << colour << " units "
         << units << " dur " << dur << " prepare " << prepare;
    if (found.empty()) {
      log_ << " -> none\n";
      return false;
    }
    log_ << " -> [" << capacityMinuteOf(found.beginTime()) << ", " << capacityMinuteOf(found.endTime()) << ")";
    EXPECT_TRUE(wholeMinute(found.beginTime()) && wholeMinute(found.endTime())) << log_.str();
    // The plan's own bookkeeping takes the units out of the free time and
    // refuses what it cannot take. An availability answer does not count
    // units (the free block's coverage test does not), so there the plan is
    // the last guard; a search must only ever find units that are free.
    bool cut = false;
    {
      testsupport::LogCapture quiet;  // a refused cut is logged
      cut = free_.removeSlot(found.beginTime(), found.endTime(), static_cast<unsigned long>(units));
    }
    if (!cut) {
      EXPECT_EQ(query, 4) << "a search found units that are not free\n" << log_.str();
      log_ << " refused by the plan\n";
      return false;
    }
    log_ << "\n";
    s->setTimeBlock(found);
    timeline_.addSchedule(s);
    placed_.push_back(Placed{capacityMinuteOf(found.beginTime()), capacityMinuteOf(found.endTime()), process, colour, units, dur,
                             prepare});
    return true;
  }

  const std::vector<Placed>& placed() const { return placed_; }
  std::string log() const { return log_.str(); }

 private:
  kernel::SchedulesContainer& timeline_;
  boost::shared_ptr<aps::Resource> resource_;
  Block free_;
  std::vector<aps::Spec> specs_;
  std::vector<boost::shared_ptr<aps::WorkOrder>> orders_;
  std::vector<std::unique_ptr<fakes::OrderedOperation>> operations_;
  std::vector<fakes::PlacedPiece> pieces_;
  std::vector<Placed> placed_;
  std::ostringstream log_;
};

bool overlap(const Placed& a, const Placed& b) { return a.begin < b.end && b.begin < a.end; }

// The whole-plan checker of a parallel resource. Returns the first breach.
std::string checkParallel(const std::vector<Placed>& plan, unsigned long capacity, bool forbidSameColour) {
  for (int m = 0; m < kGrid; ++m) {
    unsigned long used = 0;
    for (const Placed& p : plan) {
      if (p.begin <= m && m < p.end) used += static_cast<unsigned long>(p.units);
    }
    if (used > capacity) return "minute " + std::to_string(m) + " uses " + std::to_string(used) + " units";
  }
  for (std::size_t later = 0; later < plan.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      const Placed& a = plan[earlier];
      const Placed& b = plan[later];
      if (!overlap(a, b)) continue;
      const std::string pair = std::to_string(earlier) + " and " + std::to_string(later);
      if (forbidSameColour && a.colour == b.colour) return "forbidden pair " + pair;
      if (!a.process || !b.process) continue;
      // The one placed later was tested against the one placed earlier.
      if (b.begin > a.begin && a.prepare >= 0 && b.begin - a.begin < a.prepare) return "prepare (after) " + pair;
      if (b.begin < a.begin && b.prepare >= 0 && a.begin - b.begin < b.prepare) return "prepare (before) " + pair;
      if (b.begin == a.begin && a.prepare > 0) return "prepare (together) " + pair;
    }
  }
  return "";
}

// The whole-plan checker of a furnace. Loads are only checked for plans
// built by searches and availability answers: the exact begin and end
// queries deliberately accept a block inside a longer load (a pinned time
// that no boundary cuts), so for them only the units are checked.
std::string checkBatch(const std::vector<Placed>& plan, unsigned long maxBatchSize, bool oneColour, bool loads) {
  for (int m = 0; m < kGrid; ++m) {
    const Placed* first = nullptr;
    unsigned long used = 0;
    for (const Placed& p : plan) {
      if (!(p.begin <= m && m < p.end)) continue;
      used += static_cast<unsigned long>(p.units);
      if (!first || !loads) {
        first = &p;
        continue;
      }
      if (p.begin != first->begin || p.end != first->end) return "minute " + std::to_string(m) + ": loads overlap";
      if (p.process != first->process || p.dur != first->dur) return "minute " + std::to_string(m) + ": mixed load";
      if (oneColour && p.colour != first->colour) return "minute " + std::to_string(m) + ": two colours";
    }
    if (used > maxBatchSize) return "minute " + std::to_string(m) + " uses " + std::to_string(used) + " units";
  }
  return "";
}

TEST(CapacityProperty, RandomParallelPlansStayWithinUnitsAndRules) {
  int placedTotal = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    Random random(seed);
    auto resource = boost::make_shared<aps::MultipleResource>(false);
    resource->resourceId = "M";
    kernel::SchedulesContainerForMultiple timeline(resource.get());
    const bool forbid = random.chance(60);
    if (forbid) {
      fakes::registerSpecRules();
      testsupport::decodeInto(
          testsupport::parseJson(R"({"forbiddenOneTimeRules": [{"testSharedValue": {"name": "colour"}}]})"), timeline);
      ASSERT_EQ(timeline.getRules().size(), 1u);
    }
    const unsigned long capacity = static_cast<unsigned long>(random.between(1, 3));
    Planner planner(timeline, resource, capacity);
    const int count = random.between(5, 20);
    for (int i = 0; i < count; ++i) {
      static const int prepares[] = {-1, -1, 10, 20, 30};
      const bool process = random.chance(75);
      const int colour = random.below(3);
      const int units = random.between(1, static_cast<int>(capacity));
      const int dur = random.between(1, 12) * 10;
      placedTotal += planner.step(random, true, process, colour, units, dur, prepares[random.below(5)]) ? 1 : 0;
    }
    const std::string breach = checkParallel(planner.placed(), capacity, forbid);
    ASSERT_EQ(breach, "") << "seed " << seed << " capacity " << capacity << (forbid ? " forbid\n" : "\n")
                          << planner.log();
  }
  EXPECT_GT(placedTotal, 1000) << "the cases should mostly place";
}

TEST(CapacityProperty, RandomBatchPlansHoldOneLoadAtATime) {
  int joined = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    Random random(seed);
    auto resource = boost::make_shared<aps::FurnaceResource>(false);
    resource->resourceId = "F";
    resource->maxBatchSize = static_cast<unsigned long>(random.between(1, 4));
    kernel::SchedulesContainerForBatch timeline(resource.get());
    const bool oneColour = random.chance(50);
    const bool exact = random.chance(30);
    if (oneColour) timeline.addRule(boost::make_shared<fakes::SameValueRule>());
    Planner planner(timeline, resource, resource->maxBatchSize);
    const int count = random.between(5, 25);
    for (int i = 0; i < count; ++i) {
      const bool process = random.chance(75);
      const int colour = random.below(2);
      const int units = random.between(1, 2);
      const int dur = random.chance(70) ? 60 : 30;
      planner.step(random, exact, process, colour, units, dur, -1);
    }
    const std::vector<Placed>& plan = planner.placed();
    for (std::size_t i = 1; i < plan.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) joined += plan[i].begin == plan[j].begin && plan[i].end == plan[j].end;
    }
    const std::string breach = checkBatch(plan, resource->maxBatchSize, oneColour, !exact);
    ASSERT_EQ(breach, "") << "seed " << seed << " maxBatchSize " << resource->maxBatchSize
                          << (oneColour ? " one colour" : "") << (exact ? " exact queries\n" : "\n") << planner.log();
  }
  EXPECT_GT(joined, 100) << "the cases should form loads, not only single schedules";
}

}  // namespace
