/*
 * Builds the time slots and spans the counters work with, and holds the default limits of their
 * time range.
 */
#include "algorithm/counters/CounterTimes.h"

#include <boost/date_time/posix_time/time_parsers.hpp>

namespace algorithm {

// Both limits are computed during start-up, so another source file's static initialisers cannot
// rely on them being set yet.
const boost::posix_time::ptime DEFAULT_BEGIN_TIME = boost::posix_time::time_from_string("1990-01-01 00:00:00");
const boost::posix_time::ptime DEFAULT_END_TIME = boost::posix_time::time_from_string("9999-01-01 00:00:00");

utility::TimeSlot counterSlot(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                              unsigned long count) {
  // Two missing ends give a default slot; with one end missing, a slot is still built from what
  // was passed.
  if (begin.is_not_a_date_time() && end.is_not_a_date_time()) return utility::TimeSlot();
  return utility::TimeSlot(begin, end, count, true, boost::shared_ptr<std::string>(),
                           boost::posix_time::time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
}

utility::TimeBlockV2<utility::TimeSlot> counterSpan(const boost::posix_time::ptime& begin,
                                                    const boost::posix_time::ptime& end) {
  return utility::TimeBlockV2<utility::TimeSlot>(
      utility::TimeBlockV2<utility::TimeSlot>::TimeSlotsType{counterSlot(begin, end)});
}

}  // namespace algorithm
