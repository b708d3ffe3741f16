/*
 * Models a time slot whose efficiency says how much work one unit of slot time completes: work is
 * divided by it to get slot time, and slot time is multiplied by it to get work. The placement
 * methods convert the remaining work, let the TimeSlot base place it on the calendar, then convert
 * what is left back into work. Pieces cut from a slot carry its efficiency along, and slots merge
 * only when their efficiencies are equal. Values that arrive through decoding are range-checked
 * and cut to four decimals in setBind.
 */
#include "libkestrel/time/TimeSlotWithEfficiency.h"

#include "objweave/Binder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

namespace utility {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

namespace {

// Largest millisecond count a time_duration holds (its ticks are signed 64-bit microseconds).
constexpr double kMaxMilliseconds = 9.2e15;

// Scales a duration at whole milliseconds, truncating toward zero. Special
// durations pass unchanged; results beyond what a duration can hold (an
// efficiency of zero, for one) saturate to the infinities instead of wrapping.
time_duration scaleAtMilliseconds(const time_duration& d, double factor, bool divide) {
  if (d.is_special()) {
    return d;
  }
  // total_milliseconds drops any finer part, so the result is a whole number of milliseconds: 1000
  // ms divided by 0.3 gives 3333 ms.
  const double ms = static_cast<double>(d.total_milliseconds());
  if (ms == 0.0) {
    // No work needs no time at any efficiency; 0 / 0 would make it undefined.
    return time_duration(0, 0, 0);
  }
  const double scaled = divide ? ms / factor : ms * factor;
  // ms is finite and not zero here, so only a NaN factor gets this far as NaN. It has to be caught
  // first, because both range checks below are false for NaN.
  if (std::isnan(scaled)) {
    return time_duration(boost::posix_time::not_a_date_time);
  }
  // Must come before the cast, since converting an out-of-range double to an integer is undefined.
  // The limit equals 9.2e18 microseconds, just under the signed 64-bit maximum of about 9.22e18.
  if (scaled >= kMaxMilliseconds) {
    return time_duration(boost::posix_time::pos_infin);
  }
  if (scaled <= -kMaxMilliseconds) {
    return time_duration(boost::posix_time::neg_infin);
  }
  return boost::posix_time::milliseconds(static_cast<std::int64_t>(scaled));
}

}  // namespace

TimeSlotWithEfficiency::TimeSlotWithEfficiency() : TimeSlot(), efficiency(1.0) {}

// The efficiency is stored unchecked, so a slot built directly can hold zero; scaleAtMilliseconds
// then saturates.
TimeSlotWithEfficiency::TimeSlotWithEfficiency(const ptime begin, const ptime end, unsigned long blockCount,
                                               bool valid, double efficiency, boost::shared_ptr<std::string> shift,
                                               const time_duration dur, boost::shared_ptr<TimeSlot> parent)
    : TimeSlot(begin, end, blockCount, valid, std::move(shift), dur, std::move(parent)), efficiency(efficiency) {}

TimeSlotWithEfficiency::~TimeSlotWithEfficiency() = default;

time_duration TimeSlotWithEfficiency::getDurWithEfficiency() const {
  return fromEfficiencyDur(getDur(), efficiency);
}

// Time needed in the slot to do the given work: one hour of work at efficiency 0.5 takes two
// hours. Uses eff, not the slot's own efficiency.
time_duration TimeSlotWithEfficiency::toEfficiencyDur(const time_duration work, double eff) const {
  return scaleAtMilliseconds(work, eff, true);
}

// Inverse of toEfficiencyDur, apart from truncation: two hours of slot time at 0.5 complete one
// hour of work.
time_duration TimeSlotWithEfficiency::fromEfficiencyDur(const time_duration slotTime, double eff) const {
  return scaleAtMilliseconds(slotTime, eff, false);
}

ptime TimeSlotWithEfficiency::getEndTimeWithEfficiency(const ptime begin_time, time_duration& remaining) const {
  // At exactly 1.0 no conversion is needed, and skipping it keeps the part of remaining below a
  // millisecond.
  if (efficiency == 1.0) {
    return getEndTime(begin_time, remaining);
  }
  time_duration slotTime = toEfficiencyDur(remaining, efficiency);
  const ptime end = getEndTime(begin_time, slotTime);
  // remaining is work for the caller but slot time for getEndTime, so whatever that call leaves in
  // slotTime is turned back into work before returning.
  remaining = fromEfficiencyDur(slotTime, efficiency);
  return end;
}

ptime TimeSlotWithEfficiency::getEndTimeWithEfficiency(time_duration& remaining) const {
  return getEndTimeWithEfficiency(begin_time_, remaining);
}

// Mirror of getEndTimeWithEfficiency: places the work backwards from end_time, with the same
// conversions around the base call.
ptime TimeSlotWithEfficiency::getBeginTimeWithEfficiency(const ptime end_time, time_duration& remaining) const {
  if (efficiency == 1.0) {
    return getBeginTime(end_time, remaining);
  }
  time_duration slotTime = toEfficiencyDur(remaining, efficiency);
  const ptime begin = getBeginTime(end_time, slotTime);
  remaining = fromEfficiencyDur(slotTime, efficiency);
  return begin;
}

ptime TimeSlotWithEfficiency::getBeginTimeWithEfficiency(time_duration& remaining) const {
  return getBeginTimeWithEfficiency(end_time_, remaining);
}

TimeSlotWithEfficiency TimeSlotWithEfficiency::newFromThis(const ptime begin, const ptime end,
                                                           unsigned long count) const {
  // The shorter overloads fill in this slot's own values and end in the last one. dur is handed on
  // as it stands, not recomputed from the new begin and end.
  return newFromThis(begin, end, count, valid, dur, efficiency);
}

TimeSlotWithEfficiency TimeSlotWithEfficiency::newFromThis(const ptime begin, const ptime end, unsigned long count,
                                                           bool isValidSlot) const {
  return newFromThis(begin, end, count, isValidSlot, dur, efficiency);
}

TimeSlotWithEfficiency TimeSlotWithEfficiency::newFromThis(const ptime begin, const ptime end, unsigned long count,
                                                           bool isValidSlot, const time_duration duration) const {
  return newFromThis(begin, end, count, isValidSlot, duration, efficiency);
}

TimeSlotWithEfficiency TimeSlotWithEfficiency::newFromThis(const ptime begin, const ptime end, unsigned long count,
                                                           bool isValidSlot, const time_duration duration,
                                                           double eff) const {
  TimeSlotWithEfficiency piece(begin, end, count, isValidSlot, eff, shift, duration, parent);
  // The constructor has no parameter for tags, so they are copied separately; without this a piece
  // would lose them.
  piece.tags = tags;
  return piece;
}

bool TimeSlotWithEfficiency::isSameWithoutTime(const TimeSlotWithEfficiency& other) const {
  // The comparison is exact, which works for decoded values because setBind cuts them all in the
  // same way.
  return efficiency == other.efficiency && TimeSlot::isSameWithoutTime(other);
}

bool TimeSlotWithEfficiency::merge(const TimeSlotWithEfficiency& other) {
  if (!isSameWithoutTime(other)) {
    return false;
  }
  return TimeSlot::merge(other);
}

std::string TimeSlotWithEfficiency::dumpAsString() const {
  // "%f" of a huge efficiency runs to hundreds of digits: size the text first.
  const int length = std::snprintf(nullptr, 0, "%f", efficiency);
  std::string number(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  std::snprintf(&number[0], number.size(), "%f", efficiency);
  number.resize(number.size() - 1);
  return TimeSlot::dumpAsString() + ", efficiency:" + number;
}

void TimeSlotWithEfficiency::setBind(objweave::Binder* binder, bool decoding) {
  TimeSlot::setBind(binder, decoding);
  binder->bind("processEfficiency", efficiency, &efficiency);
  // Below a ten-thousandth the cut leaves zero, and zero, negative or huge
  // efficiencies would divide by zero or overflow every placement through
  // this slot.
  const double scaled = efficiency * 10000.0;
  // The upper bound is 2^64, the first value that no longer fits the unsigned cast below. NaN
  // fails both comparisons and so counts as not cuttable.
  const bool cuttable = scaled >= 1.0 && scaled < 18446744073709551616.0;
  if (decoding && !cuttable) {
    std::ostringstream text;
    text << "processEfficiency must lie between 0.0001 and 1.8e15, got " << efficiency;
    throw objweave::ParseErrorException("processEfficiency", text.str());
  }
  // When not decoding, a value that cannot be cut is left as it is instead of being rejected.
  if (cuttable) {
    // Keep four decimals, at single precision, so equal calendar entries stay
    // equal after arithmetic and merge again.
    const std::uint64_t tenThousandths = static_cast<std::uint64_t>(scaled);
    efficiency = static_cast<double>(static_cast<float>(tenThousandths) / 10000.0f);
  }
}

}  // namespace utility
