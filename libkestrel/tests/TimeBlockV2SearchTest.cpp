// The four duration searches on hand-made blocks: one row per situation that
// a timeline meets (gaps, partial blocks, shift changes, efficiency,
// non-working and frozen time, units), plus the minimum-duration record's
// binding limits. The random cases against the minute grid are in
// TimeBlockV2SearchPropertyTest.cpp.
#include "libkestrel/time/MinDurInfo.h"
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testsupport::timenames;
using testsupport::at;
using utility::MinDurInfo;
using utility::TimeSlot;
using utility::TimeSlotWithEfficiency;
typedef utility::TimeBlockV2<TimeSlotWithEfficiency> Block;
// A null pointer stands for a request without a minimum-duration rule, and is the default in Case.
typedef boost::shared_ptr<MinDurInfo> Info;

// The values index the names in kindName, so both lists must keep the same order.
enum Kind { kNext, kPrev, kByBegin, kByEnd };
const char* kindName(Kind k) {
  static const char* names[] = {"next", "prev", "byBegin", "byEnd"};
  return names[k];
}

// A slot from hour marks; `extra` adjusts the rest.
struct S {
  // Hours of the day, where fractions are allowed: 9.5 is 9:30.
  double from, to;
  unsigned long count = 1;
  std::string shift = "";
  bool valid = true;
  double eff = 1.0;
  bool locked = false;
  bool frozen = false;
  int parent = 0;  // 0 none; slots naming the same number share one calendar slot
};

// Adding 0.5 before the cast rounds to the nearest second, so an hour mark that is not exact in
// binary does not fall one second short.
ptime mark(double h) { return at(0) + seconds(static_cast<long>(h * 3600 + 0.5)); }

// Builds the calendar in the order given; nothing is sorted, so rows must list their slots by
// time.
Block blockOf(const std::vector<S>& slots) {
  // Index 0 stays unused because 0 means no parent, which leaves the numbers 1 to 3 for rows.
  std::vector<boost::shared_ptr<TimeSlot>> parents(4);
  Block block;
  for (const S& s : slots) {
    TimeSlotWithEfficiency slot;
    slot.begin_time_ = mark(s.from);
    slot.end_time_ = mark(s.to);
    slot.blockCount = s.count;
    slot.valid = s.valid;
    slot.efficiency = s.eff;
    slot.locked = s.locked;
    if (!s.shift.empty()) slot.shift = boost::make_shared<std::string>(s.shift);
    if (s.frozen) slot.tags.set(TimeSlot::frozen);
    if (s.parent) {
      // The first slot naming a number creates the parent and sets its begin; later ones share the
      // same object. This is the begin that shiftBeginOnly rows are judged by.
      if (!parents[s.parent]) {
        // A calendar slot begins at the first of its pieces.
        parents[s.parent] = boost::make_shared<TimeSlot>();
        parents[s.parent]->begin_time_ = slot.begin_time_;
      }
      slot.parent = parents[s.parent];
    }
    block.time_slots_.push_back(slot);
  }
  return block;
}

// Maps a table row's kind to the member search, so that the four searches share one table.
template <Block::DurType D>
Block search(const Block& block, Kind kind, const ptime& t, const time_duration& dur, unsigned long need,
             const Info& info, const Block::Tags& tags) {
  switch (kind) {
    case kNext: return block.getNextBlock<D>(t, dur, need, info, tags);
    case kPrev: return block.getPrevBlock<D>(t, dur, need, info, tags);
    case kByBegin: return block.getBlockDurByBegin<D>(t, dur, need, info, tags);
    case kByEnd: return block.getBlockDurByEnd<D>(t, dur, need, info, tags);
  }
  return Block();
}

// Slots of a result as "b-e" in hours (with minutes, seconds and
// milliseconds when needed), "i" for a non-working piece.
std::string text(const Block& block) {
  // An empty block gives an empty string, which is how rows say that nothing is found. Frozen time
  // passed through without work also comes back as non-working and carries the "i".
  std::string out;
  for (const auto& s : block.time_slots_) {
    auto hm = [](const ptime& t) {
      const time_duration d = t.time_of_day();
      std::string r = std::to_string(d.hours());
      // Numbers are not padded, so 9:05 prints as 9:5. Minutes are also written when just the
      // seconds are set, to keep the seconds in their place.
      if (d.minutes() || d.seconds()) r += ":" + std::to_string(d.minutes());
      if (d.seconds() || d.fractional_seconds()) r += ":" + std::to_string(d.seconds());
      // Adding 1000 and dropping the first digit keeps leading zeros: 1 ms becomes 1001 and prints
      // as .001.
      if (d.fractional_seconds()) r += "." + std::to_string(1000 + d.total_milliseconds() % 1000).substr(1);
      return r;
    };
    if (!out.empty()) out += " ";
    out += hm(s.begin_time_) + "-" + hm(s.end_time_) + (s.valid ? "" : "i");
  }
  return out;
}

// Builds the record directly, without the checks made in binding, so a row can hold a minDur of
// half a second that binding limits would not be asked about.
Info rule(time_duration minDur, long minTimes = 0, bool splitByShift = false, time_duration unit = time_duration()) {
  auto info = boost::make_shared<MinDurInfo>();
  info->minDur = minDur;
  // A count of 0 leaves the pointer null, meaning that no count was given, not a count of zero.
  if (minTimes) info->minTimes = boost::make_shared<unsigned long>(minTimes);
  info->splitByShift = splitByShift;
  // Likewise a zero or special unit leaves the pointer null, and a shift change then keeps the
  // work untrimmed.
  if (!unit.is_special() && unit.ticks()) info->unit = boost::make_shared<time_duration>(unit);
  return info;
}

// Efficiencies as a calendar binds them: cut to four decimals in single precision.
const double kEight = static_cast<double>(0.8f);
const double kThree = static_cast<double>(0.3f);
const double kFiftySeven = static_cast<double>(0.5699f);

// One row of the table. Rows are filled by position and leave off trailing fields that keep their
// defaults, so a new field belongs at the end; moving one would change the meaning of existing
// rows.
struct Case {
  const char* name;
  std::vector<S> slots;
  Kind kind;
  // The requested time as an hour mark: the begin for next and byBegin, the end for prev and
  // byEnd.
  double t;
  time_duration dur;
  std::string expected;
  Info info = Info();
  bool effective = false;
  unsigned long need = 1;
  bool shiftBeginOnly = false;
  bool frozenAllowed = false;
};

// Compares the printed block with the text in the row, so the cuts between pieces count here as
// well as the covered time. Touching equal slots come back joined, while a change in efficiency or
// in working time keeps its edge.
TEST(TimeBlockV2Search, Table) {
  // The trimmed rows follow from remainders. Five hours before a gap under a two-hour minDur leave
  // one over, so 3-8 becomes 3-7; two hours at a shift change with a 45-minute unit leave 30
  // minutes, so 8-10 becomes 8-9:30. In the slow-slot rows, the hour from 10 to 11 at 0.8 holds 48
  // minutes; the request is 2940000 ms, or 49 minutes, so one more minute is taken at full speed
  // from 9:59.
  const std::vector<Case> cases = {
      {"zero work: one zero-length piece at the first usable slot", {{8, 10, 0}}, kNext, 7, hours(0), "8-8"},
      {"from the end of the last slot: nothing", {{8, 10}}, kNext, 10, hours(1), ""},
      {"a non-working slot inside a block holds no work",
       {{8, 9}, {9, 10, 1, "", false}, {10, 12}}, kNext, 8, hours(2), "8-9 9-10i 10-11"},
      {"efficiency 2: half the calendar", {{8, 12, 1, "", true, 2.0}}, kNext, 8, hours(4), "8-10", {}, true},
      {"calendar ignores efficiency", {{8, 12, 1, "", true, 2.0}}, kNext, 8, hours(4), "8-12"},
      {"efficiency 0 holds no work and loses none",
       {{8, 9, 1, "", true, 0.0}, {9, 12}}, kNext, 8, hours(1), "8-9 9-10", {}, true},
      {"backwards from after the slot", {{8, 11}}, kPrev, 12, hours(2), "9-11"},
      {"touching equal slots come back as one", {{8, 10}, {10, 12}}, kNext, 8, hours(3), "8-11"},
      {"a gap drops the part before it", {{8, 10}, {11, 15}}, kNext, 9, hours(3), "11-14"},
      {"one minDur before the gap is a block", {{8, 10}, {11, 15}}, kNext, 9, hours(3), "9-10", rule(hours(1))},
      {"a partial block is trimmed to whole minDurs",
       {{3, 8}, {9, 20}}, kNext, 3, hours(7), "3-7", rule(hours(2))},
      {"a partial block ends where its work ends, not in the non-working time before the gap",
       {{8, 12}, {12, 14, 1, "", false}, {15, 18}}, kNext, 8, hours(5), "8-12", rule(hours(2))},
      {"a partial block under minDur times minTimes is refused",
       {{8, 10}, {11, 15}}, kNext, 8, hours(3), "11-14", rule(hours(1), 3)},
      {"a shift change ends the block with what it holds",
       {{8, 10, 1, "A"}, {10, 14, 1, "B"}}, kNext, 9, hours(3), "9-10", rule(hours(2), 0, true)},
      {"a shift change trims to whole units",
       {{8, 10, 1, "A"}, {10, 14, 1, "B"}}, kNext, 8, hours(3), "8-9:30", rule(hours(5), 0, true, minutes(45))},
      {"a shift change before any work does not end the search",
       {{8, 10, 0, "A"}, {10, 14, 1, "B"}}, kNext, 8, hours(1), "10-11", rule(hours(1), 0, true)},
      {"a slot short of units restarts after it", {{8, 9}, {9, 10, 0}, {10, 12}}, kNext, 8, hours(2), "10-12"},
      {"a restart does not open in frozen time",
       {{8, 9, 0}, {9, 10, 1, "", true, 1.0, false, true}, {10, 12}}, kNext, 8, hours(1), "10-11"},
      {"frozen time inside a block holds no work for a request that may not use it",
       {{8, 9}, {9, 10, 1, "", true, 1.0, false, true}, {10, 12}}, kNext, 8, hours(2), "8-9 9-10i 10-11"},
      {"frozen time inside a block is worked for a frozen request",
       {{8, 9}, {9, 10, 1, "", true, 1.0, false, true}, {10, 12}}, kNext, 8, hours(2), "8-9 9-10", {}, false, 1, false,
       true},
      {"backwards: a block begins where its work does, not in frozen time it passed through",
       {{4, 6}, {6, 10, 1, "", true, 1.0, false, true}, {10, 11, 1, "", false}, {11, 18}}, kPrev, 12, hours(2),
       "5-6 6-10i 10-11i 11-12"},
      {"by end: frozen time holds no work",
       {{8, 9}, {9, 10, 1, "", true, 1.0, false, true}, {10, 12}}, kByEnd, 11, hours(2), "8-9 9-10i 10-11"},
      {"frozen time opens a block for a frozen request",
       {{8, 10, 1, "", true, 1.0, false, true}}, kNext, 8, hours(1), "8-9", {}, false, 1, false, true},
      {"a locked slot is skipped", {{8, 10, 1, "", true, 1.0, true}, {10, 12}}, kNext, 8, hours(1), "10-11"},
      {"two units need two", {{8, 10, 1}, {10, 12, 2}}, kNext, 8, hours(1), "10-11", {}, false, 2},
      {"shift begin only: the block waits for the next calendar slot",
       {{8, 12, 1, "A", true, 1.0, false, false, 1}, {12, 16, 1, "B", true, 1.0, false, false, 2}}, kNext, 9,
       hours(1), "12-13", {}, false, 1, true},
      {"backwards: the calendar runs out", {{8, 10}}, kPrev, 10, hours(3), ""},
      {"backwards: even a minDur block is refused at the calendar start",
       {{8, 10}}, kPrev, 10, hours(3), "", rule(hours(1))},
      {"backwards: a gap accepts a minDur block, trimmed at its front",
       {{8, 10}, {12, 15}}, kPrev, 15, hours(4), "13-15", rule(hours(2))},
      {"backwards: a partial block begins where its work begins, not in the non-working time after the gap",
       {{3, 5}, {6, 8, 1, "", false}, {8, 12}}, kPrev, 12, hours(5), "8-12", rule(hours(2))},
      {"backwards: a slot short of units drops the part after it",
       {{8, 10}, {11, 12, 0}, {12, 15}}, kPrev, 15, hours(4), "", rule(hours(2))},
      {"backwards: a gap with no rule restarts before it",
       {{6, 10}, {11, 12}}, kPrev, 12, hours(2), "8-10"},
      {"backwards, shift begin only: moved to where the calendar slot begins",
       {{8, 12, 1, "A", true, 1.0, false, false, 1}}, kPrev, 12, hours(1), "8-9", {}, false, 1, true},
      {"backwards, efficiency 2", {{8, 12, 1, "", true, 2.0}}, kPrev, 12, hours(2), "11-12", {}, true},
      // A calendar's efficiency is a single-precision value (0.8 is 0.800000011920929): slot time and work
      // convert at whole milliseconds, and the begin is the latest from which the work ends in time forwards.
      {"backwards through a slow slot: the work fits forwards from the begin",
       {{6, 10}, {10, 12, 1, "", true, kEight}}, kPrev, 11, milliseconds(2940000), "9:59-10 10-11", {}, true},
      {"backwards through a slow slot at 0.3: the work fits forwards from the begin",
       {{6, 10}, {10, 12, 1, "", true, kThree}}, kPrev, 11, milliseconds(1140000), "9:59-10 10-11", {}, true},
      {"backwards through a whole slow slot: the latest begin the work fits forwards from",
       {{6, 10}, {10, 12, 1, "", true, kFiftySeven}}, kPrev, 12, milliseconds(4223279), "9:58:0.001-10 10-12", {},
       true},
      {"by end through a slow slot: the work fits forwards from the begin",
       {{6, 10}, {10, 12, 1, "", true, kEight}}, kByEnd, 11, milliseconds(2940000), "9:59-10 10-11", {}, true},
      {"by begin inside a gap: nothing", {{8, 9}, {10, 12}}, kByBegin, 9.5, hours(1), ""},
      {"by begin at a slot's end uses the touching slot", {{8, 9}, {9, 12}}, kByBegin, 9, hours(1), "9-10"},
      {"by begin at a slot's end before a gap: nothing", {{8, 9}, {10, 12}}, kByBegin, 9, hours(1), ""},
      {"by begin stops at a gap: partial only by minDur",
       {{8, 10}, {11, 12}}, kByBegin, 8, hours(3), "8-10", rule(hours(1))},
      {"by begin does not look at locks", {{8, 10, 1, "", true, 1.0, true}}, kByBegin, 8, hours(1), "8-9"},
      {"by end", {{8, 10}, {10, 12}}, kByEnd, 11, hours(2), "9-11"},
      {"by end outside every slot", {{8, 10}}, kByEnd, 11, hours(1), ""},
      {"by end, shift begin only: a complete block not at the calendar start",
       {{8, 12, 1, "", true, 1.0, false, false, 1}}, kByEnd, 12, hours(1), "", {}, false, 1, true},
      {"by end at the meeting of two calendar slots belongs to the earlier",
       {{8, 10, 1, "", true, 1.0, false, false, 1}, {10, 12, 1, "", true, 1.0, false, false, 2}}, kByEnd, 10,
       hours(2), "8-10", {}, false, 1, true},
      {"a negative duration finds nothing", {{8, 10}}, kNext, 8, hours(-1), ""},
      {"a rule that cannot be applied finds nothing", {{8, 10}}, kNext, 8, hours(1), "", rule(milliseconds(500))},
  };
  for (const Case& c : cases) {
    // Names the search and the row in a failure, as the checks below are shared by the whole
    // table.
    SCOPED_TRACE(std::string(kindName(c.kind)) + ": " + c.name);
    const Block block = blockOf(c.slots);
    Block::Tags tags;
    tags.shiftBeginOnly = c.shiftBeginOnly;
    if (c.frozenAllowed) tags.tags.insert(TimeSlot::frozen);
    // The duration type is fixed at compile time, so the row's flag selects between two
    // instantiations.
    const Block found = c.effective ? search<Block::Effective>(block, c.kind, mark(c.t), c.dur, c.need, c.info, tags)
                                    : search<Block::Calendar>(block, c.kind, mark(c.t), c.dur, c.need, c.info, tags);
    EXPECT_EQ(c.expected, text(found));
    for (const auto& s : found.time_slots_) {
      // The returned slots must carry the requested units, whatever the calendar offered; in the
      // row with need 2 and in those with zero work the two may differ.
      EXPECT_EQ(c.need, s.blockCount);
      // Holds for by-begin searches too: they work in a locked slot, but the piece they return is
      // not marked locked.
      EXPECT_FALSE(s.locked);
    }
  }
}

// Uses the base slot type, which has no efficiency. From 9 there is one hour before the gap and no
// rule to accept it, so the three hours are found at 11 to 14.
TEST(TimeBlockV2Search, PlainSlotsSearchTheSameWay) {
  utility::TimeBlockV2<TimeSlot> block(at(8), at(10), 1);
  block.time_slots_.push_back(TimeSlot(at(11), at(15), 1, true, nullptr, hours(0), nullptr));
  const auto found = block.getNextBlock<utility::TimeBlockV2<TimeSlot>::Calendar>(at(9), hours(3), 1, nullptr, {});
  // Stops the test here if the block is empty or in several pieces, before its begin and end are
  // read.
  ASSERT_EQ(1u, found.time_slots_.size());
  EXPECT_EQ(at(11), found.beginTime());
  EXPECT_EQ(at(14), found.endTime());
}

// Calls the two helpers directly on piece lists. Both return whether the block is accepted and
// change the list they are given, so the order of the calls matters: a refusal has to leave the
// pieces whole for the next call.
TEST(TimeBlockV2Search, FreeFunctionsTrimInPlace) {
  typedef Block::TimeSlotsType Pieces;
  Pieces pieces = blockOf({{8, 10}, {11, 14}}).time_slots_;
  // Without a rule no partial block is accepted, however much work it holds.
  EXPECT_FALSE((utility::processMinDur<TimeSlotWithEfficiency, Block::Calendar>(pieces, hours(5), nullptr, false)));
  // Five hours under a two-hour minDur leave one hour over. With the last argument true it comes
  // off the front, so 8-10 becomes 9-10 and the later piece is untouched.
  EXPECT_TRUE((utility::processMinDur<TimeSlotWithEfficiency, Block::Calendar>(pieces, hours(5), rule(hours(2)),
                                                                               true)));
  EXPECT_EQ("9-10 11-14", text(Block(pieces)));
  // All pieces trimmed away still counts as accepted.
  pieces = blockOf({{8, 9}}).time_slots_;
  // The work done is passed in, not measured from the pieces. Three hours under a two-hour minDur
  // leave one to remove, which is the whole of the single one-hour piece.
  EXPECT_TRUE((utility::processMinDur<TimeSlotWithEfficiency, Block::Calendar>(pieces, hours(3), rule(hours(2)),
                                                                               false)));
  EXPECT_EQ("", text(Block(pieces)));

  const TimeSlotWithEfficiency nextB = blockOf({{10, 12, 1, "B"}}).time_slots_.front();
  // The shift worked so far is handed over separately from the pieces, whose own slots carry no
  // shift in this test.
  const auto shiftA = boost::make_shared<std::string>("A");
  pieces = blockOf({{8, 10}}).time_slots_;
  // The shifts differ, but the rule does not ask for splitting, so the block goes on.
  EXPECT_FALSE((utility::splitForward<TimeSlotWithEfficiency, Block::Calendar>(pieces, nextB, shiftA,
                                                                               rule(hours(1)), hours(2))));
  // Here splitting is on and the shift is the same. The name sits in a different string object
  // than the one in nextB, so this also shows that names are compared by text, not by pointer.
  EXPECT_FALSE((utility::splitForward<TimeSlotWithEfficiency, Block::Calendar>(
      pieces, nextB, boost::make_shared<std::string>("B"), rule(hours(1), 0, true), hours(2))));
  // Two hours are 120 minutes; whole units of 50 leave 20 over, which moves the end from 10 to
  // 9:40.
  EXPECT_TRUE((utility::splitForward<TimeSlotWithEfficiency, Block::Calendar>(
      pieces, nextB, shiftA, rule(hours(1), 0, true, minutes(50)), hours(2))));
  EXPECT_EQ("8-9:40", text(Block(pieces)));
}

// Decodes the record from JSON, first for the limits that must be refused and then for the
// defaults and the total that minTotal derives.
TEST(MinDurInfoBinding, LimitsAndDefaults) {
  struct Row {
    const char* json;
    // The field that the error message has to name.
    const char* errorKey;  // "" when binding succeeds
  };
  // The second row sets both durations to one second, the smallest values tried here, and fills
  // the optional fields; the refused rows hold zero or negative durations.
  const Row rows[] = {
      {R"({"minDur": "01:00:00"})", ""},
      {R"({"minDur": "00:00:01", "unit": "00:00:01", "minTimes": 2, "splitByShift": true})", ""},
      {R"({"minDur": "00:00:00"})", "minDur"},
      {R"({"minDur": "-01:00:00"})", "minDur"},
      {R"({"minDur": "01:00:00", "unit": "00:00:00"})", "unit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    // A new record for each row, so that nothing bound by one row carries over to the next.
    MinDurInfo info;
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(row.json), info); });
    if (*row.errorKey) {
      // An assertion, because the message checked next exists only if something was thrown.
      ASSERT_TRUE(thrown.thrown);
      EXPECT_NE(std::string::npos, thrown.what.find(row.errorKey)) << thrown.what;
    } else {
      EXPECT_FALSE(thrown.thrown) << thrown.what;
      // A record that passes binding must also count as usable for the searches.
      EXPECT_TRUE(info.isUsable());
    }
  }
  MinDurInfo info;
  testsupport::decodeInto(testsupport::parseJson(R"({"minDur": "01:00:00", "minTimes": 3})"), info);
  // The JSON leaves these fields out, so their defaults are what is checked.
  EXPECT_FALSE(info.splitByShift);
  EXPECT_FALSE(info.needMultipleOfMinDur);
  EXPECT_FALSE(info.unit);
  // One hour times a minTimes of 3.
  EXPECT_EQ(hours(3), info.minTotal());
  // The largest count overflows the product. The total must then become infinite instead of
  // wrapping round to a small or negative duration, which a short block could satisfy.
  info.minTimes = boost::make_shared<unsigned long>(~0ul);
  EXPECT_TRUE(info.minTotal().is_pos_infinity());
}

}  // namespace
