/*
 * Collects numbers into buckets of a fixed width and renders how many fell into each, with
 * minimum, maximum, sum and mean. add stores just the buckets that are hit, keyed by their lower
 * bound, and toJsonValue4Bind derives the upper bound from it. Both take mutex_, so a dump sees
 * totals and buckets of the same moment.
 */
#include "libkestrel/statistics/NumStatistics.h"

#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include <json/value.h>

namespace libkestrel {

namespace {

constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();

// Truncates toward zero, clamping what the unsigned range cannot hold.
uint64_t toBucketInteger(double value) {
  if (!(value >= 0.0)) {  // negatives and NaN
    return 0;
  }
  // Converting a double of 2^64 or more to uint64_t is undefined, so it is caught first.
  if (value >= 18446744073709551616.0) {  // 2^64
    return kMaxU64;
  }
  return static_cast<uint64_t>(value);
}

// Decimal text of lower + width. The topmost buckets end above 2^64 - 1, so
// the sum is carried into a decimal addition instead of wrapping around.
std::string upperBoundText(uint64_t lower, uint64_t width) {
  // For lower 18446744073709551610 and width 10 this wraps to 4; adding 2^64 back digit by digit
  // gives 18446744073709551620.
  const uint64_t wrapped = lower + width;
  if (wrapped >= lower) {
    return std::to_string(wrapped);
  }
  const std::string big = "18446744073709551616";  // 2^64, the lost carry
  const std::string small = std::to_string(wrapped);
  std::string digits;
  int carry = 0;
  for (std::size_t i = 0; i < big.size(); ++i) {
    int sum = carry + (big[big.size() - 1 - i] - '0');
    if (i < small.size()) {
      sum += small[small.size() - 1 - i] - '0';
    }
    digits.insert(digits.begin(), static_cast<char>('0' + sum % 10));
    carry = sum / 10;
  }
  if (carry != 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + carry));
  }
  return digits;
}

}  // namespace

NumStatistics::NumStatistics(uint64_t bucketWidth) : bucketWidth_(bucketWidth) {
  // add takes the remainder by this width, so zero must not get through.
  if (bucketWidth == 0) {
    throw std::invalid_argument("NumStatistics: the bucket width must be positive");
  }
}

void NumStatistics::add(double value) {
  boost::mutex::scoped_lock lock(mutex_);
  sum_ += value;
  if (!min_ || *min_ > value) {
    min_ = value;
  }
  if (!max_ || value > *max_) {
    max_ = value;
  }
  const uint64_t integer = toBucketInteger(value);
  // Rounds down to a multiple of the width: 37.9 with width 10 gives 37 - 7 = 30, the bucket
  // [30-40). A negative value lands in bucket 0, while sum_ takes it as it is.
  ++buckets_[integer - integer % bucketWidth_];
  ++count_;
}

Json::Value NumStatistics::toJsonValue4Bind() {
  boost::mutex::scoped_lock lock(mutex_);
  // Without a value min_ and max_ are unset and the mean would divide by zero.
  if (count_ == 0) {
    return Json::Value();
  }
  Json::Value result(Json::objectValue);
  for (const auto& bucket : buckets_) {
    const std::string name =
        "[" + std::to_string(bucket.first) + "-" + upperBoundText(bucket.first, bucketWidth_) + ")";
    std::ostringstream text;
    text << bucket.second << ",   " << std::fixed << std::setprecision(2)
         << static_cast<double>(bucket.second) * 100.0 / static_cast<double>(count_) << "%";
    result[name] = text.str();
  }
  result["min"] = *min_;
  result["max"] = *max_;
  result["sum"] = sum_;
  result["count"] = static_cast<Json::UInt64>(count_);
  result["sum/count"] = sum_ / static_cast<double>(count_);
  return result;
}

}  // namespace libkestrel
