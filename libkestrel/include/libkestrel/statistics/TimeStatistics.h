#pragma once

#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/mutex.hpp>

#include "libkestrel/statistics/CommonStatistics.h"

namespace libkestrel {

// Time points of a run in the order they were taken; its span (last minus
// first) is what a reader wants, rendered in whole-second minutes so that
// dumps of repeated runs do not differ by sub-second noise.
class TimeStatistics : public CommonStatistics {
 public:
  Json::Value toJsonValue4Bind() override;

  void appendTime(boost::posix_time::ptime time);
  void appendCurrentLocalTime();

  boost::posix_time::time_duration getDur();
  // Caller holds the lock.
  boost::posix_time::time_duration getDurImp() const;

 private:
  boost::mutex mutex_;
  std::vector<boost::posix_time::ptime> times_;
};

}  // namespace libkestrel
