/*
 * Turns working-time descriptions into time slots and puts slots into a continuous,
 * non-overlapping sequence. The two gainSlots() overloads append slots for one day to the caller's
 * list, counting from that day's midnight. normalize() sorts slots, cuts overlaps, fills gaps and
 * passes each result through a ShiftGrouper, which ties slots of one shift to a common parent.
 * gainSlots() does not promise time order in its output, while normalize() does its own sorting.
 */
#include "kernel/obj/WorkingTime.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "kernel/obj/TimeRange.h"
#include "kernel/obj/TimeRangeRecord.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

namespace aps {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;
using utility::TimeSlot;
using utility::TimeSlotWithEfficiency;

namespace {

bool hasShiftName(const TimeSlot& slot) { return slot.shift && !slot.shift->empty(); }

// Gives every named slot the parent that spans its shift. Unnamed slots
// (holes, slots outside any shift) neither join nor end a shift, so one
// shift interrupted by a hole still has one parent.
class ShiftGrouper {
 public:
  void add(TimeSlotWithEfficiency slot, WorkingTime::Slots& out) {
    if (hasShiftName(slot)) {
      if (current_ && *current_->shift == *slot.shift) {
        // The parent is shared, so extending it here also updates the slots that joined earlier.
        // Slots must therefore arrive in time order: shift A at 8-12 and again at 13-17 ends with
        // one parent spanning 8-17.
        current_->end_time_ = slot.end_time_;
      } else {
        // A different name starts a new parent. If A returns after B, it gets a second parent and
        // does not rejoin the first.
        current_ = boost::make_shared<TimeSlot>(slot);
      }
      slot.parent = current_;
    }
    out.push_back(std::move(slot));
  }

 private:
  boost::shared_ptr<TimeSlot> current_;
};

// Template slots differ only in their times and validity; the other arguments are fixed.
TimeSlotWithEfficiency templateSlot(const ptime& begin, const ptime& end, bool valid) {
  return TimeSlotWithEfficiency(begin, end, std::numeric_limits<unsigned long>::max(), valid, 1.0,
                                boost::shared_ptr<std::string>(), time_duration(0, 0, 0),
                                boost::shared_ptr<TimeSlot>());
}

}  // namespace

// Sweeps the sorted slots while runningEnd marks how far time is covered. For 8-12, 10-14 and
// 16-18 the result is 8-12, 12-14, a filler for 14-16, then 16-18.
WorkingTime::Slots WorkingTime::normalize(const Slots& slots, unsigned long maxBatchSize) {
  Slots out;
  if (slots.empty()) return out;
  Slots sorted(slots);
  // The sweep depends on earlier begins coming first. Being stable, the sort lets the slot given
  // first win among equals.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TimeSlotWithEfficiency& a, const TimeSlotWithEfficiency& b) { return a < b; });
  // A slot adds at most itself and one gap before it, hence twice the size.
  out.reserve(sorted.size() * 2);

  ShiftGrouper shifts;
  // maxBatchSize is a floor: with 4, a slot counting 2 is raised to 4 and one counting 6 keeps 6.
  auto unitsOf = [maxBatchSize](const TimeSlot& slot) { return std::max(maxBatchSize, slot.blockCount); };

  const TimeSlotWithEfficiency& first = sorted.front();
  TimeSlotWithEfficiency head(first);
  head.blockCount = unitsOf(first);
  ptime runningEnd = first.end_time_;
  shifts.add(head, out);

  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const TimeSlotWithEfficiency& slot = sorted[i];
    if (slot.end_time_ <= runningEnd) continue;  // wholly inside what is already covered
    const unsigned long units = unitsOf(slot);
    if (slot.begin_time_ > runningEnd) {
      TimeSlotWithEfficiency gap = slot.newFromThis(runningEnd, slot.begin_time_, units, false);
      // The gap is derived from the slot after it and would carry that slot's shift name, making
      // the hole part of the shift.
      gap.shift.reset();
      shifts.add(gap, out);
      shifts.add(slot.newFromThis(slot.begin_time_, slot.end_time_, units, true, slot.end_time_ - slot.begin_time_),
                 out);
    } else {
      // The slot overlaps or touches the covered time, so just the part after runningEnd is added,
      // and its duration is cut to match.
      shifts.add(slot.newFromThis(runningEnd, slot.end_time_, units, true, slot.end_time_ - runningEnd), out);
    }
    runningEnd = slot.end_time_;
  }
  return out;
}

void WorkingTime::gainSlots(const std::vector<TimeRangeRecord>& records, Slots& out, ptime day) {
  const ptime midnight(day.date());
  for (const TimeRangeRecord& record : records) {
    if (record.kind == "valid") {
      out.push_back(templateSlot(midnight + record.begin, midnight + record.end, true));
    } else if (record.kind == "invalid") {
      out.push_back(templateSlot(midnight + record.begin, midnight + record.end, false));
    } else {
      // An unknown kind adds no slot, and the records after it are still read.
      std::cout << "time_range is wrong!" << std::endl;
    }
  }
}

// Covers the window with valid slots for the ranges and invalid ones between them. A window 8-18
// with ranges 9-12 and 13-17 gives, in this order, 9-12 valid, 8-9, 12-13 invalid, 13-17 valid,
// 17-18 invalid. Ranges must be sorted by begin, since the hole after a range is measured to the
// next one's begin. An empty list of ranges adds nothing.
void WorkingTime::gainSlots(time_duration windowBegin, time_duration windowEnd, const std::vector<TimeRange>& ranges,
                            Slots& out, ptime day) {
  if (windowEnd < windowBegin) {
    throw std::invalid_argument("working window ends before it begins");
  }
  const ptime midnight(day.date());
  const ptime end = midnight + windowEnd;
  ptime cursor = midnight + windowBegin;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // Time before the cursor has been handed out already, so an overlapping range is cut: 11-14
    // after 9-12 starts at 12.
    const ptime rangeBegin = std::max(midnight + ranges[i].begin, cursor);
    if (rangeBegin >= end) {
      // This range and every later one lie past the window.
      if (cursor < end) out.push_back(templateSlot(cursor, end, false));
      return;
    }
    const ptime rangeEnd = std::min(midnight + ranges[i].end, end);
    const ptime next = i + 1 < ranges.size() ? std::min(midnight + ranges[i + 1].begin, end) : end;
    if (rangeEnd > rangeBegin) {
      out.push_back(templateSlot(rangeBegin, rangeEnd, true));
      if (rangeBegin > cursor) out.push_back(templateSlot(cursor, rangeBegin, false));
      if (next > rangeEnd) {
        out.push_back(templateSlot(rangeEnd, next, false));
        cursor = next;
      } else {
        cursor = rangeEnd;  // the next range overlaps or touches this one
      }
    } else if (next > cursor) {
      // The range ends before the cursor: only the time up to the next range is left.
      out.push_back(templateSlot(cursor, next, false));
      cursor = next;
    }
  }
}

}  // namespace aps
