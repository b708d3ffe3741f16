#include "kernel/obj/InputDuration.h"

#include "objweave/ParseErrorException.h"
#include "objweave/TimeConverters.h"

namespace aps {

void refuseNegativeDuration(const std::string& key, const boost::posix_time::time_duration& value) {
  if (value.is_not_a_date_time() || !value.is_negative()) return;
  throw objweave::ParseErrorException(key,
                                      "[" + objweave::BoostTimeDurationConverter().toString(value) + "] must not be negative");
}

void refuseNegativeDuration(const std::string& key, const boost::shared_ptr<boost::posix_time::time_duration>& value) {
  if (value) refuseNegativeDuration(key, *value);
}

}  // namespace aps
