// Random small slot blocks checked against a brute-force model: per minute of
// an eight-hour grid, whether the block has time there, how many units and
// which attributes (shift, validity, frozen tag, parent slot, efficiency).
// Every time used is a whole minute, so the grid is exact. Blocks are built
// by random additions and removals, checked after every step; a failing case
// prints the steps that built it, in minutes from 06:00 of the test day.
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Times.h"
#include "testsupport/Random.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

using boost::posix_time::minutes;
using boost::posix_time::ptime;
using utility::TimeSlot;
using utility::TimeSlotWithEfficiency;

constexpr int kV2Grid = 8 * 60;
const ptime kV2Origin = testsupport::at(6);

ptime v2TimeAt(int minute) { return kV2Origin + minutes(minute); }
int v2MinuteOf(const ptime& t) { return static_cast<int>((t - kV2Origin).total_seconds() / 60); }

using testsupport::Random;

// What a slot carries besides its times and units; everything the block
// compares when it joins slots, plus what it carries along.
struct Attr {
  int shift = 0;  // 0 none, 1 "A", 2 "B"
  bool valid = true;
  bool frozen = false;
  int parent = 0;  // 0 none, else one of two calendar slots
  int eff = 0;     // 0 efficiency 1.0, 1 efficiency 0.5 (efficiency slots only)

  auto key() const { return std::make_tuple(shift, valid, frozen, parent, eff); }
  bool operator==(const Attr& o) const { return key() == o.key(); }
  std::string text() const {
    std::string t;
    if (shift) t += shift == 1 ? "A" : "B";
    if (!valid) t += "i";
    if (frozen) t += "f";
    if (parent) t += "p" + std::to_string(parent);
    if (eff) t += "e";
    return t;
  }
};

struct Cell {
  bool present = false;
  unsigned long count = 0;
  Attr attr;
  bool operator==(const Cell& o) const {
    return present == o.present && (!present || (count == o.count && attr == o.attr));
  }
};

using V2Grid = std::vector<Cell>;

void setEfficiency(TimeSlot&, int) {}
void setEfficiency(TimeSlotWithEfficiency& slot, int eff) { slot.efficiency = eff ? 0.5 : 1.0; }
int efficiencyOf(const TimeSlot&) { return 0; }
int efficiencyOf(const TimeSlotWithEfficiency& slot) { return slot.efficiency == 1.0 ? 0 : 1; }

template <class Slot>
class Model {
 public:
  using Block = utility::TimeBlockV2<Slot>;

  Model() : parents_{boost::make_shared<TimeSlot>(), boost::make_shared<TimeSlot>()} {}

  Slot slot(int b, int e, unsigned long count, const Attr& a) const {
    Slot s;
    s.begin_time_ = v2TimeAt(b);
    s.end_time_ = v2TimeAt(e);
    s.blockCount = count;
    s.valid = a.valid;
    if (a.shift) s.shift = boost::make_shared<std::string>(a.shift == 1 ? "A" : "B");
    if (a.frozen) s.tags.set(TimeSlot::frozen);
    if (a.parent) s.parent = parents_[a.parent - 1];
    setEfficiency(s, a.eff);
    return s;
  }

  Attr attrOf(const Slot& s) const {
    Attr a;
    a.shift = s.shift ? (*s.shift == "A" ? 1 : 2) : 0;
    a.valid = s.valid;
    a.frozen = s.tags.test(TimeSlot::frozen);
    a.parent = !s.parent ? 0 : s.parent == parents_[0] ? 1 : 2;
    a.eff = efficiencyOf(s);
    return a;
  }

  Attr randomAttr(Random& rnd) const {
    Attr a;
    a.shift = rnd.chance(60) ? 0 : rnd.between(1, 2);
    a.valid = rnd.chance(85);
    a.frozen = rnd.chance(10);
    a.parent = rnd.chance(50) ? 1 : rnd.below(3);
    a.eff = std::is_same<Slot, TimeSlotWithEfficiency>::value && rnd.chance(20) ? 1 : 0;
    return a;
  }

  // The block as a grid, or a text saying which rule the slots break:
  // ordered, apart, inside the grid, whole minutes, unlocked; no zero-length
  // slot unless `zeroLengthAllowed`.
  std::string toGrid(const Block& block, V2Grid& grid, bool zeroLengthAllowed = false) const {
    grid.assign(kV2Grid, Cell());
    ptime previousEnd(boost::posix_time::neg_infin);
    for (const Slot& s : block.time_slots_) {
      const int b = v2MinuteOf(s.begin_time_), e = v2MinuteOf(s.end_time_);
      if (v2TimeAt(b) != s.begin_time_ || v2TimeAt(e) != s.end_time_) return "not on whole minutes: " + s.dumpAsString();
      if (s.begin_time_ < previousEnd) return "out of order or overlapping at " + s.dumpAsString();
      if (e < b || b < 0 || e > kV2Grid) return "bad range: " + s.dumpAsString();
      if (b == e && !zeroLengthAllowed) return "zero-length slot: " + s.dumpAsString();
      if (s.locked) return "locked: " + s.dumpAsString();
      previousEnd = s.end_time_;
      for (int m = b; m < e; ++m) grid[m] = Cell{true, s.blockCount, attrOf(s)};
    }
    return "";
  }

  // The slots a block must have after joining: maximal runs of equal cells.
  static std::string runsOf(const V2Grid& grid) {
    std::string out;
    for (int m = 0; m < kV2Grid;) {
      if (!grid[m].present) {
        ++m;
        continue;
      }
      int e = m + 1;
      while (e < kV2Grid && grid[e] == grid[m]) ++e;
      out += std::to_string(m) + "-" + std::to_string(e) + "x" + std::to_string(grid[m].count) +
             grid[m].attr.text() + " ";
      m = e;
    }
    return out;
  }

  std::string slotsOf(const Block& block) const {
    std::string out;
    for (const Slot& s : block.time_slots_) {
      out += std::to_string(v2MinuteOf(s.begin_time_)) + "-" + std::to_string(v2MinuteOf(s.end_time_)) + "x" +
             std::to_string(s.blockCount) + attrOf(s).text() + " ";
    }
    return out;
  }

 private:
  boost::shared_ptr<TimeSlot> parents_[2];
};

std::pair<int, int> randomRange(Random& rnd, const V2Grid& grid) {
  int b = rnd.between(-20, kV2Grid + 10);
  int length = rnd.chance(10) ? 0 : rnd.chance(20) ? rnd.between(100, 300) : rnd.between(1, 90);
  // Edges of existing time are where cutting and joining matter.
  if (rnd.chance(40)) {
    std::vector<int> edges;
    for (int m = 0; m <= kV2Grid; ++m) {
      const bool before = m > 0 && grid[m - 1].present, after = m < kV2Grid && grid[m].present;
      if (before != after || (before && after && !(grid[m - 1] == grid[m]))) edges.push_back(m);
    }
    if (!edges.empty()) {
      b = edges[rnd.below(static_cast<int>(edges.size()))];
      if (rnd.chance(50)) b -= length;
    }
  }
  b = std::min(std::max(b, 0), kV2Grid);
  return {b, std::min(b + length, kV2Grid)};
}

template <class Slot>
class TimeBlockV2PropertyTest : public ::testing::Test {
 protected:
  using Block = utility::TimeBlockV2<Slot>;

  // Builds a block by random editing, checking every step against the
  // model. `history` receives the steps, so a failure shows its own case.
  void build(Random& rnd, Block& block, V2Grid& grid, std::string& history, int maxSteps = 12) {
    block = Block();
    grid.assign(kV2Grid, Cell());
    const int steps = rnd.between(0, maxSteps);
    for (int i = 0; i < steps; ++i) {
      auto [b, e] = randomRange(rnd, grid);
      if (rnd.chance(55)) {
        const unsigned long count = rnd.chance(10) ? 0 : rnd.between(1, 3);
        const Attr attr = model_.randomAttr(rnd);
        history += "add " + std::to_string(b) + "-" + std::to_string(e) + "x" + std::to_string(count) + attr.text() + "\n";
        block.addSlot(model_.slot(b, e, count, attr));
        for (int m = b; m < e; ++m) {
          if (grid[m].present) {
            grid[m].count += count;
          } else {
            grid[m] = Cell{true, count, attr};
          }
        }
        V2Grid actual;
        const std::string broken = model_.toGrid(block, actual);
        ASSERT_EQ(broken, "") << history << block.dumpAsString();
        ASSERT_TRUE(actual == grid) << history << "expected " << Model<Slot>::runsOf(grid) << "\nactual "
                                    << model_.slotsOf(block);
        continue;
      }

      if (rnd.chance(5)) std::swap(b, e);
      const unsigned long need = rnd.chance(10) ? 0 : rnd.between(1, 3);
      history += "remove " + std::to_string(b) + "-" + std::to_string(e) + " need " + std::to_string(need) + "\n";
      // What the model says: refused outright, refused for units, or done.
      int lastEnd = -1;
      for (int m = 0; m < kV2Grid; ++m) {
        if (grid[m].present) lastEnd = m + 1;
      }
      const bool outside = b != e && (e < b || lastEnd < b);
      bool shortOfUnits = false;
      for (int m = b; m < e && !outside; ++m) shortOfUnits = shortOfUnits || (grid[m].present && grid[m].count < need);

      const std::string before = block.dumpAsString();
      testsupport::LogCapture log;
      const bool done = block.removeSlot(v2TimeAt(b), v2TimeAt(e), need);
      if (outside || shortOfUnits) {
        ASSERT_FALSE(done) << history;
        ASSERT_EQ(block.dumpAsString(), before) << history;
        ASSERT_EQ(log.records().size(), 1u) << history;
        ASSERT_EQ(log.records()[0].message.rfind(outside ? "待删除时间错误,[" : "sub time error for:", 0), 0u)
            << history << log.text();
        continue;
      }
      ASSERT_TRUE(done) << history;
      ASSERT_TRUE(log.records().empty()) << history << log.text();
      if (b == e) {
        ASSERT_EQ(block.dumpAsString(), before) << history;
        continue;
      }
      for (int m = b; m < e; ++m) {
        if (grid[m].present) {
          grid[m].count -= need;
          grid[m].present = grid[m].count > 0;
        }
      }
      V2Grid actual;
      const std::string broken = model_.toGrid(block, actual);
      ASSERT_EQ(broken, "") << history << block.dumpAsString();
      // After a removal the whole block is joined: its slots are the runs.
      ASSERT_EQ(model_.slotsOf(block), Model<Slot>::runsOf(grid)) << history;
    }
  }

  Model<Slot> model_;
};

using SlotTypes = ::testing::Types<TimeSlot, TimeSlotWithEfficiency>;
TYPED_TEST_SUITE(TimeBlockV2PropertyTest, SlotTypes);

const std::uint32_t kSeeds[] = {1u, 7u, 2021u, 31337u, 4242424u};

TYPED_TEST(TimeBlockV2PropertyTest, EditingAgreesWithTheGrid) {
  for (std::uint32_t seed : kSeeds) {
    Random rnd(seed);
    for (int round = 0; round < 60; ++round) {
      typename TestFixture::Block block;
      V2Grid grid;
      std::string history = "seed " + std::to_string(seed) + " round " + std::to_string(round) + "\n";
      this->build(rnd, block, grid, history);
      if (this->HasFatalFailure()) return;
    }
  }
}

// A removal joins only where edits since the last one can have left touching
// equal slots; long histories of scattered edits check that nothing else is
// ever left to join.
TYPED_TEST(TimeBlockV2PropertyTest, LongEditingHistoriesAgreeWithTheGrid) {
  for (std::uint32_t seed : kSeeds) {
    Random rnd(seed);
    for (int round = 0; round < 4; ++round) {
      typename TestFixture::Block block;
      V2Grid grid;
      std::string history = "seed " + std::to_string(seed) + " round " + std::to_string(round) + "\n";
      this->build(rnd, block, grid, history, 200);
      if (this->HasFatalFailure()) return;
    }
  }
}

TYPED_TEST(TimeBlockV2PropertyTest, QueriesAgreeWithTheGrid) {
  using Block = typename TestFixture::Block;
  const Model<TypeParam>& model = this->model_;
  for (std::uint32_t seed : kSeeds) {
    Random rnd(seed ^ 0x5bd1e995u);
    for (int round = 0; round < 40; ++round) {
      Block block, second;
      V2Grid grid, secondGrid;
      std::string history = "seed " + std::to_string(seed) + " round " + std::to_string(round) + "\nblock:\n";
      this->build(rnd, block, grid, history);
      history += "second block:\n";
      this->build(rnd, second, secondGrid, history);
      if (this->HasFatalFailure()) return;
      SCOPED_TRACE(history);

      long validMinutes = 0;
      for (const Cell& c : grid) validMinutes += c.present && c.attr.valid;
      EXPECT_EQ(block.getTotalDur(), minutes(validMinutes));

      for (int q = 0; q < 12; ++q) {
        // getTimeBlock: every slot the window touches, those ending at its
        // begin or beginning at its end included, must hold the units.
        auto [b, e] = randomRange(rnd, grid);
        if (rnd.chance(5)) std::swap(b, e);
        const unsigned long need = rnd.between(0, 3);
        SCOPED_TRACE("getTimeBlock " + std::to_string(b) + "-" + std::to_string(e) + " need " + std::to_string(need));
        const Block window = block.getTimeBlock(v2TimeAt(b), v2TimeAt(e), need);
        bool touched = false, enough = true;
        for (int m = b - 1; m <= e && b <= e; ++m) {
          if (m < 0 || m >= kV2Grid || !grid[m].present) continue;
          touched = true;
          enough = enough && grid[m].count >= need;
        }
        if (e < b || !touched || !enough) {
          EXPECT_TRUE(window.empty()) << model.slotsOf(window);
        } else {
          V2Grid actual;
          ASSERT_EQ(model.toGrid(window, actual, true), "");
          for (int m = 0; m < kV2Grid; ++m) {
            const bool inside = m >= b && m < e && grid[m].present;
            EXPECT_EQ(actual[m].present, inside) << m;
            if (inside) {
              EXPECT_TRUE(actual[m].attr == grid[m].attr) << m;
              EXPECT_EQ(actual[m].count, need) << m;
            }
          }
          for (const auto& s : window.time_slots_) {
            EXPECT_EQ(s.blockCount, need);
            if (s.begin_time_ == s.end_time_) {
              EXPECT_TRUE(s.begin_time_ == v2TimeAt(b) || s.begin_time_ == v2TimeAt(e)) << s.dumpAsString();
            }
          }
        }
      }

      for (int q = 0; q < 8; ++q) {
        // isAvailable: every usable slot of the other block needs usable time
        // under each of its minutes (its first minute when it has no length).
        const bool frozenAccepted = rnd.chance(50);
        typename Block::Tags tags;
        if (frozenAccepted) tags.tags.insert(TimeSlot::frozen);
        Block other;
        bool expected = true;
        std::string otherText;
        int from = rnd.between(-10, 100);
        for (int n = rnd.between(0, 3); n > 0 && from < kV2Grid; --n) {
          const int b = std::max(from, 0), e = std::min(b + (rnd.chance(10) ? 0 : rnd.between(1, 120)), kV2Grid);
          Attr attr;
          attr.valid = rnd.chance(85);
          attr.frozen = rnd.chance(15);
          TypeParam s = model.slot(b, e, 1, attr);
          s.locked = rnd.chance(15);
          other.time_slots_.push_back(s);
          otherText += s.dumpAsString() + "\n";
          from = e + rnd.between(0, 60);
          if (!s.valid || s.locked || (attr.frozen && !frozenAccepted)) continue;
          for (int m = b; m < std::max(e, b + 1); ++m) {
            const bool usable =
                m < kV2Grid && grid[m].present && grid[m].attr.valid && (!grid[m].attr.frozen || frozenAccepted);
            expected = expected && usable;
          }
        }
        EXPECT_EQ(block.isAvailable(other, tags), expected)
            << "isAvailable, frozen " << (frozenAccepted ? "accepted" : "refused") << ", other:\n"
            << otherText;
      }

      // intersect: minute by minute, unless two overlapping slots name different shifts.
      const Block common = block.intersect(second);
      bool conflict = false;
      for (int m = 0; m < kV2Grid; ++m) {
        conflict = conflict || (grid[m].present && secondGrid[m].present && grid[m].attr.shift &&
                                secondGrid[m].attr.shift && grid[m].attr.shift != secondGrid[m].attr.shift);
      }
      V2Grid actual;
      ASSERT_EQ(model.toGrid(common, actual), "") << "intersect";
      for (int m = 0; m < kV2Grid; ++m) {
        Cell expected;
        if (!conflict && grid[m].present && secondGrid[m].present) {
          expected = grid[m];
          expected.attr.valid = grid[m].attr.valid && secondGrid[m].attr.valid;
          if (!expected.attr.shift) expected.attr.shift = secondGrid[m].attr.shift;
        }
        EXPECT_TRUE(actual[m] == expected) << "intersect at minute " << m << ": " << model.slotsOf(common);
      }
    }
  }
}

}  // namespace
