#pragma once

// Definitions of libkestrel/time/TimeBlockV2.h, included by the one source
// that instantiates its two slot kinds.

#include "libkestrel/utility/TriviallyRelocatable.h"

#include <boost/assert.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

namespace utility {
namespace timeblock_detail {

// The ERROR lines of a refused removal; kept out of line so that the header
// does not pull the logging library into every user.
void logRemovalOutsideBlock(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                            unsigned long needBlock);
void logShortOfUnits(const std::string& have, const std::string& need);

// Units of two slots over the same time; capacity never wraps round.
inline unsigned long addUnits(unsigned long a, unsigned long b) {
  return a > std::numeric_limits<unsigned long>::max() - b ? std::numeric_limits<unsigned long>::max() : a + b;
}

// Tails from this many slots on are moved by their bytes, for slot kinds
// that declare themselves trivially relocatable.
constexpr std::size_t kRelocatedTail = 16;

// Moves the slots [first, last) to `to` by their bytes; the places they
// leave are raw memory afterwards, and what was at `to` must have been
// destroyed. Only slot kinds that declare libkestrel::IsTriviallyRelocatable
// get here. A cut that splits one slot of a long calendar in two would
// otherwise move every later slot by a move assignment each, which doubles
// the cost of placing work on a long horizon (BM_PlacePiecesForward).
template <class Slot>
void relocate(Slot* first, Slot* last, Slot* to) {
  static_assert(libkestrel::IsTriviallyRelocatable<Slot>::value,
                "only slot kinds that declare IsTriviallyRelocatable are moved by their bytes");
  static_assert(std::is_nothrow_move_constructible<Slot>::value, "a relocated slot is rebuilt without a throw");
  std::memmove(static_cast<void*>(to), static_cast<const void*>(first),
               static_cast<std::size_t>(last - first) * sizeof(Slot));
}

// First slot whose end is at or after t.
template <class It>
It firstEndingAtOrAfter(It first, It last, const boost::posix_time::ptime& t) {
  return std::lower_bound(first, last, t, [](const auto& slot, const boost::posix_time::ptime& v) {
    return slot.end_time_ < v;
  });
}

// First slot whose end is after t.
template <class It>
It firstEndingAfter(It first, It last, const boost::posix_time::ptime& t) {
  return std::upper_bound(first, last, t, [](const boost::posix_time::ptime& v, const auto& slot) {
    return v < slot.end_time_;
  });
}

}  // namespace timeblock_detail

template <class Slot>
TimeBlockV2<Slot>::TimeBlockV2(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                               unsigned long blockCount) {
  // A default slot has exactly the attributes wanted; newFromThis goes
  // through the slot constructor, which refuses a reversed range.
  time_slots_.push_back(Slot().newFromThis(begin, end, blockCount));
}

template <class Slot>
const boost::posix_time::ptime& TimeBlockV2<Slot>::beginTime() const {
  BOOST_ASSERT(!time_slots_.empty());
  return time_slots_.front().begin_time_;
}

template <class Slot>
const boost::posix_time::ptime& TimeBlockV2<Slot>::endTime() const {
  BOOST_ASSERT(!time_slots_.empty());
  return time_slots_.back().end_time_;
}

template <class Slot>
TimeBlockV2<Slot> TimeBlockV2<Slot>::getTimeBlock(const boost::posix_time::ptime& begin,
                                                  const boost::posix_time::ptime& end,
                                                  unsigned long needBlock) const {
  TimeBlockV2 result;
  if (end < begin) {
    return result;
  }
  boost::posix_time::ptime cursor = begin;
  for (auto it = timeblock_detail::firstEndingAtOrAfter(time_slots_.begin(), time_slots_.end(), begin);
       it != time_slots_.end(); ++it) {
    const boost::posix_time::ptime pieceEnd = std::min(it->end_time_, end);
    if (it->begin_time_ > cursor) {
      cursor = it->begin_time_;
    }
    if (pieceEnd < cursor) {
      break;
    }
    if (needBlock > it->blockCount) {
      // A window that cannot hold the units anywhere cannot hold them at all.
      return TimeBlockV2();
    }
    result.time_slots_.push_back(it->newFromThis(cursor, pieceEnd, needBlock));
    cursor = it->end_time_;
    if (end < cursor) {
      break;
    }
  }
  return result;
}

template <class Slot>
boost::posix_time::time_duration TimeBlockV2<Slot>::getTotalDur() const {
  boost::posix_time::time_duration total(0, 0, 0);
  for (const Slot& slot : time_slots_) {
    total += slot.getDur();
  }
  return total;
}

template <class Slot>
bool TimeBlockV2<Slot>::isAvailable(const TimeBlockV2& other, const Tags& tags) const {
  auto from = time_slots_.begin();
  for (const Slot& wanted : other.time_slots_) {
    if (!wanted.isValid(tags.tags) || wanted.locked) {
      continue;
    }
    // Both blocks are ordered, so the search never needs to look back.
    from = timeblock_detail::firstEndingAfter(from, time_slots_.end(), wanted.begin_time_);
    boost::posix_time::ptime reached = wanted.begin_time_;
    bool covered = false;
    for (auto it = from; it != time_slots_.end(); ++it) {
      if (!it->isValid(tags.tags) || it->begin_time_ > reached) {
        return false;
      }
      reached = it->end_time_;
      if (reached >= wanted.end_time_) {
        covered = true;
        break;
      }
    }
    if (!covered) {
      return false;
    }
  }
  return true;
}

template <class Slot>
TimeBlockV2<Slot> TimeBlockV2<Slot>::intersect(const TimeBlockV2& other) const {
  TimeBlockV2 result;
  if (time_slots_.empty() || other.time_slots_.empty()) {
    return result;
  }
  auto b = other.time_slots_.begin();
  const auto bEnd = other.time_slots_.end();
  for (const Slot& a : time_slots_) {
    b = timeblock_detail::firstEndingAfter(b, bEnd, a.begin_time_);
    for (; b != bEnd; ++b) {
      if (b->begin_time_ >= a.end_time_) {
        break;
      }
      if (a.shift && b->shift && *a.shift != *b->shift) {
        // Time that two shifts claim is no common time at all.
        return TimeBlockV2();
      }
      Slot piece = a.newFromThis(std::max(a.begin_time_, b->begin_time_), std::min(a.end_time_, b->end_time_),
                                 a.blockCount);
      piece.valid = a.valid && b->valid;
      piece.locked = a.locked || b->locked;
      if (!a.shift) {
        piece.shift = b->shift;
      }
      result.time_slots_.push_back(std::move(piece));
      if (a.end_time_ < b->end_time_) {
        break;
      }
    }
    if (b == bEnd) {
      break;
    }
  }
  return result;
}

template <class Slot>
void TimeBlockV2<Slot>::replace(Iterator first, Iterator last, TimeSlotsType& pieces) {
  const std::size_t at = static_cast<std::size_t>(first - time_slots_.begin());
  const std::size_t replaced = static_cast<std::size_t>(last - first);
  const std::size_t count = pieces.size();
  const std::size_t common = std::min(replaced, count);
  std::move(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(common), first);
  if (count == replaced) return;
  const std::size_t size = time_slots_.size();
  const std::size_t tailFrom = at + replaced;
  if constexpr (libkestrel::IsTriviallyRelocatable<Slot>::value) {
    // A short tail costs less to move slot by slot than the stand-ins below.
    if (size - tailFrom >= timeblock_detail::kRelocatedTail) {
      const std::size_t grow = count > replaced ? count - replaced : 0;
      // A vector that has to grow moves every slot anyway.
      if (count > replaced && size + grow <= time_slots_.capacity()) {
        // The new last slots give the vector its size; their bytes are then
        // taken over by the tail, and the pieces are built in the opening.
        time_slots_.resize(size + grow);
        Slot* slots = time_slots_.data();
        for (std::size_t i = size; i < size + grow; ++i) slots[i].~Slot();
        timeblock_detail::relocate(slots + tailFrom, slots + size, slots + tailFrom + grow);
        for (std::size_t i = 0; i < grow; ++i) {
          ::new (static_cast<void*>(slots + tailFrom + i)) Slot(std::move(pieces[common + i]));
        }
        return;
      }
      if (count < replaced) {
        // Made before anything is taken apart, so that nothing below can throw.
        Slot spare;
        const std::size_t shrink = replaced - count;
        Slot* slots = time_slots_.data();
        for (std::size_t i = at + common; i < tailFrom; ++i) slots[i].~Slot();
        timeblock_detail::relocate(slots + tailFrom, slots + size, slots + at + common);
        // The last places now hold the bytes of slots that live further up:
        // the vector destroys stand-ins there instead.
        for (std::size_t i = size - shrink; i < size; ++i) {
          ::new (static_cast<void*>(slots + i)) Slot(std::move(spare));
        }
        time_slots_.resize(size - shrink);
        return;
      }
    }
  }
  // Slot by slot, one move assignment each: short tails, a growing vector and
  // slot kinds that do not declare IsTriviallyRelocatable.
  if (count > replaced) {
    time_slots_.insert(time_slots_.begin() + static_cast<std::ptrdiff_t>(tailFrom),
                       std::make_move_iterator(pieces.begin() + static_cast<std::ptrdiff_t>(common)),
                       std::make_move_iterator(pieces.end()));
  } else {
    time_slots_.erase(time_slots_.begin() + static_cast<std::ptrdiff_t>(at + common),
                      time_slots_.begin() + static_cast<std::ptrdiff_t>(tailFrom));
  }
}

template <class Slot>
void TimeBlockV2<Slot>::noteReplaced(std::size_t at, std::size_t replaced, std::size_t inserted) {
  const std::size_t size = time_slots_.size();
  // The pairs that the new slots form with each other and with their neighbours.
  std::size_t from = at > 0 ? at - 1 : 0;
  std::size_t to = std::min(size, at + inserted + 1);
  if (knownSize_ != size + replaced - inserted) {
    from = 0;
    to = size;
  } else if (unjoinedFrom_ < unjoinedTo_) {
    // The earlier stretch, moved with the slots after the replaced ones.
    const auto moved = [&](std::size_t index, std::size_t inside) {
      if (index >= at + replaced) return index + inserted - replaced;
      return index > at ? inside : index;
    };
    from = std::min(from, moved(unjoinedFrom_, at));
    to = std::max(to, moved(unjoinedTo_, at + inserted));
  }
  unjoinedFrom_ = from;
  unjoinedTo_ = to;
  knownSize_ = size;
}

template <class Slot>
void TimeBlockV2<Slot>::addSlot(const Slot& slot) {
  if (slot.begin_time_ == slot.end_time_) {
    return;
  }
  const TimeRunIndexHolder::EntryPtr runs = runIndexBeforeEdit();
  addSlotSlots(slot);
  if (runs) updateRunIndex(*runs, slot.begin_time_, slot.end_time_);
}

template <class Slot>
void TimeBlockV2<Slot>::addSlotSlots(const Slot& slot) {
  const Iterator first = timeblock_detail::firstEndingAfter(time_slots_.begin(), time_slots_.end(), slot.begin_time_);
  if (first == time_slots_.end()) {
    time_slots_.push_back(slot);
    noteReplaced(time_slots_.size() - 1, 0, 1);
    return;
  }
  if (slot.end_time_ <= first->begin_time_) {
    const std::size_t at = static_cast<std::size_t>(first - time_slots_.begin());
    time_slots_.insert(first, slot);
    noteReplaced(at, 0, 1);
    return;
  }

  // Build the replacement of the overlapped slots aside, then put it in place
  // with one move of the tail.
  TimeSlotsType pieces;
  Iterator it = first;
  Slot current = *it;
  boost::posix_time::ptime cursor;
  if (current.begin_time_ > slot.begin_time_) {
    pieces.push_back(slot.newFromThis(slot.begin_time_, current.begin_time_, slot.blockCount));
    cursor = current.begin_time_;
  } else if (current.begin_time_ < slot.begin_time_) {
    pieces.push_back(current.newFromThis(current.begin_time_, slot.begin_time_, current.blockCount));
    current.begin_time_ = slot.begin_time_;
    cursor = slot.begin_time_;
  } else {
    cursor = current.begin_time_;
  }

  bool haveCurrent = true;
  while (cursor < slot.end_time_) {
    if (!haveCurrent) {
      if (it == time_slots_.end()) {
        break;
      }
      current = *it;
      haveCurrent = true;
    }
    if (current.begin_time_ > cursor) {
      // A gap of the block inside the added slot.
      const boost::posix_time::ptime gapEnd = std::min(current.begin_time_, slot.end_time_);
      pieces.push_back(slot.newFromThis(cursor, gapEnd, slot.blockCount));
      cursor = gapEnd;
      if (cursor == slot.end_time_) {
        break;
      }
    }
    const unsigned long summed = timeblock_detail::addUnits(current.blockCount, slot.blockCount);
    ++it;
    haveCurrent = false;
    if (current.end_time_ <= slot.end_time_) {
      // Only the count changes: the slot keeps everything else, its lock too.
      current.blockCount = summed;
      cursor = current.end_time_;
      pieces.push_back(std::move(current));
    } else {
      pieces.push_back(current.newFromThis(current.begin_time_, slot.end_time_, summed));
      current.begin_time_ = slot.end_time_;
      pieces.push_back(std::move(current));
      cursor = slot.end_time_;
    }
  }
  if (cursor < slot.end_time_) {
    pieces.push_back(slot.newFromThis(cursor, slot.end_time_, slot.blockCount));
  }
  const std::size_t at = static_cast<std::size_t>(first - time_slots_.begin());
  const std::size_t replaced = static_cast<std::size_t>(it - first);
  const std::size_t inserted = pieces.size();
  replace(first, it, pieces);
  noteReplaced(at, replaced, inserted);
}

template <class Slot>
void TimeBlockV2<Slot>::cut(const Slot& have, const boost::posix_time::ptime& reqBegin,
                            const boost::posix_time::ptime& reqEnd, unsigned long needBlock, TimeSlotsType& out) {
  if (have.begin_time_ < reqBegin) {
    out.push_back(have.newFromThis(have.begin_time_, reqBegin, have.blockCount));
  }
  if (have.blockCount > needBlock) {
    out.push_back(have.newFromThis(std::max(have.begin_time_, reqBegin), std::min(have.end_time_, reqEnd),
                                   have.blockCount - needBlock));
  }
  if (reqEnd < have.end_time_) {
    out.push_back(have.newFromThis(reqEnd, have.end_time_, have.blockCount));
  }
}

template <class Slot>
std::list<Slot> TimeBlockV2<Slot>::sub(const Slot& have, const Slot& need) const {
  TimeSlotsType pieces;
  cut(have, need.begin_time_, need.end_time_, need.blockCount, pieces);
  return std::list<Slot>(std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
}

template <class Slot>
bool TimeBlockV2<Slot>::removeSlot(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                                   unsigned long needBlock) {
  if (begin == end) {
    return true;
  }
  Iterator first = timeblock_detail::firstEndingAtOrAfter(time_slots_.begin(), time_slots_.end(), begin);
  if (first == time_slots_.end() || end < begin) {
    timeblock_detail::logRemovalOutsideBlock(begin, end, needBlock);
    return false;
  }
  if (first->end_time_ == begin) {
    ++first;
  }

  // The slots the request reaches are those that begin before its end. All of
  // them must hold the units before any is cut, so a refusal changes nothing.
  Iterator last = first;
  boost::posix_time::ptime requestBegin = begin;
  for (; last != time_slots_.end() && last->begin_time_ < end; ++last) {
    if (last->blockCount < needBlock) {
      Slot request;
      request.begin_time_ = requestBegin;
      request.end_time_ = end;
      request.blockCount = needBlock;
      timeblock_detail::logShortOfUnits(last->dumpAsString(), request.dumpAsString());
      return false;
    }
    requestBegin = last->end_time_;
  }

  TimeSlotsType pieces;
  pieces.reserve(static_cast<std::size_t>(last - first) + 2);
  requestBegin = begin;
  for (Iterator it = first; it != last; ++it) {
    cut(*it, requestBegin, end, needBlock, pieces);
    requestBegin = it->end_time_;
  }
  const TimeRunIndexHolder::EntryPtr runs = runIndexBeforeEdit();
  const std::size_t at = static_cast<std::size_t>(first - time_slots_.begin());
  const std::size_t replaced = static_cast<std::size_t>(last - first);
  const std::size_t inserted = pieces.size();
  replace(first, last, pieces);
  noteReplaced(at, replaced, inserted);
  // Joining the stretch leaves a block without touching equal neighbours,
  // the same block that joining every slot would leave.
  mergeRun(time_slots_, unjoinedFrom_, unjoinedTo_);
  unjoinedFrom_ = 0;
  unjoinedTo_ = 0;
  knownSize_ = time_slots_.size();
  if (runs) updateRunIndex(*runs, begin, end);
  return true;
}

template <class Slot>
void TimeBlockV2<Slot>::mergeRun(TimeSlotsType& slots, std::size_t from, std::size_t to) {
  if (to < from + 2) {
    return;
  }
  std::size_t kept = from;
  for (std::size_t next = from + 1; next < to; ++next) {
    if (!slots[kept].merge(slots[next])) {
      ++kept;
      if (kept != next) {
        slots[kept] = std::move(slots[next]);
      }
    }
  }
  slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(kept) + 1, slots.begin() + static_cast<std::ptrdiff_t>(to));
}

template <class Slot>
void TimeBlockV2<Slot>::merge(TimeSlotsType& slots) {
  mergeRun(slots, 0, slots.size());
}

template <class Slot>
TimeRunIndexHolder::Shape TimeBlockV2<Slot>::shape() const {
  TimeRunIndexHolder::Shape now;
  now.size = time_slots_.size();
  if (!time_slots_.empty()) {
    now.first = time_slots_.front().begin_time_;
    now.last = time_slots_.back().end_time_;
  }
  return now;
}

template <class Slot>
TimeRunIndexHolder::EntryPtr TimeBlockV2<Slot>::runIndex() const {
  TimeRunIndexHolder::EntryPtr entry = runs_.load();
  const TimeRunIndexHolder::Shape now = shape();
  if (!entry || !(entry->shape == now)) {
    entry = std::make_shared<TimeRunIndexHolder::Entry>();
    entry->shape = now;
    entry->usable = true;
    std::vector<TimeRunIndex::Run> covered;
    covered.reserve(time_slots_.size());
    for (const Slot& slot : time_slots_) {
      if (slot.begin_time_.is_special() || slot.end_time_.is_special()) {
        entry->usable = false;
        break;
      }
      covered.push_back(TimeRunIndex::Run{TimeRunIndex::ticksOf(slot.begin_time_),
                                          TimeRunIndex::ticksOf(slot.end_time_)});
    }
    if (entry->usable) entry->index.assign(covered);
    runs_.publish(entry);
  }
  return entry->usable ? entry : TimeRunIndexHolder::EntryPtr();
}

template <class Slot>
TimeRunIndexHolder::EntryPtr TimeBlockV2<Slot>::runIndexBeforeEdit() {
  TimeRunIndexHolder::EntryPtr entry = runs_.loadToEdit();
  if (entry && entry->usable && entry->shape == shape()) return entry;
  if (entry) runs_.reset();
  return TimeRunIndexHolder::EntryPtr();
}

template <class Slot>
void TimeBlockV2<Slot>::updateRunIndex(TimeRunIndexHolder::Entry& entry, const boost::posix_time::ptime& lo,
                                       const boost::posix_time::ptime& hi) {
  if (lo.is_special() || hi.is_special() || !(lo < hi)) {
    runs_.reset();
    return;
  }
  std::vector<TimeRunIndex::Run> inside;
  for (auto it = timeblock_detail::firstEndingAfter(time_slots_.begin(), time_slots_.end(), lo);
       it != time_slots_.end() && it->begin_time_ < hi; ++it) {
    if (it->begin_time_.is_special() || it->end_time_.is_special()) {
      runs_.reset();
      return;
    }
    const TimeRunIndex::Tick b = TimeRunIndex::ticksOf(std::max(it->begin_time_, lo));
    const TimeRunIndex::Tick e = TimeRunIndex::ticksOf(std::min(it->end_time_, hi));
    if (b < e) inside.push_back(TimeRunIndex::Run{b, e});
  }
  entry.index.replace(TimeRunIndex::ticksOf(lo), TimeRunIndex::ticksOf(hi), inside);
  entry.shape = shape();
}

template <class Slot>
std::string TimeBlockV2<Slot>::dumpAsString() const {
  std::string text;
  for (const Slot& slot : time_slots_) {
    text += slot.dumpAsString();
    text += '\n';
  }
  return text;
}

// ---- Duration searches -----------------------------------------------------

namespace timeblock_detail {

// How a search counts work in a slot. Non-working slots (and, for
// efficiency, slots that work at no speed) hold no work: a piece through
// them runs to the slot's edge and leaves the remaining work exactly as it
// was, without a round trip through the efficiency conversion.
template <int D>
struct Work;

template <>
struct Work<0> {
  template <class S>
  static boost::posix_time::time_duration dur(const S& s) {
    return s.getDur();
  }
  template <class S>
  static boost::posix_time::ptime endFrom(const S& s, const boost::posix_time::ptime& begin,
                                          boost::posix_time::time_duration& remaining) {
    return s.valid ? s.getEndTime(begin, remaining) : s.end_time_;
  }
  template <class S>
  static boost::posix_time::ptime beginTo(const S& s, const boost::posix_time::ptime& end,
                                          boost::posix_time::time_duration& remaining) {
    return s.valid ? s.getBeginTime(end, remaining) : s.begin_time_;
  }
};

template <>
struct Work<1> {
  template <class S>
  static bool works(const S& s) {
    return s.valid && s.efficiency > 0.0;
  }
  template <class S>
  static boost::posix_time::time_duration dur(const S& s) {
    return works(s) ? s.getDurWithEfficiency() : boost::posix_time::time_duration(0, 0, 0);
  }
  template <class S>
  static boost::posix_time::ptime endFrom(const S& s, const boost::posix_time::ptime& begin,
                                          boost::posix_time::time_duration& remaining) {
    return works(s) ? s.getEndTimeWithEfficiency(begin, remaining) : s.end_time_;
  }
  template <class S>
  static boost::posix_time::ptime beginTo(const S& s, const boost::posix_time::ptime& end,
                                          boost::posix_time::time_duration& remaining) {
    return works(s) ? s.getBeginTimeWithEfficiency(end, remaining) : s.begin_time_;
  }
};

// A slot as a request works it: frozen time the request may not use is passed
// through like non-working time, holding no work, and comes back in the block
// as non-working time, so that neither the block's work nor its written
// record counts it. Other slots are answered as they are; `idle` holds the
// changed copy.
template <class Slot>
const Slot& asWorked(const Slot& s, const std::unordered_set<TimeSlot::Tag>& accepted, std::optional<Slot>& idle) {
  if (!s.valid || s.isValid(accepted)) {
    return s;
  }
  idle = s;
  idle->valid = false;
  return *idle;
}

inline bool searchable(const boost::posix_time::time_duration& dur, const boost::shared_ptr<MinDurInfo>& info) {
  return !dur.is_special() && !dur.is_negative() && (!info || info->isUsable());
}

inline bool isZero(const boost::posix_time::time_duration& d) { return d.ticks() == 0 && !d.is_special(); }

// Whether `dur` of work, walked forwards from `begin` through `pieces` (the
// touching pieces of a backward block, the first one holding `begin`, the
// last one cut at the block's end), is done by the last piece's end, as a
// forward search over the same slots would walk it: the last slot goes on
// past the cut, so work it holds beyond the end shows as an end too late.
template <int D, class Slot>
bool forwardFits(const std::vector<Slot>& pieces, const boost::posix_time::ptime& begin,
                 const boost::posix_time::time_duration& dur) {
  boost::posix_time::time_duration remaining = dur;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Slot piece = pieces[i];
    if (i == 0) piece.begin_time_ = begin;
    // A walk from where two slots meet starts in the later one.
    if (piece.begin_time_ == piece.end_time_ && i + 1 < pieces.size()) continue;
    if (i + 1 == pieces.size()) piece.end_time_ = boost::posix_time::ptime(boost::posix_time::max_date_time);
    const boost::posix_time::ptime reached = Work<D>::endFrom(piece, piece.begin_time_, remaining);
    if (isZero(remaining)) return reached <= pieces.back().end_time_;
  }
  return false;
}

// Makes the begin of a backward block holding `dur` exact: the latest time
// in the first piece's slot (from `slotBegin` on) from which a forward walk
// of `dur` ends by the block's end. Converting work to slot time and back
// truncates at whole milliseconds, so a slot a backward walk passes through
// whole can count a millisecond of work more than a forward walk finds in
// it; such a begin would place the work forwards beyond the block's end.
// A block that fits forwards already is left as it is. Answers whether the
// block fits; when no begin in the slot does, the block takes the whole slot
// and the caller looks for the rest of the work before it.
template <int D, class Slot>
bool exactBackwardBegin(std::vector<Slot>& pieces, const boost::posix_time::ptime& slotBegin,
                        const boost::posix_time::time_duration& dur) {
  typedef boost::posix_time::milliseconds Ms;
  if (pieces.empty() || isZero(dur) || forwardFits<D>(pieces, pieces.front().begin_time_, dur)) {
    return true;
  }
  // The forward end only moves later with a later begin: widen the step
  // back until a begin fits, then halve the stretch between.
  boost::posix_time::ptime late = pieces.front().begin_time_;
  boost::posix_time::ptime early = late;
  long step = 1;
  for (;;) {
    early = late - Ms(step) < slotBegin ? slotBegin : late - Ms(step);
    if (forwardFits<D>(pieces, early, dur)) break;
    if (early == slotBegin) {
      pieces.front().begin_time_ = slotBegin;
      return false;
    }
    late = early;
    step *= 2;
  }
  while ((late - early).total_milliseconds() > 1) {
    const boost::posix_time::ptime mid = early + Ms((late - early).total_milliseconds() / 2);
    if (forwardFits<D>(pieces, mid, dur)) {
      early = mid;
    } else {
      late = mid;
    }
  }
  pieces.front().begin_time_ = early;
  return true;
}

// Stretches a forward search walks before it asks the run index: a short
// walk costs less than building the index of a block searched once.
constexpr unsigned kRestartsBeforeJump = 8;

}  // namespace timeblock_detail

template <class Slot, typename TimeBlockV2<Slot>::DurType D>
bool processMinDur(typename TimeBlockV2<Slot>::TimeSlotsType& pieces,
                   const boost::posix_time::time_duration& consumed, const boost::shared_ptr<MinDurInfo>& info,
                   bool fromFront) {
  typedef timeblock_detail::Work<D> Work;
  if (!info || !info->isUsable() || consumed.is_special() || consumed < info->minTotal()) {
    return false;
  }
  boost::posix_time::time_duration remainder =
      boost::posix_time::seconds(consumed.total_seconds() % info->minDur.total_seconds());
  // The far end loses the remainder and the pieces there that hold no work
  // (non-working time the search passed through before the gap), so the
  // block ends where its work does, also when no remainder is left.
  while (!pieces.empty()) {
    Slot& piece = fromFront ? pieces.front() : pieces.back();
    const boost::posix_time::time_duration held = Work::dur(piece);
    if (remainder >= held) {
      remainder -= held;
      if (fromFront) {
        pieces.erase(pieces.begin());
      } else {
        pieces.pop_back();
      }
      continue;
    }
    if (timeblock_detail::isZero(remainder)) break;
    if (fromFront) {
      piece.begin_time_ = Work::endFrom(piece, piece.begin_time_, remainder);
    } else {
      piece.end_time_ = Work::beginTo(piece, piece.end_time_, remainder);
    }
    break;
  }
  return true;
}

template <class Slot, typename TimeBlockV2<Slot>::DurType D>
bool splitForward(typename TimeBlockV2<Slot>::TimeSlotsType& pieces, const Slot& next,
                  boost::shared_ptr<std::string> prevShift, const boost::shared_ptr<MinDurInfo>& info,
                  const boost::posix_time::time_duration& consumed) {
  typedef timeblock_detail::Work<D> Work;
  if (!info || !info->isUsable() || !info->splitByShift || !prevShift || !next.shift || *next.shift == *prevShift) {
    return false;
  }
  if (!info->unit || consumed < *info->unit) {
    return true;
  }
  boost::posix_time::time_duration remainder =
      boost::posix_time::milliseconds(consumed.total_milliseconds() % info->unit->total_milliseconds());
  while (!pieces.empty()) {
    Slot& piece = pieces.back();
    const boost::posix_time::time_duration held = Work::dur(piece);
    if (held <= remainder) {
      remainder -= held;
      pieces.pop_back();
      continue;
    }
    piece.end_time_ = Work::beginTo(piece, piece.end_time_, remainder);
    break;
  }
  return true;
}

template <class Slot>
template <typename TimeBlockV2<Slot>::DurType D>
TimeBlockV2<Slot> TimeBlockV2<Slot>::getNextBlock(const boost::posix_time::ptime& begin,
                                                  const boost::posix_time::time_duration& dur,
                                                  unsigned long needBlock, const boost::shared_ptr<MinDurInfo>& info,
                                                  const Tags& tags) const {
  typedef timeblock_detail::Work<D> Work;
  typedef typename TimeSlotsType::const_iterator It;
  TimeBlockV2 result;
  if (!timeblock_detail::searchable(dur, info)) {
    return result;
  }
  const It last = time_slots_.end();
  It s = timeblock_detail::firstEndingAtOrAfter(time_slots_.begin(), last, begin);
  if (s == last) {
    return result;
  }
  if (s->end_time_ == begin) {
    if (s + 1 == last) {
      return result;
    }
    if ((s + 1)->begin_time_ == begin) {
      ++s;
    }
  }

  // Every block, the first and each one after a restart, opens in a slot
  // the request may start in: otherwise whether a frozen or non-working slot
  // carries the start would depend on what failed before it.
  auto opener = [&](It from) {
    for (; from != last; ++from) {
      if (!from->isValid(tags.tags) || from->locked) {
        continue;
      }
      if (!tags.shiftBeginOnly || !from->parent || !from->shift ||
          (from->begin_time_ == from->parent->begin_time_ && from->begin_time_ >= begin)) {
        break;
      }
    }
    return from;
  };

  // Without a minimum-duration rule or the shift-start flag a block never
  // ends at a gap, and calendar work never exceeds calendar time, so no
  // block fits in a stretch of covered time shorter than `dur`. After a few
  // restarts the search therefore jumps from the start of a stretch to the
  // first one long enough, which the linear walk would reach after failing
  // in every stretch between.
  bool canJump = D == Calendar && !info && !tags.shiftBeginOnly && !timeblock_detail::isZero(dur);
  unsigned restarts = 0;
  TimeRunIndexHolder::EntryPtr runs;
  auto leap = [&](It from) {
    if (!canJump || from == last) return from;
    if (from != time_slots_.begin() && (from - 1)->end_time_ == from->begin_time_) return from;
    if (++restarts < timeblock_detail::kRestartsBeforeJump) return from;
    if (!runs) {
      runs = runIndex();
      if (!runs) {
        canJump = false;
        return from;
      }
    }
    TimeRunIndex::Tick at = 0;
    if (!runs->index.firstFrom(TimeRunIndex::ticksOf(from->begin_time_), dur.ticks(), at)) return last;
    return std::lower_bound(from, last, TimeRunIndex::timeOf(at),
                            [](const Slot& slot, const boost::posix_time::ptime& t) { return slot.begin_time_ < t; });
  };

  TimeSlotsType& pieces = result.time_slots_;
  std::optional<Slot> idle;
  boost::posix_time::time_duration remaining = dur;
  boost::shared_ptr<std::string> prevShift;
  boost::posix_time::ptime cursor = begin;
  auto restart = [&] {
    pieces.clear();
    remaining = dur;
  };

  s = opener(s);
  bool opening = true;
  while (s != last) {
    if (!opening) {
      const boost::posix_time::time_duration consumed = dur - remaining;
      if (!pieces.empty() && splitForward<Slot, D>(pieces, *s, prevShift, info, consumed)) {
        // A shift change before any work is no reason to give up the search.
        if (!timeblock_detail::isZero(consumed)) {
          merge(pieces);
          return result;
        }
        restart();
        s = opener(s);
        opening = true;
        continue;
      }
      if (s->begin_time_ != cursor) {
        if (processMinDur<Slot, D>(pieces, consumed, info, false)) {
          merge(pieces);
          return result;
        }
        restart();
        s = opener(leap(s));
        opening = true;
        continue;
      }
    }
    opening = false;
    if (!timeblock_detail::isZero(remaining) && (!s->hasNeedBlock(needBlock) || s->locked)) {
      restart();
      cursor = s->end_time_;
      prevShift = s->shift;
      s = opener(leap(s + 1));
      opening = true;
      continue;
    }
    const boost::posix_time::ptime start = std::max(begin, s->begin_time_);
    const Slot& worked = timeblock_detail::asWorked(*s, tags.tags, idle);
    const boost::posix_time::ptime pieceEnd = Work::endFrom(worked, start, remaining);
    pieces.push_back(worked.newFromThis(start, pieceEnd, needBlock));
    cursor = pieceEnd;
    if (s->shift) {
      prevShift = s->shift;
    }
    if (timeblock_detail::isZero(remaining)) {
      merge(pieces);
      return result;
    }
    ++s;
  }
  if (!timeblock_detail::isZero(remaining) && !processMinDur<Slot, D>(pieces, dur - remaining, info, false)) {
    pieces.clear();
  }
  merge(pieces);
  return result;
}

template <class Slot>
template <typename TimeBlockV2<Slot>::DurType D>
TimeBlockV2<Slot> TimeBlockV2<Slot>::getPrevBlock(const boost::posix_time::ptime& end,
                                                  const boost::posix_time::time_duration& dur,
                                                  unsigned long needBlock, const boost::shared_ptr<MinDurInfo>& info,
                                                  const Tags& tags) const {
  typedef timeblock_detail::Work<D> Work;
  typedef typename TimeSlotsType::const_iterator It;
  TimeBlockV2 result;
  if (!timeblock_detail::searchable(dur, info)) {
    return result;
  }
  const It first = time_slots_.begin();
  // One past the last slot that begins at or before `end`.
  It after = std::upper_bound(first, time_slots_.end(), end, [](const boost::posix_time::ptime& v, const Slot& slot) {
    return v < slot.begin_time_;
  });
  if (after == first) {
    return result;
  }
  It s = after - 1;
  if (s->begin_time_ == end) {
    if (s == first) {
      return result;
    }
    if ((s - 1)->end_time_ == end) {
      --s;
    }
  }

  // Mirror of the forward search: every block, also after a restart, ends
  // in a slot the request may use. Answers false when none is left.
  auto closer = [&](It& at) {
    for (;; --at) {
      if (at->isValid(tags.tags) && !at->locked) {
        return true;
      }
      if (at == first) {
        return false;
      }
    }
  };

  TimeSlotsType& pieces = result.time_slots_;
  std::optional<Slot> idle;
  boost::posix_time::time_duration remaining = dur;
  auto restart = [&] {
    pieces.clear();
    remaining = dur;
  };
  if (!closer(s)) {
    return result;
  }
  boost::posix_time::ptime pieceEnd = std::min(end, s->end_time_);
  for (;;) {
    bool failed = false;
    if (!timeblock_detail::isZero(remaining) && (!s->hasNeedBlock(needBlock) || s->locked)) {
      restart();
      failed = true;
    } else {
      const Slot& worked = timeblock_detail::asWorked(*s, tags.tags, idle);
      boost::posix_time::ptime pieceBegin = Work::beginTo(worked, pieceEnd, remaining);
      pieces.insert(pieces.begin(), worked.newFromThis(pieceBegin, pieceEnd, needBlock));
      if (timeblock_detail::isZero(remaining) && !timeblock_detail::exactBackwardBegin<D>(pieces, s->begin_time_, dur)) {
        // The slot holds a little less work than the walk counted: the
        // block goes on into the time before it.
        remaining = boost::posix_time::milliseconds(1);
      }
      if (timeblock_detail::isZero(remaining)) {
        pieceBegin = pieces.front().begin_time_;
        if (!tags.shiftBeginOnly || !s->parent || s->parent->begin_time_ == pieceBegin) {
          break;
        }
        // The block must begin where the calendar slot begins: try the
        // block that starts there instead, as long as it still ends in time.
        const boost::posix_time::ptime shiftBegin = s->parent->begin_time_;
        TimeBlockV2 fromShift = getBlockDurByBegin<D>(shiftBegin, dur, needBlock, info, tags);
        if (!fromShift.empty() && fromShift.endTime() <= end) {
          return fromShift;
        }
        restart();
        failed = true;
        // Nothing that ends inside this calendar slot can begin at its start.
        while (s != first && (s - 1)->end_time_ > shiftBegin) {
          --s;
        }
      }
    }
    if (s == first) {
      break;
    }
    const boost::posix_time::ptime limit = failed ? s->begin_time_ : pieces.front().begin_time_;
    --s;
    if (failed || s->end_time_ != limit) {
      if (!failed && processMinDur<Slot, D>(pieces, dur - remaining, info, true)) {
        merge(pieces);
        return result;
      }
      restart();
      if (!closer(s)) {
        break;
      }
    }
    pieceEnd = s->end_time_;
  }
  if (!timeblock_detail::isZero(remaining)) {
    pieces.clear();
  }
  merge(pieces);
  return result;
}

template <class Slot>
template <typename TimeBlockV2<Slot>::DurType D>
TimeBlockV2<Slot> TimeBlockV2<Slot>::getBlockDurByBegin(const boost::posix_time::ptime& begin,
                                                        const boost::posix_time::time_duration& dur,
                                                        unsigned long needBlock,
                                                        const boost::shared_ptr<MinDurInfo>& info,
                                                        const Tags& tags) const {
  typedef timeblock_detail::Work<D> Work;
  TimeBlockV2 result;
  if (!timeblock_detail::searchable(dur, info)) {
    return result;
  }
  auto s = timeblock_detail::firstEndingAfter(time_slots_.begin(), time_slots_.end(), begin);
  if (s == time_slots_.end() || begin < s->begin_time_) {
    return result;
  }
  if (tags.shiftBeginOnly && s->parent && s->parent->begin_time_ != begin) {
    return result;
  }
  TimeSlotsType& pieces = result.time_slots_;
  std::optional<Slot> idle;
  boost::posix_time::time_duration remaining = dur;
  boost::posix_time::ptime cursor = begin;
  for (auto it = s; it != time_slots_.end(); ++it) {
    if ((it != s && it->begin_time_ != cursor) ||
        (!timeblock_detail::isZero(remaining) && !it->hasNeedBlock(needBlock))) {
      break;
    }
    const boost::posix_time::ptime start = it == s ? begin : it->begin_time_;
    const Slot& worked = timeblock_detail::asWorked(*it, tags.tags, idle);
    cursor = Work::endFrom(worked, start, remaining);
    pieces.push_back(worked.newFromThis(start, cursor, needBlock));
    if (timeblock_detail::isZero(remaining)) {
      break;
    }
  }
  if (!timeblock_detail::isZero(remaining) && !processMinDur<Slot, D>(pieces, dur - remaining, info, false)) {
    pieces.clear();
  }
  merge(pieces);
  return result;
}

template <class Slot>
template <typename TimeBlockV2<Slot>::DurType D>
TimeBlockV2<Slot> TimeBlockV2<Slot>::getBlockDurByEnd(const boost::posix_time::ptime& end,
                                                      const boost::posix_time::time_duration& dur,
                                                      unsigned long needBlock,
                                                      const boost::shared_ptr<MinDurInfo>& info,
                                                      const Tags& tags) const {
  typedef timeblock_detail::Work<D> Work;
  typedef typename TimeSlotsType::const_iterator It;
  TimeBlockV2 result;
  if (!timeblock_detail::searchable(dur, info)) {
    return result;
  }
  const It first = time_slots_.begin();
  It after = std::upper_bound(first, time_slots_.end(), end, [](const boost::posix_time::ptime& v, const Slot& slot) {
    return v < slot.begin_time_;
  });
  if (after == first) {
    return result;
  }
  It endSlot = after - 1;
  // A block that ends where one slot ends and the next begins belongs to the
  // slot it ends in, not to the one it merely touches.
  if (endSlot->begin_time_ == end && endSlot != first && (endSlot - 1)->end_time_ == end) {
    --endSlot;
  }
  if (endSlot->end_time_ < end) {
    return result;
  }
  TimeSlotsType& pieces = result.time_slots_;
  std::optional<Slot> idle;
  boost::posix_time::time_duration remaining = dur;
  boost::posix_time::ptime cursor = end;
  for (It it = endSlot;; --it) {
    if ((it != endSlot && it->end_time_ != cursor) ||
        (!timeblock_detail::isZero(remaining) && !it->hasNeedBlock(needBlock))) {
      break;
    }
    const boost::posix_time::ptime pieceEnd = it == endSlot ? end : it->end_time_;
    const Slot& worked = timeblock_detail::asWorked(*it, tags.tags, idle);
    cursor = Work::beginTo(worked, pieceEnd, remaining);
    pieces.insert(pieces.begin(), worked.newFromThis(cursor, pieceEnd, needBlock));
    if (timeblock_detail::isZero(remaining) && !timeblock_detail::exactBackwardBegin<D>(pieces, it->begin_time_, dur)) {
      // The slot holds a little less work than the walk counted: the block
      // goes on into the time before it.
      remaining = boost::posix_time::milliseconds(1);
      cursor = it->begin_time_;
    }
    if (timeblock_detail::isZero(remaining)) {
      cursor = pieces.front().begin_time_;
      if (tags.shiftBeginOnly && endSlot->parent && cursor != endSlot->parent->begin_time_) {
        return TimeBlockV2();
      }
      break;
    }
    if (it == first) {
      break;
    }
  }
  if (!timeblock_detail::isZero(remaining) && !processMinDur<Slot, D>(pieces, dur - remaining, info, true)) {
    pieces.clear();
  }
  merge(pieces);
  return result;
}

}  // namespace utility
