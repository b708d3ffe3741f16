/*
 * Checks and reads a rule on minimum durations: a shortest length, an optional number of times and
 * an optional unit. setBind refuses bad values while decoding, and isUsable applies the same
 * limits to an object on request.
 */
#include "libkestrel/time/MinDurInfo.h"

#include "objweave/Binder.h"

#include <limits>

namespace utility {

using boost::posix_time::time_duration;

namespace {

const time_duration kLeastMinDur = boost::posix_time::seconds(1);
const time_duration kLeastUnit = boost::posix_time::milliseconds(1);

bool atLeast(const time_duration& value, const time_duration& least) {
  // Positive infinity would pass the comparison, so special values are refused first.
  return !value.is_special() && value >= least;
}

}  // namespace

bool MinDurInfo::isUsable() const { return atLeast(minDur, kLeastMinDur) && (!unit || atLeast(*unit, kLeastUnit)); }

time_duration MinDurInfo::minTotal() const {
  if (!minTimes || minDur.is_special()) {
    return minDur;
  }
  typedef time_duration::tick_type Ticks;
  const Ticks ticks = minDur.ticks();
  const unsigned long times = *minTimes;
  // Dividing tests for overflow before it can happen; ticks > 0 also keeps a zero out of the
  // division.
  if (ticks > 0 && times > static_cast<unsigned long>(std::numeric_limits<Ticks>::max() / ticks)) {
    return time_duration(boost::posix_time::pos_infin);
  }
  // The fourth argument counts raw ticks: 30 minutes taken 3 times is 01:30:00.
  return time_duration(0, 0, 0, ticks * static_cast<Ticks>(times));
}

void MinDurInfo::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("minDur", minDur, nullptr);
  binder->bind("minTimes", minTimes);
  static const bool kNo = false;
  binder->bind("needMultipleOfMinDur", needMultipleOfMinDur, &kNo);
  binder->bind("splitByShift", splitByShift, &kNo);
  binder->bind("unit", unit);
  // Partial blocks are trimmed by the remainder modulo these values; refuse
  // them here, where the key path names the record, rather than divide by
  // zero during a placement.
  if (decoding && !atLeast(minDur, kLeastMinDur)) {
    throw objweave::ParseErrorException("minDur", "must be at least 00:00:01");
  }
  // An absent unit is valid; the limit applies to a given one.
  if (decoding && unit && !atLeast(*unit, kLeastUnit)) {
    throw objweave::ParseErrorException("unit", "must be at least one millisecond");
  }
}

}  // namespace utility
