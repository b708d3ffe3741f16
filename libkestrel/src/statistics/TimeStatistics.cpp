/*
 * Keeps a list of time stamps and reports the span from the first to the last one appended. mutex_
 * guards the list.
 */
#include "libkestrel/statistics/TimeStatistics.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <json/value.h>

#include "libkestrel/time/TimeFormat.h"

namespace libkestrel {

Json::Value TimeStatistics::toJsonValue4Bind() {
  boost::mutex::scoped_lock lock(mutex_);
  Json::Value result(Json::objectValue);
  // Whole seconds first: sub-second noise never shows in the minutes.
  result["minutes"] = static_cast<double>(getDurImp().total_seconds()) / 60.0;
  // Without stamps the key is left out, while minutes is still there as 0.
  if (!times_.empty()) {
    Json::Value& stamps = result["timestamps"];
    stamps = Json::Value(Json::arrayValue);
    for (const auto& time : times_) {
      stamps.append(time2str(time));
    }
  }
  return result;
}

void TimeStatistics::appendTime(boost::posix_time::ptime time) {
  boost::mutex::scoped_lock lock(mutex_);
  times_.push_back(time);
}

// Takes no lock itself, as appendTime locks the non-recursive mutex_.
void TimeStatistics::appendCurrentLocalTime() { appendTime(boost::posix_time::microsec_clock::local_time()); }

boost::posix_time::time_duration TimeStatistics::getDur() {
  boost::mutex::scoped_lock lock(mutex_);
  return getDurImp();
}

// The caller holds mutex_. The order of appending decides, so stamps appended out of order can
// give a negative span.
boost::posix_time::time_duration TimeStatistics::getDurImp() const {
  if (times_.empty()) {
    return boost::posix_time::time_duration(0, 0, 0);
  }
  return times_.back() - times_.front();
}

}  // namespace libkestrel
