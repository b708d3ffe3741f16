/*
 * Checks durations and time windows from input and throws a ParseErrorException under the key at
 * fault. Zero durations and windows of no length are accepted.
 */
#include "kernel/obj/InputDuration.h"

#include "objweave/ParseErrorException.h"
#include "objweave/TimeConverters.h"

namespace aps {

void refuseNegativeDuration(std::string_view key, const boost::posix_time::time_duration& value) {
  // A value that is not a date time counts as no duration, so its sign is not judged.
  if (value.is_not_a_date_time() || !value.is_negative()) return;
  throw objweave::ParseErrorException(std::string(key),
                                      "[" + objweave::BoostTimeDurationConverter().toString(value) + "] must not be negative");
}

// A null pointer means no duration was given and passes.
void refuseNegativeDuration(std::string_view key, const boost::shared_ptr<boost::posix_time::time_duration>& value) {
  if (value) refuseNegativeDuration(key, *value);
}

void refuseWindowEndingBeforeBegin(std::string_view beginKey, const boost::posix_time::ptime& begin,
                                   std::string_view endKey, const boost::posix_time::ptime& end) {
  // 10:00 to 10:00 passes, while 10:00 to 09:59 is refused under the end's key.
  if (!(end < begin)) return;
  const objweave::BoostPTimeConverter text;
  throw objweave::ParseErrorException(std::string(endKey), "[" + text.toString(end) + "] lies before " +
                                                               std::string(beginKey) + " [" + text.toString(begin) +
                                                               "]");
}

}  // namespace aps
