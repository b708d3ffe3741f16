#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <boost/thread/mutex.hpp>

#include "libkestrel/statistics/CommonStatistics.h"

namespace libkestrel {

// How often each text key occurred. Keys are kept in byte order so that two
// dumps of the same run compare line by line; every public operation takes
// the object's own lock so workers may count while another thread renders.
class DistributionStatistics : public CommonStatistics {
 public:
  Json::Value toJsonValue4Bind() override;

  void inc(const std::string& key, unsigned long amount);
  // The same as inc for callers that already hold the lock.
  void incInternal(const std::string& key, unsigned long amount);

  unsigned long getCountSum();
  std::map<std::string, unsigned long> get();

  // Adds every key and count of `other` to this one (merging an object
  // into itself doubles it). A null `other` is ignored.
  void merge(DistributionStatistics* other);

 private:
  boost::mutex mutex_;
  std::map<std::string, unsigned long> counts_;
};

}  // namespace libkestrel
