#include "kernel/obj/InputDuration.h"

#include "objweave/ParseErrorException.h"
#include "objweave/TimeConverters.h"

namespace aps {

void refuseNegativeDuration(std::string_view key, const boost::posix_time::time_duration& value) {
  if (value.is_not_a_date_time() || !value.is_negative()) return;
  throw objweave::ParseErrorException(std::string(key),
                                      "[" + objweave::BoostTimeDurationConverter().toString(value) + "] must not be negative");
}

void refuseNegativeDuration(std::string_view key, const boost::shared_ptr<boost::posix_time::time_duration>& value) {
  if (value) refuseNegativeDuration(key, *value);
}

}  // namespace aps
