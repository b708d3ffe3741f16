/*
 * Holds named statistics and renders them as one JSON object: the container's name over an array
 * of entries in the order they were added. The get methods create a new statistic on each call,
 * hand it to addStat through adopt and return a pointer that the container keeps owning.
 * Containers nest, as a container is itself a statistic. mutex_ guards entries_.
 */
#include "libkestrel/statistics/StatisticsContainer.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <boost/thread/locks.hpp>
#include <json/value.h>

#include "libkestrel/statistics/CountStatistics.h"
#include "libkestrel/statistics/DistributionStatistics.h"
#include "libkestrel/statistics/JsonStatistics.h"
#include "libkestrel/statistics/PercentStatistics.h"
#include "libkestrel/statistics/TimeStatistics.h"

namespace libkestrel {

StatisticsContainer::StatisticsContainer(const char* name) : name_(name != nullptr ? name : "") {}

// The entries are owned here, so pointers returned by the get methods end with the container that
// holds them.
StatisticsContainer::~StatisticsContainer() {
  boost::mutex::scoped_lock lock(mutex_);
  for (auto& entry : entries_) {
    delete entry.second;
  }
  entries_.clear();
}

// Takes ownership only if it returns; after an exception the caller still owns stat.
void StatisticsContainer::addStat(const std::string& name, CommonStatistics* stat) {
  if (stat == nullptr) {
    throw std::invalid_argument("StatisticsContainer '" + name_ + "': null statistic for entry '" + name +
                                "'");
  }
  // Holding itself, the container would lock mutex_ twice when rendering and delete itself again
  // in its destructor.
  if (stat == this) {
    throw std::invalid_argument("StatisticsContainer '" + name_ + "': cannot hold itself as entry '" + name +
                                "'");
  }
  boost::mutex::scoped_lock lock(mutex_);
  const bool held =
      std::any_of(entries_.begin(), entries_.end(),
                  [stat](const std::pair<std::string, CommonStatistics*>& e) { return e.second == stat; });
  // The same pointer held twice would be deleted twice. A repeated name is allowed.
  if (held) {
    throw std::invalid_argument("StatisticsContainer '" + name_ +
                                "': statistic added twice, again as entry '" + name + "'");
  }
  entries_.emplace_back(name, stat);
}

template <class T>
T* StatisticsContainer::adopt(const std::string& name, T* stat) {
  // Owns the object until addStat has accepted it, so a throw there does not leak it.
  std::unique_ptr<T> owned(stat);
  addStat(name, owned.get());
  return owned.release();
}

CountStatistics* StatisticsContainer::getCountStatistics(const std::string& name, int64_t initial) {
  return adopt(name, new CountStatistics(initial));
}

PercentStatistics* StatisticsContainer::getPercentStatistics(const std::string& name, uint64_t total) {
  return adopt(name, new PercentStatistics(total));
}

DistributionStatistics* StatisticsContainer::getDistributionStatistics(const std::string& name) {
  return adopt(name, new DistributionStatistics());
}

TimeStatistics* StatisticsContainer::getTimeStatistics(std::string name) {
  if (name.empty()) {
    // A container named "load" gets "loadTime_Dur".
    name = name_ + "Time_Dur";
  }
  return adopt(name, new TimeStatistics());
}

StatisticsContainer* StatisticsContainer::getStatisticsContainer(const std::string& name) {
  return adopt(name, new StatisticsContainer(name.c_str()));
}

JsonStatistics* StatisticsContainer::getJsonStatistics(const std::string& name, const Json::Value* value) {
  return adopt(name, new JsonStatistics(value));
}

void StatisticsContainer::merge(StatisticsContainer* other) {
  if (other == nullptr || other == this) {
    return;
  }
  // Both locks, taken deadlock-free, so that a dump running on the timer
  // thread never sees an entry in both containers or in neither.
  boost::unique_lock<boost::mutex> mine(mutex_, boost::defer_lock);
  boost::unique_lock<boost::mutex> theirs(other->mutex_, boost::defer_lock);
  boost::lock(mine, theirs);
  entries_.insert(entries_.end(), other->entries_.begin(), other->entries_.end());
  // Drops the pointers without deleting them: they now belong to this container, and pointers
  // given out earlier stay valid.
  other->entries_.clear();
}

Json::Value StatisticsContainer::toJsonValue4Bind() {
  boost::mutex::scoped_lock lock(mutex_);
  Json::Value items(Json::arrayValue);
  for (const auto& entry : entries_) {
    if (dynamic_cast<StatisticsContainer*>(entry.second) != nullptr) {
      // A child renders under its own name, whatever the entry says.
      items.append(entry.second->toJsonValue4Bind());
    } else {
      // One object per entry keeps entries of equal name apart: "rows" twice gives
      // [{"rows":1},{"rows":2}].
      Json::Value item(Json::objectValue);
      item[entry.first] = entry.second->toJsonValue4Bind();
      items.append(item);
    }
  }
  Json::Value result(Json::objectValue);
  result[name_] = items;
  return result;
}

}  // namespace libkestrel
