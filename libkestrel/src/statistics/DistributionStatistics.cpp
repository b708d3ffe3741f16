/*
 * Counts amounts per string key and renders each count with its share of the total. mutex_ guards
 * counts_; incInternal leaves the locking to its callers inc and merge.
 */
#include "libkestrel/statistics/DistributionStatistics.h"

#include <sstream>

#include <json/value.h>

namespace libkestrel {

Json::Value DistributionStatistics::toJsonValue4Bind() {
  boost::mutex::scoped_lock lock(mutex_);
  // Nothing counted gives JSON null instead of an object with a zero sum.
  if (counts_.empty()) {
    return Json::Value();
  }
  unsigned long sum = 0;
  for (const auto& entry : counts_) {
    sum += entry.second;
  }
  Json::Value result(Json::objectValue);
  for (const auto& entry : counts_) {
    std::ostringstream text;
    // Counts of 1 and 3 give "count=1, proportion=25%" and "count=3, proportion=75%".
    text << "count=" << static_cast<double>(entry.second)
         << ", proportion=" << static_cast<double>(entry.second) * 100.0 / static_cast<double>(sum) << "%";
    result[entry.first] = text.str();
  }
  result["__sum__"] = static_cast<Json::Int64>(sum);
  result["__key_count__"] = static_cast<Json::Int64>(counts_.size());
  return result;
}

void DistributionStatistics::inc(const std::string& key, unsigned long amount) {
  boost::mutex::scoped_lock lock(mutex_);
  incInternal(key, amount);
}

// A new key starts at zero. Locking here would block, since inc and merge already hold the
// non-recursive mutex_.
void DistributionStatistics::incInternal(const std::string& key, unsigned long amount) {
  counts_[key] += amount;
}

unsigned long DistributionStatistics::getCountSum() {
  boost::mutex::scoped_lock lock(mutex_);
  unsigned long sum = 0;
  for (const auto& entry : counts_) {
    sum += entry.second;
  }
  return sum;
}

std::map<std::string, unsigned long> DistributionStatistics::get() {
  boost::mutex::scoped_lock lock(mutex_);
  return counts_;
}

// Adds the other's counts to this object. The other is left unchanged unless it is this object,
// whose counts then double.
void DistributionStatistics::merge(DistributionStatistics* other) {
  if (other == nullptr) {
    return;
  }
  // Copy first, then lock: never holding both locks at once means two
  // objects merged into each other from two threads cannot deadlock.
  const std::map<std::string, unsigned long> copy = other->get();
  boost::mutex::scoped_lock lock(mutex_);
  for (const auto& entry : copy) {
    incInternal(entry.first, entry.second);
  }
}

}  // namespace libkestrel
