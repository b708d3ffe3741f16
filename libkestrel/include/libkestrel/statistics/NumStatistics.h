#pragma once

#include <cstdint>
#include <map>

#include <boost/optional.hpp>
#include <boost/thread/mutex.hpp>

#include "libkestrel/statistics/CommonStatistics.h"

namespace libkestrel {

// A series of numbers summarised by sum, count, extremes and a histogram of
// fixed-width buckets. The width is chosen once at construction so that
// every value of a run lands in comparable buckets. Values outside the
// unsigned 64-bit range (negatives, NaN, huge values) are clamped into the
// lowest or highest bucket instead of relying on an undefined conversion.
class NumStatistics : public CommonStatistics {
 public:
  static constexpr uint64_t kDefaultBucketWidth = 10;

  // Throws std::invalid_argument for a zero width.
  explicit NumStatistics(uint64_t bucketWidth = kDefaultBucketWidth);

  Json::Value toJsonValue4Bind() override;

  void add(double value);

 private:
  boost::mutex mutex_;
  std::map<uint64_t, uint64_t> buckets_;
  double sum_ = 0.0;
  uint64_t count_ = 0;
  boost::optional<double> min_;
  boost::optional<double> max_;
  const uint64_t bucketWidth_;
};

}  // namespace libkestrel
