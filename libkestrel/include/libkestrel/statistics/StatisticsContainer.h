#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/thread/mutex.hpp>

#include "libkestrel/statistics/CommonStatistics.h"

namespace libkestrel {

class CountStatistics;
class PercentStatistics;
class DistributionStatistics;
class TimeStatistics;
class JsonStatistics;

// A named, ordered tree of statistics that renders as one JSON document.
// It owns every entry and deletes it with itself, handing out raw pointers
// that live as long as the container; entries keep insertion order and are
// never looked up, so repeating a name yields a second entry on purpose.
// The lock is taken parent before child, which lets a timer thread render
// the tree while workers append to it.
class StatisticsContainer : public CommonStatistics {
 public:
  explicit StatisticsContainer(const char* name);
  ~StatisticsContainer() override;

  const std::string& getName() const { return name_; }

  // Takes ownership of `stat`. Throws std::invalid_argument (ownership then
  // stays with the caller) for null, for the container itself and for a
  // statistic it already holds, any of which would end in a double delete
  // or a self-deadlock.
  void addStat(const std::string& name, CommonStatistics* stat);

  CountStatistics* getCountStatistics(const std::string& name, int64_t initial);
  PercentStatistics* getPercentStatistics(const std::string& name, uint64_t total);
  DistributionStatistics* getDistributionStatistics(const std::string& name);
  // An empty name becomes this container's name followed by "Time_Dur".
  TimeStatistics* getTimeStatistics(std::string name);
  StatisticsContainer* getStatisticsContainer(const std::string& name);
  JsonStatistics* getJsonStatistics(const std::string& name, const Json::Value* value);

  // Moves every entry of `other` behind this container's entries; `other`
  // is left empty and owns nothing. Merging a container into itself or a
  // null pointer does nothing.
  void merge(StatisticsContainer* other);

  Json::Value toJsonValue4Bind() override;

 private:
  template <class T>
  T* adopt(const std::string& name, T* stat);

  boost::mutex mutex_;
  const std::string name_;
  std::vector<std::pair<std::string, CommonStatistics*>> entries_;
};

}  // namespace libkestrel
