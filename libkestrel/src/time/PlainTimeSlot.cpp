#include "libkestrel/time/PlainTimeSlot.h"

#include "objweave/Binder.h"
#include "time/RangeErrorText.h"

#include <boost/assert.hpp>

namespace libkestrel {

using boost::posix_time::ptime;

TimeSlot::TimeSlot() : time_begin(boost::posix_time::not_a_date_time), time_end(boost::posix_time::not_a_date_time) {}

TimeSlot::TimeSlot(const ptime& begin, const ptime& end) : time_begin(begin), time_end(end) {}

bool TimeSlot::CompareByTimeBegin(const TimeSlot& slot, const ptime& t) { return slot.time_begin < t; }

bool TimeSlot::CompareByTimeEnd(const TimeSlot& slot, const ptime& t) { return slot.time_end < t; }

bool TimeSlot::overlap(const ptime& t1, const ptime& t2) const {
  BOOST_ASSERT(t1 <= t2);
  return t1 < time_end && time_begin < t2;
}

void TimeSlot::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("timeBegin", time_begin, nullptr);
  binder->bind("timeEnd", time_end, nullptr);
  // A reversed range is a configuration mistake; say so rather than let the
  // strategy that holds the slot work on a negative span.
  if (decoding && time_end < time_begin) {
    throw objweave::ParseErrorException("timeEnd", detail::reversedRangeText(time_begin, time_end));
  }
}

}  // namespace libkestrel
