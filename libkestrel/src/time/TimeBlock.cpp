/*
 * Keeps a set of time ranges as a list of slots and answers questions about it: overlap, total
 * length, whole days, and where a given amount of time fits. addTimeBlock keeps the list ascending
 * and joins slots that overlap or touch, and removeTimeBlock cuts ranges out. The searches through
 * lowerBound and the early exits rely on that order. The per-day methods turn slots into flags,
 * dates or sums by calendar day, with infinite or undefined ends clamped or skipped.
 */
#include "libkestrel/time/TimeBlock.h"

#include "libkestrel/backtrace/ThrowWithTrace.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/time/TimeRange.h"
#include "libkestrel/utility/StringIndent.h"
#include "time/RangeErrorText.h"

#include <boost/assert.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace libkestrel {

using boost::gregorian::date;
using boost::gregorian::days;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;

const TimeBlock& TimeBlock::empty_block() {
  static const TimeBlock block;
  return block;
}

namespace {

const time_duration kZeroHours(0, 0, 0);
const time_duration kDay(24, 0, 0);

// Fractions of the first second still count as the start of the day.
bool isStartOfDay(const ptime& t) { return t.time_of_day().total_seconds() == 0; }

bool hasSpecialEnd(const TimeSlot& slot) { return slot.time_begin.is_special() || slot.time_end.is_special(); }

void logBrokenOrder(const TimeBlock& block) {
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "timeBlock: \n" << block.dumpAsString() << " \n");
}

bool hasNotADateTimeEnd(const TimeSlot& slot) {
  return slot.time_begin.is_not_a_date_time() || slot.time_end.is_not_a_date_time();
}

// Day flags only look at [first, last]: infinite ends are pulled in to just
// outside that range so the day arithmetic stays finite. False for a slot
// with a not-a-date-time end, which says nothing about any day.
bool clampForDays(const TimeSlot& slot, const date& first, const date& last, ptime* begin, ptime* end) {
  if (hasNotADateTimeEnd(slot)) {
    return false;
  }
  // Counted from first, low is day index -1 and high is one past the number of days, so a clamped
  // end still lies outside the range and the callers cut it off.
  const ptime low(first - days(1));
  const ptime high(last + days(2));
  *begin = std::min(std::max(slot.time_begin, low), high);
  *end = std::min(std::max(slot.time_end, low), high);
  return true;
}

// Appends `d` to a date list that is meant to ascend; a date out of order is
// reported and kept.
void appendDate(std::vector<date>& dates, const date& d, const TimeBlock& block) {
  if (!dates.empty()) {
    // Two slots on one day, such as 08:00-10:00 and 14:00-16:00, yield the same date twice; it is
    // kept once.
    if (d == dates.back()) {
      return;
    }
    if (d < dates.back()) {
      logBrokenOrder(block);
    }
  }
  dates.push_back(d);
}

}  // namespace

TimeBlock::TimeBlock() = default;

// Takes the slots as they are, neither sorted nor joined: the caller must pass them ascending and
// disjoint.
TimeBlock::TimeBlock(const std::vector<TimeSlot>& slots) : timeslots(slots) {}

TimeBlock::TimeBlock(std::vector<TimeSlot>&& slots) : timeslots(std::move(slots)) {}

TimeBlock::TimeBlock(const ptime& begin, const ptime& end) { addTimeBlock(begin, end); }

void TimeBlock::addTimeBlock(ptime bstart, ptime end) {
  if (end < bstart) {
    throw_with_trace(std::runtime_error(detail::errorTimeText(bstart) + detail::errorTimeText(end)));
  }
  if (end == bstart) {
    return;
  }
  // The first slot that ends at or after bstart. One that ends exactly there is included, because
  // touching slots are to be joined.
  const std::size_t index = static_cast<std::size_t>(lowerBound(timeslots, bstart) - timeslots.begin());
  if (index > 0) {
    BOOST_ASSERT(this->timeslots[index - 1].time_end < bstart);
  }
  if (index < timeslots.size()) {
    BOOST_ASSERT(this->timeslots[index].time_end >= bstart);
  }
  // With slots 1-3 and 5-7, adding 3-5 inserts at index 0, before 1-3. The loop then joins 3-5 and
  // 1-3 to 1-5, and that with 5-7 to 1-7.
  timeslots.insert(timeslots.begin() + static_cast<std::ptrdiff_t>(index), TimeSlot(bstart, end));
  // Slots before the index end strictly before bstart; only followers can join.
  while (index + 1 < timeslots.size() && !(timeslots[index].time_end < timeslots[index + 1].time_begin)) {
    TimeSlot& follower = timeslots[index + 1];
    follower.time_begin = std::min(follower.time_begin, timeslots[index].time_begin);
    follower.time_end = std::max(follower.time_end, timeslots[index].time_end);
    timeslots.erase(timeslots.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

void TimeBlock::addTimeBlocks(const TimeBlock& other) {
  for (const TimeSlot& slot : other.timeslots) {
    addTimeBlock(slot.time_begin, slot.time_end);
  }
}

void TimeBlock::removeTimeBlock(ptime begin, ptime end) {
  // A reversed range would leave overlapping head and tail pieces behind.
  BOOST_ASSERT(begin <= end);
  std::vector<TimeSlot> kept;
  // Cutting 12-13 out of 8-18 leaves 8-12 and 13-18, so the result can hold one slot more than
  // before.
  kept.reserve(timeslots.size() + 1);
  for (const TimeSlot& slot : timeslots) {
    if (slot.time_begin >= end || slot.time_end <= begin) {
      kept.push_back(slot);
      continue;
    }
    if (slot.time_begin < begin) {
      kept.emplace_back(slot.time_begin, begin);
    }
    if (end < slot.time_end) {
      kept.emplace_back(end, slot.time_end);
    }
  }
  timeslots.swap(kept);
}

void TimeBlock::removeTimeBlock(const TimeBlock& other) {
  for (const TimeSlot& slot : other.timeslots) {
    removeTimeBlock(slot.time_begin, slot.time_end);
  }
}

bool TimeBlock::intersection(const Range& a, const Range& b, Range* out) {
  const ptime begin = std::max(a.first, b.first);
  const ptime end = std::min(a.second, b.second);
  // Ranges that just touch count as intersecting and give an empty range. On false, out is left
  // untouched.
  if (end < begin) {
    return false;
  }
  *out = Range(begin, end);
  return true;
}

TimeBlock TimeBlock::intersection(const ptime& begin, const ptime& end) const {
  TimeBlock result;
  if (!hasIntersection(begin, end)) {
    return result;
  }
  for (const TimeSlot& slot : timeslots) {
    if (isOverlap(slot.time_begin, slot.time_end, begin, end)) {
      result.addTimeBlock(std::max(begin, slot.time_begin), std::min(slot.time_end, end));
    }
  }
  return result;
}

bool TimeBlock::hasIntersection(const ptime& begin, const ptime& end) const {
  return std::any_of(timeslots.begin(), timeslots.end(), [&](const TimeSlot& slot) {
    return isOverlap(slot.time_begin, slot.time_end, begin, end);
  });
}

bool TimeBlock::overlap(const ptime& start, const ptime& end) const {
  BOOST_ASSERT(start <= end);
  // A quick way out that relies on ascending slots: the first begin and the last end bound the
  // whole block.
  if (timeslots.empty() || timeslots.front().time_begin >= end || start >= timeslots.back().time_end) {
    return false;
  }
  return std::any_of(timeslots.begin(), timeslots.end(),
                     [&](const TimeSlot& slot) { return slot.overlap(start, end); });
}

// One slot has to cover the whole range; the parts of several slots are not added up. Touching
// slots count as one once addTimeBlock has joined them.
bool TimeBlock::haveBlock(ptime begin, ptime end) const {
  return std::any_of(timeslots.begin(), timeslots.end(), [&](const TimeSlot& slot) {
    return slot.time_begin <= begin && slot.time_end >= end;
  });
}

bool TimeBlock::haveBlock(ptime begin, ptime end, time_duration duration) const {
  for (const TimeSlot& slot : timeslots) {
    Range common;
    // The common part must lie in one slot and last at least duration: 8-12 against 10-14 shares
    // 10-12, enough for two hours but not for three.
    if (intersection(Range(slot.time_begin, slot.time_end), Range(begin, end), &common) &&
        !(common.second - common.first < duration)) {
      return true;
    }
  }
  return false;
}

bool TimeBlock::haveFullDay(date day) const { return haveBlock(ptime(day), ptime(day) + kDay); }

// True if a single slot, cut to [begin, end], holds at least count whole days; days from different
// slots are not summed.
bool TimeBlock::haveCompleteDays(const ptime& begin, const ptime& end, int count) const {
  for (const TimeSlot& slot : timeslots) {
    const ptime x = std::max(slot.time_begin, begin);
    const ptime y = std::min(slot.time_end, end);
    if (x.is_not_a_date_time() || y.is_not_a_date_time()) {
      continue;
    }
    if (x.is_infinity() || y.is_infinity()) {
      // An unbounded common part holds any number of whole days.
      if (x < y) {
        return true;
      }
      continue;
    }
    // The 1st 06:00 to the 4th 05:00 is 3 dates apart, less 1 for the broken first day, which
    // leaves the 2nd and 3rd. Without a common part x lies after y and the result is zero or less.
    long wholeDays = (y.date() - x.date()).days();
    if (!isStartOfDay(x)) {
      --wholeDays;
    }
    if (wholeDays >= count) {
      return true;
    }
  }
  return false;
}

time_duration TimeBlock::getTotalDur() const {
  time_duration total = kZeroHours;
  for (const TimeSlot& slot : timeslots) {
    total += slot.time_end - slot.time_begin;
  }
  return total;
}

time_duration TimeBlock::getTotalDur(const ptime& statistical_time_begin, const ptime& statistical_time_end) const {
  BOOST_ASSERT(statistical_time_begin < statistical_time_end);
  time_duration total = kZeroHours;
  // Starts at the first slot ending at or after the window's begin and stops at the first one
  // beginning after its end. Slots 8-12 and 13-18 in the window 10-14 add 2 and 1 hours.
  for (auto it = lowerBound(timeslots, statistical_time_begin);
       it != timeslots.end() && it->time_begin <= statistical_time_end; ++it) {
    const ptime x = std::max(it->time_begin, statistical_time_begin);
    const ptime y = std::min(it->time_end, statistical_time_end);
    BOOST_ASSERT(x <= y);
    total += y - x;
  }
  return total;
}

time_duration TimeBlock::getTotalDur(const date& first, const date& last) const {
  // The last date counts in full, so the window runs to the midnight after it.
  return getTotalDur(ptime(first), ptime(last + days(1)));
}

// Collects duration forwards from position, jumping over gaps: slots 8-12 and 13-18 with position
// 10 and 4 hours give 10-12 and 13-15. If the slots run out first, the empty block is returned,
// not the part found.
TimeBlock TimeBlock::getBlockAtPos4Dur(const ptime& position, const time_duration& duration) const {
  auto it = lowerBound(timeslots, position);
  if (it != timeslots.end() && duration == kZeroHours) {
    // A zero amount still marks the point where it would start.
    TimeBlock point;
    point.timeslots.emplace_back(position, position + boost::posix_time::microseconds(1));
    return point;
  }
  if (duration.is_not_a_date_time()) {
    return empty_block();
  }
  TimeBlock result;
  time_duration remaining = duration;
  ptime cursor = position;
  for (; it != timeslots.end(); ++it) {
    if (it->time_begin > cursor) {
      cursor = it->time_begin;
    }
    const ptime pieceEnd = std::min(cursor + remaining, it->time_end);
    remaining -= pieceEnd - cursor;
    // If position is the very end of a slot, this piece is empty and addTimeBlock drops it.
    result.addTimeBlock(cursor, pieceEnd);
    cursor = pieceEnd;
    if (remaining == kZeroHours) {
      return result;
    }
  }
  return empty_block();
}

// The mirror of getBlockAtPos4Dur: collects duration backwards from position. With slots 8-12 and
// 13-18, position 14 and 3 hours give 13-14 and then 10-12. A zero duration yields an empty block
// here, not a marker.
TimeBlock TimeBlock::getBlockAtPos4DurByEnd(const ptime& position, const time_duration& duration) const {
  if (timeslots.empty() || duration.is_not_a_date_time()) {
    return TimeBlock();
  }
  auto found = lowerBound(timeslots, position);
  std::size_t index;
  if (found == timeslots.end()) {
    index = timeslots.size() - 1;
  } else {
    index = static_cast<std::size_t>(found - timeslots.begin());
    // Position lies in a gap, so the slot before it is the one to count back from; before the
    // first slot there is none.
    if (position < timeslots[index].time_begin) {
      if (index == 0) {
        return TimeBlock();
      }
      --index;
    }
  }
  TimeBlock result;
  ptime cursor = std::min(position, timeslots[index].time_end);
  time_duration remaining = duration;
  while (true) {
    const TimeSlot& slot = timeslots[index];
    const ptime pieceBegin = cursor - remaining;
    if (!(pieceBegin < slot.time_begin)) {
      result.addTimeBlock(pieceBegin, cursor);
      return result;
    }
    result.addTimeBlock(slot.time_begin, cursor);
    if (index == 0) {
      // The slots ran out before duration was used up: the part collected is discarded.
      return TimeBlock();
    }
    remaining -= cursor - slot.time_begin;
    --index;
    cursor = timeslots[index].time_end;
  }
}

std::vector<TimeSlot>::const_iterator TimeBlock::lowerBound(const std::vector<TimeSlot>& slots, const ptime& t) {
  // A binary search by slot end, which needs the ends in ascending order.
  return std::lower_bound(slots.begin(), slots.end(), t, TimeSlot::CompareByTimeEnd);
}

// Flag i stands for date_begin + i, with both dates included, and is set if one slot covers that
// whole day.
std::vector<bool> TimeBlock::getFullDayInvolveStatus(date date_begin, date date_end) const {
  BOOST_ASSERT(date_begin <= date_end);
  const long dayCount = (date_end - date_begin).days() + 1;
  std::vector<bool> status(static_cast<std::size_t>(dayCount), false);
  for (auto it = lowerBound(timeslots, ptime(date_begin)); it != timeslots.end(); ++it) {
    ptime begin;
    ptime end;
    if (!clampForDays(*it, date_begin, date_end, &begin, &end)) {
      continue;
    }
    // first is rounded up to the next midnight and last is exclusive. With date_begin the 1st, a
    // slot from the 1st 06:00 to the 4th 05:00 gives first 1 and last 3: the 2nd and 3rd are
    // flagged.
    long first = (begin.date() - date_begin).days() + (isStartOfDay(begin) ? 0 : 1);
    const long last = (end.date() - date_begin).days();
    if (first >= last) {
      continue;
    }
    // Slots ascend, so the later ones begin past the range as well.
    if (first >= dayCount) {
      break;
    }
    for (long i = std::max(first, 0L); i < std::min(last, dayCount); ++i) {
      status[static_cast<std::size_t>(i)] = true;
    }
  }
  return status;
}

// Unlike in getFullDayInvolveStatus, a day is flagged as soon as a slot reaches it; the end date
// counts even if the slot ends at its midnight.
std::vector<bool> TimeBlock::getInvolveStatus(date date_begin, date date_end) const {
  BOOST_ASSERT(date_begin <= date_end);
  const long dayCount = (date_end - date_begin).days() + 1;
  std::vector<bool> status(static_cast<std::size_t>(dayCount), false);
  for (const TimeSlot& slot : timeslots) {
    // Judged on the slot's own dates: clamped into the range, a reversed slot
    // outside it would look like an empty one.
    if (!hasNotADateTimeEnd(slot) && slot.time_end.date() < slot.time_begin.date()) {
      logBrokenOrder(*this);
      BOOST_ASSERT(false);
    }
    ptime begin;
    ptime end;
    if (!clampForDays(slot, date_begin, date_end, &begin, &end)) {
      continue;
    }
    // A slot before the range ends at a negative index and one after it begins at dayCount or
    // later, so the loop runs zero times.
    const long first = std::max((begin.date() - date_begin).days(), 0L);
    const long last = std::min((end.date() - date_begin).days(), dayCount - 1);
    for (long i = first; i <= last; ++i) {
      status[static_cast<std::size_t>(i)] = true;
    }
  }
  return status;
}

std::vector<date> TimeBlock::getAllDates() const {
  std::vector<date> dates;
  for (const TimeSlot& slot : timeslots) {
    // Unbounded or undefined slots have no list of dates.
    if (hasSpecialEnd(slot)) {
      continue;
    }
    const date first = slot.time_begin.date();
    const date last = slot.time_end.date();
    if (last < first) {
      logBrokenOrder(*this);
      BOOST_ASSERT(false);
    }
    for (date d = first; d <= last; d += days(1)) {
      appendDate(dates, d, *this);
    }
  }
  return dates;
}

std::vector<date> TimeBlock::getDatesContainFullDay() const {
  std::vector<date> dates;
  for (const TimeSlot& slot : timeslots) {
    if (hasSpecialEnd(slot)) {
      continue;
    }
    // Unlike in getAllDates, a reversed slot is logged and skipped, with no assert.
    if (slot.time_end < slot.time_begin) {
      logBrokenOrder(*this);
      continue;
    }
    date first = slot.time_begin.date();
    if (!isStartOfDay(slot.time_begin)) {
      first += days(1);
    }
    for (date d = first; d <= slot.time_end.date(); d += days(1)) {
      appendDate(dates, d, *this);
    }
  }
  return dates;
}

std::map<date, time_duration> TimeBlock::getStatisticByDay() const {
  std::map<date, time_duration> byDay;
  for (const TimeSlot& slot : timeslots) {
    if (hasSpecialEnd(slot)) {
      continue;
    }
    const ptime& b = slot.time_begin;
    const ptime& e = slot.time_end;
    if (b.date() == e.date()) {
      byDay[b.date()] += e - b;
      continue;
    }
    // A slot from the 1st 20:00 to the 3rd 05:00 books 4 hours on the 1st, 5 on the 3rd and, in
    // the loop, 24 on the 2nd. An end at midnight still creates an entry for that date, with
    // nothing added.
    byDay[b.date()] += kDay - b.time_of_day();
    byDay[e.date()] += e.time_of_day();
    for (date d = b.date() + days(1); d < e.date(); d += days(1)) {
      byDay[d] += kDay;
    }
  }
  return byDay;
}

namespace {

std::string slotLine(const TimeSlot& slot) {
  // An unbounded slot is legitimate and must not make the dump (or the log
  // line that carries it) throw.
  return "[" + detail::errorTimeText(slot.time_begin) + "," + detail::errorTimeText(slot.time_end) + "]:" +
         detail::errorDurationText(slot.time_end - slot.time_begin);
}

}  // namespace

std::string TimeBlock::dumpAsString() const {
  std::string text;
  for (std::size_t i = 0; i < timeslots.size(); ++i) {
    if (i > 0) {
      text += "\n";
    }
    text += slotLine(timeslots[i]);
  }
  return text;
}

// Unlike dumpAsString, it ends with a line break, even for an empty block.
void TimeBlock::dumpAsRaw(std::ostream& os, const StringIndent& indent) const {
  for (std::size_t i = 0; i < timeslots.size(); ++i) {
    if (i > 0) {
      os << "\n";
    }
    os << indent << slotLine(timeslots[i]);
  }
  os << "\n";
}

}  // namespace libkestrel
