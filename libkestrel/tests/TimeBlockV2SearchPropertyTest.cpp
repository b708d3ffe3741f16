// The four duration searches on random small calendars, checked against a
// brute-force model: the calendar is a list of minute-aligned slots scanned
// from the front (no binary search), work is counted minute by minute at the
// slot's efficiency in integer milliseconds (no slot arithmetic of the
// product), and a result is compared as the time it covers and the work it
// holds. Minimum-duration rules, shift changes, units, locks, frozen and
// non-working time and the shift-start flag are all drawn at random. Seeds
// are fixed; a failing case prints the calendar and the request.
#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "testsupport/Times.h"
#include "testsupport/Random.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using boost::posix_time::milliseconds;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;
using utility::MinDurInfo;
using utility::TimeSlot;
using utility::TimeSlotWithEfficiency;
typedef utility::TimeBlockV2<TimeSlotWithEfficiency> Block;
typedef std::int64_t Ms;

// Calendars span at most 360 minutes: randomCalendar stops at the first slot that would end past
// this mark, while randomRequest also asks up to ten minutes outside it on either side.
constexpr int kSearchGrid = 6 * 60;
constexpr Ms kMinute = 60000;
const ptime kSearchOrigin = testsupport::at(6);

// The model counts in milliseconds from kSearchOrigin and the product in ptime. timeAt and msOf
// undo each other at whole milliseconds, so requests and results cross over without rounding.
ptime timeAt(Ms ms) { return kSearchOrigin + milliseconds(ms); }
Ms msOf(const ptime& t) { return (t - kSearchOrigin).total_milliseconds(); }

using testsupport::Random;

// One calendar slot as the model sees it. The scans in Oracle rely on the list being in time order
// without overlaps, which randomCalendar ensures by only moving its mark forwards.
struct MSlot {
  int b, e;  // minutes
  unsigned long count;
  bool valid, frozen, locked;
  int shift;          // 0 none, 1 "A", 2 "B"
  // May lie before b: a later piece of a split calendar slot keeps the begin of the whole, and
  // this is what the shift-start rules compare against.
  int parentBegin;    // minute, -1 without parent
  // Counts from 1, with 0 for no parent. Slots with the same number get the same parent object in
  // toBlock.
  int parentId;
  double eff;         // 0.5, 1 or 2
};

struct Request {
  int kind;  // 0 next, 1 prev, 2 by begin, 3 by end
  bool effective;
  // Milliseconds from kSearchOrigin, so t is negative for a request before 06:00. dur is work,
  // which equals calendar time only at efficiency 1.
  Ms t, dur;
  unsigned long need;
  bool frozenAllowed, shiftBeginOnly;
  bool hasInfo;
  Ms minDur, unit;  // unit 0: none
  unsigned long minTimes;  // 0: none
  bool splitByShift;
};

// The part of a slot that a block covers, in milliseconds from the origin. It may have zero
// length, or cover time that holds no work.
struct Piece {
  int slot;
  Ms b, e;
};

// The model: the rules of the searches restated over the slot list.
class Oracle {
 public:
  // Keeps references to both arguments, so they must outlive the object.
  Oracle(const std::vector<MSlot>& slots, const Request& r) : s_(slots), r_(r) {}

  std::vector<Piece> run() const {
    switch (r_.kind) {
      case 0: return next();
      case 1: return prev();
      case 2: return byBegin(r_.t);
      default: return byEnd();
    }
  }

 private:
  Ms B(int i) const { return s_[i].b * kMinute; }
  Ms E(int i) const { return s_[i].e * kMinute; }
  // A calendar request counts each slot at efficiency 1, whatever the slot says.
  double eff(int i) const { return r_.effective ? s_[i].eff : 1.0; }
  // Frozen time a request may not use is passed through without work.
  bool works(int i) const { return s_[i].valid && (!s_[i].frozen || r_.frozenAllowed); }
  // Decides whether a block may open here. It is stricter than works() by the lock: a locked slot
  // still holds work, which byBegin and byEnd count.
  bool usable(int i) const { return s_[i].valid && (!s_[i].frozen || r_.frozenAllowed) && !s_[i].locked; }
  // Non-working slots never lack units, so one with a count of 0 is passed through instead of
  // breaking the block. A frozen slot that is valid can still lack them.
  bool lacks(int i) const { return s_[i].valid && s_[i].count < r_.need; }
  // Turns work into the slot time it takes: 60000 ms of work needs 30000 ms at efficiency 2 and
  // 120000 ms at 0.5.
  Ms slotTime(int i, Ms work) const { return static_cast<Ms>(work / eff(i)); }
  Ms workIn(int i, Ms time) const { return works(i) ? static_cast<Ms>(time * eff(i)) : 0; }
  Ms held(const Piece& p) const { return workIn(p.slot, p.e - p.b); }

  // Forward from `from` inside slot i, a minute at a time.
  Ms consume(int i, Ms from, Ms& rem) const {
    // Passing to the slot's end with rem untouched lets a block run across time that holds no
    // work.
    if (!works(i)) return E(i);
    Ms at = from;
    while (at < E(i)) {
      // The cell ends at the next whole minute, or at the slot's end if that is sooner. A start on
      // a whole minute gets the full minute after it.
      const Ms cellEnd = std::min(E(i), (at / kMinute + 1) * kMinute);
      const Ms cap = workIn(i, cellEnd - at);
      // With rem at 0 this holds at once and the end equals the start, which gives zero-length
      // pieces for zero work. At efficiency 2 a cell holds 120000 ms, so a rem of 90000 ends 45000
      // ms into it.
      if (rem <= cap) {
        const Ms end = at + slotTime(i, rem);
        rem = 0;
        return end;
      }
      rem -= cap;
      at = cellEnd;
    }
    return E(i);
  }
  // Mirror of consume: takes work off rem from `to` towards the slot's begin and returns where the
  // piece begins.
  Ms consumeBack(int i, Ms to, Ms& rem) const {
    if (!works(i)) return B(i);
    Ms at = to;
    while (at > B(i)) {
      // The 1 taken off makes a position on a whole minute step into the minute before it. From
      // 120000 the cell begins at 60000; without it the cell would be empty and the loop would not
      // advance.
      const Ms cellBegin = std::max(B(i), ((at - 1) / kMinute) * kMinute);
      const Ms cap = workIn(i, at - cellBegin);
      if (rem <= cap) {
        const Ms begin = at - slotTime(i, rem);
        rem = 0;
        return begin;
      }
      rem -= cap;
      at = cellBegin;
    }
    return B(i);
  }

  // Decides whether work cut short by a gap or the calendar's edge still makes a block, and trims
  // accepted pieces to whole minDurs. Forward searches trim at the back, backward ones at the
  // front, so the end next to the requested time stays put.
  bool minDurOk(std::vector<Piece>& pieces, Ms consumed, bool fromFront) const {
    if (!r_.hasInfo) return false;
    // Without minTimes a single minDur is enough.
    const Ms total = r_.minTimes ? r_.minDur * static_cast<Ms>(r_.minTimes) : r_.minDur;
    if (consumed < total) return false;
    // The remainder is taken in whole seconds. Five hours of work under a two-hour minDur leave
    // 18000 % 7200 = 3600 s to trim. The division needs a minDur of at least one second;
    // randomRequest draws one minute or more.
    Ms rem = (consumed / 1000 % (r_.minDur / 1000)) * 1000;
    // Pieces at the far end that hold no work go with the remainder, also
    // when there is none: the block ends where its work does.
    while (!pieces.empty()) {
      Piece& p = fromFront ? pieces.front() : pieces.back();
      const Ms h = held(p);
      // Equality drops the piece too, so no zero-length piece is left behind, and a piece without
      // work goes even when rem is 0.
      if (rem >= h) {
        rem -= h;
        pieces.erase(fromFront ? pieces.begin() : pieces.end() - 1);
        continue;
      }
      if (rem == 0) break;
      // rem is work, so it is converted at this slot's efficiency before the edge moves.
      if (fromFront) p.b += slotTime(p.slot, rem);
      else p.e -= slotTime(p.slot, rem);
      break;
    }
    return true;
  }

  // Tells whether slot `next` starts another shift than the one worked so far, and if so trims the
  // pieces to whole units. A slot without a shift on either side never counts as a change.
  bool split(std::vector<Piece>& pieces, int next, int prevShift, Ms consumed) const {
    if (!r_.hasInfo || !r_.splitByShift || !prevShift || !s_[next].shift || s_[next].shift == prevShift) return false;
    // Work below one unit is kept as it is; trimming would leave nothing.
    if (!r_.unit || consumed < r_.unit) return true;
    Ms rem = consumed % r_.unit;
    while (!pieces.empty()) {
      const Ms h = held(pieces.back());
      // A piece equal to the remainder goes whole, and pieces without work go with it, so the
      // block again ends in working time.
      if (h <= rem) {
        rem -= h;
        pieces.pop_back();
        continue;
      }
      pieces.back().e -= slotTime(pieces.back().slot, rem);
      break;
    }
    return true;
  }

  int n() const { return static_cast<int>(s_.size()); }

  // Walks forwards from the requested time, dropping its pieces and starting again wherever the
  // block breaks. A gap may yield a partial block through minDurOk and a shift change through
  // split, but a slot that is locked or short of units discards what came before.
  std::vector<Piece> next() const {
    const Ms begin = r_.t, dur = r_.dur;
    // With shiftBeginOnly, a slot that has both a parent and a shift opens a block only where its
    // calendar slot begins, and not before the requested time. Slots missing either one are not
    // restricted.
    auto opens = [&](int i) {
      return usable(i) && (!r_.shiftBeginOnly || s_[i].parentBegin < 0 || !s_[i].shift ||
                           (s_[i].b == s_[i].parentBegin && B(i) >= begin));
    };
    auto opener = [&](int i) {
      while (i < n() && !opens(i)) ++i;
      return i;
    };
    int i = 0;
    while (i < n() && E(i) < begin) ++i;
    if (i == n()) return {};
    // The scan stops on a slot that ends exactly at the request. A touching successor takes over;
    // before a gap the slot stays, adds at most a zero-length piece, and the gap check then
    // restarts the search.
    if (E(i) == begin) {
      if (i + 1 == n()) return {};
      if (B(i + 1) == begin) ++i;
    }
    std::vector<Piece> pieces;
    Ms rem = dur, cursor = begin;
    // The last shift named along the way. Slots without a shift leave it alone, so A, none, B
    // still counts as a change at B.
    int prevShift = 0;
    // Set while slot i is to open a block. The gap and shift checks are skipped then, because the
    // opener need not touch the cursor.
    bool opening = true;
    i = opener(i);
    while (i < n()) {
      if (!opening) {
        const Ms consumed = dur - rem;
        // Tested before the gap, so a shift change across a gap follows the shift rule. When no
        // work has been done yet, the search restarts at this same slot instead of returning an
        // empty block.
        if (!pieces.empty() && split(pieces, i, prevShift, consumed)) {
          if (consumed) return pieces;
          pieces.clear(), rem = dur, i = opener(i), opening = true;
          continue;
        }
        if (B(i) != cursor) {
          if (minDurOk(pieces, consumed, false)) return pieces;
          pieces.clear(), rem = dur, i = opener(i), opening = true;
          continue;
        }
      }
      opening = false;
      // Zero work needs no units, so rem is tested first and a usable slot with a count of 0 can
      // answer such a request.
      if (rem && (lacks(i) || s_[i].locked)) {
        pieces.clear(), rem = dur, cursor = E(i), prevShift = s_[i].shift, i = opener(i + 1), opening = true;
        continue;
      }
      const Ms start = std::max(begin, B(i));
      const Ms end = consume(i, start, rem);
      pieces.push_back({i, start, end});
      cursor = end;
      if (s_[i].shift) prevShift = s_[i].shift;
      if (!rem) return pieces;
      ++i;
    }
    // The end of the calendar is treated like a gap: what is left may pass as a partial block.
    if (rem && !minDurOk(pieces, dur - rem, false)) pieces.clear();
    return pieces;
  }

  // Walks backwards from the requested end, putting pieces in at the front. It differs from next
  // in two ways: shift changes do not end a block, and reaching the start of the calendar never
  // yields a partial one.
  std::vector<Piece> prev() const {
    const Ms end = r_.t, dur = r_.dur;
    int i = n() - 1;
    while (i >= 0 && B(i) > end) --i;
    if (i < 0) return {};
    // A slot that begins at the requested end has nothing to offer before it, so a touching
    // predecessor takes over.
    if (B(i) == end) {
      if (i == 0) return {};
      if (E(i - 1) == end) --i;
    }
    auto closer = [&](int j) {
      while (j >= 0 && !usable(j)) --j;
      return j;
    };
    i = closer(i);
    if (i < 0) return {};
    std::vector<Piece> pieces;
    Ms rem = dur, pieceEnd = std::min(end, E(i));
    for (;;) {
      bool failed = false;
      if (rem && (lacks(i) || s_[i].locked)) {
        pieces.clear(), rem = dur, failed = true;
      } else {
        const Ms pb = consumeBack(i, pieceEnd, rem);
        pieces.insert(pieces.begin(), {i, pb, pieceEnd});
        if (!rem) {
          const int parent = s_[i].parentBegin;
          // The parent is that of the slot in which the block begins, since this is the begin that
          // has to match.
          if (!r_.shiftBeginOnly || parent < 0 || parent * kMinute == pb) return pieces;
          // Moves the block to its calendar slot's begin by planning forwards from there, which is
          // acceptable only if it still ends by the requested end. In a slot from 8 to 12, one
          // hour back from 12 begins at 11 and becomes 8 to 9.
          std::vector<Piece> shifted = byBegin(parent * kMinute);
          if (!shifted.empty() && shifted.back().e <= end) return shifted;
          pieces.clear(), rem = dur, failed = true;
          while (i > 0 && E(i - 1) > parent * kMinute) --i;
        }
      }
      if (i == 0) break;
      // After a failure the front piece is gone, so the search goes on from the slot's own begin.
      const Ms limit = failed ? B(i) : pieces.front().b;
      --i;
      // A failure always restarts at the next usable slot; a gap first offers the partial block to
      // minDurOk.
      if (failed || E(i) != limit) {
        if (!failed && minDurOk(pieces, dur - rem, true)) return pieces;
        pieces.clear(), rem = dur;
        i = closer(i);
        if (i < 0) break;
      }
      pieceEnd = E(i);
    }
    // Here minDurOk is deliberately not asked: work left over at the start of the calendar means
    // no block.
    if (rem) pieces.clear();
    return pieces;
  }

  // The block must begin exactly at `begin`, so a break ends the search instead of restarting it.
  // prev uses this too, to move a block to its calendar slot's begin.
  std::vector<Piece> byBegin(Ms begin) const {
    const Ms dur = r_.dur;
    int i = 0;
    while (i < n() && E(i) <= begin) ++i;
    if (i == n() || begin < B(i)) return {};
    // Unlike in next, the slot's shift plays no part here: a parent alone is enough to apply the
    // rule.
    if (r_.shiftBeginOnly && s_[i].parentBegin >= 0 && s_[i].parentBegin * kMinute != begin) return {};
    std::vector<Piece> pieces;
    Ms rem = dur, cursor = begin;
    for (int j = i; j < n(); ++j) {
      // Running short of units is a stop like a gap, so the work before it may still pass as a
      // partial block. Locks are not looked at.
      if ((j != i && B(j) != cursor) || (rem && lacks(j))) break;
      const Ms start = j == i ? begin : B(j);
      cursor = consume(j, start, rem);
      pieces.push_back({j, start, cursor});
      if (!rem) break;
    }
    if (rem && !minDurOk(pieces, dur - rem, false)) pieces.clear();
    return pieces;
  }

  // The counterpart of byBegin with a fixed end: breaks stop it, and partial blocks are trimmed at
  // the front.
  std::vector<Piece> byEnd() const {
    const Ms end = r_.t, dur = r_.dur;
    int i = n() - 1;
    while (i >= 0 && B(i) > end) --i;
    if (i < 0) return {};
    // Where two slots meet at the requested end, the earlier one holds the time before it.
    if (B(i) == end && i > 0 && E(i - 1) == end) --i;
    if (E(i) < end) return {};
    const int endSlot = i;
    std::vector<Piece> pieces;
    Ms rem = dur, cursor = end;
    for (int j = endSlot; j >= 0; --j) {
      if ((j != endSlot && E(j) != cursor) || (rem && lacks(j))) break;
      const Ms pieceEnd = j == endSlot ? end : E(j);
      cursor = consumeBack(j, pieceEnd, rem);
      pieces.insert(pieces.begin(), {j, cursor, pieceEnd});
      if (!rem) {
        // Takes the parent of the slot the block ends in, not of the one it begins in as prev
        // does. The rule is applied to complete blocks; a partial one is not held to it.
        const int parent = s_[endSlot].parentBegin;
        if (r_.shiftBeginOnly && parent >= 0 && cursor != parent * kMinute) return {};
        break;
      }
    }
    if (rem && !minDurOk(pieces, dur - rem, true)) pieces.clear();
    return pieces;
  }

  const std::vector<MSlot>& s_;
  const Request& r_;
};

// Covered time as joined intervals, then the work held.
std::string shape(const std::vector<std::pair<Ms, Ms>>& spans, Ms work) {
  // Joining touching spans keeps the comparison independent of where pieces are cut: 0-60000 and
  // 60000-120000 print the same as 0-120000.
  std::string out;
  Ms openB = -1, openE = -1;
  bool any = false;
  auto flush = [&] {
    if (any) out += std::to_string(openB) + "-" + std::to_string(openE) + " ";
  };
  for (const auto& p : spans) {
    if (any && p.first == openE) {
      openE = p.second;
      continue;
    }
    flush();
    openB = p.first, openE = p.second, any = true;
  }
  flush();
  return out + "work " + std::to_string(work);
}

// Draws slots from left to right. All draws of a seed come from one generator, which also feeds
// the requests, so adding or reordering a draw changes the cases that follow.
std::vector<MSlot> randomCalendar(Random& rnd) {
  std::vector<MSlot> slots;
  int t = rnd.between(0, 20), parentId = 0, parentBegin = -1;
  while (true) {
    const bool touching = rnd.chance(55);
    if (!touching) t += rnd.between(1, 20);
    const int len = rnd.between(1, 40);
    if (t + len > kSearchGrid) break;
    MSlot s;
    s.b = t, s.e = t + len;
    s.count = static_cast<unsigned long>(rnd.chance(15) ? 0 : rnd.between(1, 2));
    s.valid = rnd.chance(85);
    s.frozen = rnd.chance(10);
    s.locked = rnd.chance(8);
    s.shift = rnd.chance(40) ? 0 : rnd.between(1, 2);
    if (touching && parentBegin >= 0 && rnd.chance(50)) {
      // Another piece of the same calendar slot.
    } else if (rnd.chance(70)) {
      ++parentId;
      // A quarter of the new parents begin up to 30 minutes before their slot, as if an earlier
      // piece were missing, so that shift-start requests meet slots that do not start their
      // calendar slot.
      parentBegin = rnd.chance(75) ? t : std::max(0, t - rnd.between(1, 30));
    } else {
      parentBegin = -1;
    }
    s.parentBegin = parentBegin;
    s.parentId = parentBegin >= 0 ? parentId : 0;
    // Powers of two, so the model's multiplications and divisions by them are exact.
    const double effs[] = {1.0, 0.5, 2.0};
    s.eff = effs[rnd.chance(60) ? 0 : rnd.between(1, 2)];
    slots.push_back(s);
    t += len;
  }
  return slots;
}

Block toBlock(const std::vector<MSlot>& slots) {
  std::vector<boost::shared_ptr<TimeSlot>> parents;
  Block block;
  for (const MSlot& m : slots) {
    TimeSlotWithEfficiency s;
    s.begin_time_ = timeAt(m.b * kMinute);
    s.end_time_ = timeAt(m.e * kMinute);
    s.blockCount = m.count;
    s.valid = m.valid;
    s.locked = m.locked;
    if (m.frozen) s.tags.set(TimeSlot::frozen);
    if (m.shift) s.shift = boost::make_shared<std::string>(m.shift == 1 ? "A" : "B");
    if (m.parentId) {
      // Parent numbers grow by one at a time, so the list gains a single entry here and back() is
      // the new one. Later slots with that number share it.
      if (static_cast<int>(parents.size()) < m.parentId) {
        parents.resize(m.parentId);
        parents.back() = boost::make_shared<TimeSlot>();
        parents.back()->begin_time_ = timeAt(m.parentBegin * kMinute);
      }
      s.parent = parents[m.parentId - 1];
    }
    s.efficiency = m.eff;
    block.time_slots_.push_back(s);
  }
  return block;
}

// The rule's fields are drawn even without hasInfo; the model and the test then ignore them.
Request randomRequest(Random& rnd, const std::vector<MSlot>& slots) {
  Request r{};
  r.kind = rnd.below(4);
  r.effective = rnd.chance(50);
  // Runs past both ends of the grid, to ask before the first slot and after the last one.
  int minute = rnd.between(-10, kSearchGrid + 10);
  if (!slots.empty() && rnd.chance(50)) {
    // Slot edges are where the searches decide most.
    const MSlot& s = slots[rnd.below(static_cast<int>(slots.size()))];
    minute = rnd.chance(50) ? s.b : s.e;
  }
  r.t = minute * kMinute;
  r.dur = rnd.chance(5) ? 0 : rnd.between(1, 150) * kMinute;
  r.need = static_cast<unsigned long>(rnd.between(1, 2));
  r.frozenAllowed = rnd.chance(25);
  r.shiftBeginOnly = rnd.chance(25);
  r.hasInfo = rnd.chance(60);
  r.minDur = rnd.between(1, 60) * kMinute;
  r.minTimes = rnd.chance(30) ? static_cast<unsigned long>(rnd.between(1, 3)) : 0;
  r.splitByShift = rnd.chance(50);
  // Whole half-minutes keep every efficiency conversion exact.
  r.unit = rnd.chance(40) ? rnd.between(1, 90) * 30000 : 0;
  return r;
}

std::string describe(const std::vector<MSlot>& slots, const Request& r) {
  std::string out = "calendar (minutes from 06:00):\n";
  for (const MSlot& s : slots) {
    out += "  " + std::to_string(s.b) + "-" + std::to_string(s.e) + " x" + std::to_string(s.count) +
           (s.valid ? "" : " invalid") + (s.frozen ? " frozen" : "") + (s.locked ? " locked" : "") +
           (s.shift ? (s.shift == 1 ? " A" : " B") : "") +
           (s.parentId ? " parent" + std::to_string(s.parentId) + "@" + std::to_string(s.parentBegin) : "") +
           " eff " + std::to_string(s.eff) + "\n";
  }
  // The order must follow the numbering of Request::kind, as must the cases in Oracle::run and
  // runSearch.
  const char* kinds[] = {"getNextBlock", "getPrevBlock", "getBlockDurByBegin", "getBlockDurByEnd"};
  out += std::string(kinds[r.kind]) + (r.effective ? "<Effective>" : "<Calendar>") + " t=" +
         std::to_string(r.t / kMinute) + " dur=" + std::to_string(r.dur / kMinute) + "min need=" +
         std::to_string(r.need) + (r.frozenAllowed ? " frozen" : "") + (r.shiftBeginOnly ? " shiftBeginOnly" : "");
  if (r.hasInfo) {
    out += " minDur=" + std::to_string(r.minDur / kMinute) + "min minTimes=" + std::to_string(r.minTimes) +
           (r.splitByShift ? " splitByShift" : "") + " unit=" + std::to_string(r.unit) + "ms";
  }
  return out;
}

// The duration type is a template argument, so the caller picks the instantiation from
// r.effective.
template <Block::DurType D>
Block runSearch(const Block& block, const Request& r, const boost::shared_ptr<MinDurInfo>& info,
                const Block::Tags& tags) {
  const ptime t = timeAt(r.t);
  const time_duration dur = milliseconds(r.dur);
  switch (r.kind) {
    case 0: return block.getNextBlock<D>(t, dur, r.need, info, tags);
    case 1: return block.getPrevBlock<D>(t, dur, r.need, info, tags);
    case 2: return block.getBlockDurByBegin<D>(t, dur, r.need, info, tags);
    default: return block.getBlockDurByEnd<D>(t, dur, r.need, info, tags);
  }
}

// Runs 4000 calendars with five requests each. Results are compared by covered time and work
// through shape, and by the properties of each returned slot.
TEST(TimeBlockV2SearchProperty, AgreesWithTheModel) {
  int found = 0, partial = 0;
  for (std::uint32_t seed = 1; seed <= 4000; ++seed) {
    Random rnd(seed);
    const std::vector<MSlot> slots = randomCalendar(rnd);
    const Block block = toBlock(slots);
    for (int q = 0; q < 5; ++q) {
      const Request r = randomRequest(rnd, slots);
      boost::shared_ptr<MinDurInfo> info;
      if (r.hasInfo) {
        info = boost::make_shared<MinDurInfo>();
        info->minDur = milliseconds(r.minDur);
        if (r.minTimes) info->minTimes = boost::make_shared<unsigned long>(r.minTimes);
        info->splitByShift = r.splitByShift;
        if (r.unit) info->unit = boost::make_shared<time_duration>(milliseconds(r.unit));
      }
      Block::Tags tags;
      tags.shiftBeginOnly = r.shiftBeginOnly;
      if (r.frozenAllowed) tags.tags.insert(TimeSlot::frozen);

      const Block result = r.effective ? runSearch<Block::Effective>(block, r, info, tags)
                                       : runSearch<Block::Calendar>(block, r, info, tags);
      std::vector<std::pair<Ms, Ms>> spans;
      Ms work = 0;
      bool ordered = true;
      for (const auto& s : result.time_slots_) {
        if (!spans.empty() && msOf(s.begin_time_) < spans.back().second) ordered = false;
        spans.emplace_back(msOf(s.begin_time_), msOf(s.end_time_));
        work += (r.effective ? Block::TimeSlotsType::value_type(s).getDurWithEfficiency() : s.getDur())
                    .total_milliseconds();
        // Returned slots carry the requested number of units, not the number the calendar slot
        // had.
        ASSERT_EQ(r.need, s.blockCount) << describe(slots, r);
        ASSERT_FALSE(s.locked) << describe(slots, r);
      }
      ASSERT_TRUE(ordered) << describe(slots, r);

      const std::vector<Piece> expected = Oracle(slots, r).run();
      std::vector<std::pair<Ms, Ms>> expectedSpans;
      Ms expectedWork = 0;
      for (const Piece& p : expected) {
        expectedSpans.emplace_back(p.b, p.e);
        const MSlot& s = slots[p.slot];
        // The expected work is counted from the raw slots with the same condition as
        // Oracle::works, so passed-through time adds nothing.
        if (s.valid && (!s.frozen || r.frozenAllowed)) expectedWork += static_cast<Ms>((p.e - p.b) * (r.effective ? s.eff : 1.0));
      }
      ASSERT_EQ(shape(expectedSpans, expectedWork), shape(spans, work)) << describe(slots, r);
      if (!result.empty()) {
        ++found;
        // Less work than asked for means the block was accepted by a minimum-duration rule or a
        // shift change.
        if (work < r.dur) ++partial;
      }
    }
  }
  // The draw must reach both complete and partial blocks often enough to mean something.
  EXPECT_GT(found, 5000);
  EXPECT_GT(partial, 500);
}

// Backward blocks searched forwards from their begin, on calendars of
// touching working slots whose efficiencies are the single-precision values
// a calendar binds (cut to four decimals) and work at whole milliseconds:
// the conversions truncate, so the model's exact arithmetic cannot judge
// them, and the property is the round trip itself. Work placed backwards and
// planned again forwards from its begin must end by the backward block's end.
TEST(TimeBlockV2SearchProperty, BackwardBlocksFitForwardsFromTheirBegin) {
  const float effs[] = {0.8f, 0.85f, 0.5699f, 0.3f, 0.7f, 0.9f, 0.75f, 1.25f, 0.5f, 2.0f, 1.0f};
  int checked = 0;
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    Random rnd(seed);
    Block block;
    std::string calendar = "calendar (minutes from 06:00, efficiency):";
    Ms t = 0;
    for (int n = rnd.between(1, 5); n > 0; --n) {
      const Ms len = rnd.between(1, 8) * 30 * kMinute;
      TimeSlotWithEfficiency slot;
      slot.begin_time_ = timeAt(t);
      slot.end_time_ = timeAt(t + len);
      slot.blockCount = 1;
      // Widening to double keeps the single-precision error, which is what makes the conversions
      // inexact. The bound has to match the length of effs.
      slot.efficiency = static_cast<double>(effs[rnd.below(11)]);
      // A parent per slot keeps touching slots of equal efficiency apart, as calendar slots are.
      slot.parent = boost::make_shared<TimeSlot>();
      block.time_slots_.push_back(slot);
      calendar += " " + std::to_string(t / kMinute) + "-" + std::to_string((t + len) / kMinute) + " " +
                  std::to_string(slot.efficiency);
      t += len;
    }
    for (int q = 0; q < 8; ++q) {
      const bool byEnd = rnd.chance(30);
      const Ms end = byEnd ? t - rnd.below(3) * 30 * kMinute : t - rnd.below(4) * 20 * kMinute;
      // A few milliseconds off the whole minute make the conversions truncate at many different
      // places.
      const Ms dur = rnd.between(1, static_cast<int>(t / kMinute)) * kMinute + rnd.between(-3, 7);
      // A short calendar can put the end at or before its start: 30 minutes less 60 is negative.
      if (dur <= 0 || end <= 0) continue;
      const Block back = byEnd ? block.getBlockDurByEnd<Block::Effective>(timeAt(end), milliseconds(dur), 1,
                                                                            nullptr, Block::Tags())
                               : block.getPrevBlock<Block::Effective>(timeAt(end), milliseconds(dur), 1, nullptr,
                                                                       Block::Tags());
      // Slow slots may hold less work than was drawn, and then there is no round trip to check.
      if (back.empty()) continue;
      ++checked;
      const Block forth =
          block.getBlockDurByBegin<Block::Effective>(back.beginTime(), milliseconds(dur), 1, nullptr, Block::Tags());
      const std::string request = calendar + "\n" + (byEnd ? "getBlockDurByEnd" : "getPrevBlock") +
                                  " end=" + std::to_string(end) + "ms dur=" + std::to_string(dur) +
                                  "ms, begins at " + std::to_string(msOf(back.beginTime())) + "ms";
      ASSERT_FALSE(forth.empty()) << request;
      // Ending earlier is allowed, since truncation can leave slack; ending later would break the
      // property.
      ASSERT_LE(msOf(forth.endTime()), msOf(back.endTime())) << request;
    }
  }
  // Guards against a run in which nearly all requests were skipped and the loop proved nothing.
  EXPECT_GT(checked, 5000);
}

}  // namespace
