/*
 * Sums up the progress of several child statistics as the share that has finished, not as an
 * average. mutex_ guards the child list and is held while the children are asked.
 */
#include "libkestrel/statistics/ComposedProgressStatistics.h"

#include <stdexcept>

#include <json/value.h>

namespace libkestrel {

void ComposedProgressStatistics::addChild(const boost::shared_ptr<ProgressStatistics>& child) {
  if (!child) {
    throw std::invalid_argument("ComposedProgressStatistics: null child");
  }
  // percentImp would otherwise ask this object for its progress while mutex_ is held and lock it a
  // second time.
  if (child.get() == this) {
    throw std::invalid_argument("ComposedProgressStatistics: cannot be its own child");
  }
  boost::mutex::scoped_lock lock(mutex_);
  children_.push_back(child);
}

// The caller holds mutex_. Children at 100, 99 and 50 give 1 * 100 / 3 = 33, as 99 is not yet
// finished.
uint64_t ComposedProgressStatistics::percentImp() const {
  if (children_.empty()) {
    return 0;
  }
  uint64_t finished = 0;
  for (const auto& child : children_) {
    if (child->getProcessPercent() > 99) {
      ++finished;
    }
  }
  return finished * 100 / children_.size();
}

uint64_t ComposedProgressStatistics::getProcessPercent() const {
  boost::mutex::scoped_lock lock(mutex_);
  return percentImp();
}

Json::Value ComposedProgressStatistics::toJsonValue4Bind() {
  // Percentage and children from one locked pass, so they agree even while
  // children are being added.
  boost::mutex::scoped_lock lock(mutex_);
  Json::Value result(Json::objectValue);
  result["progressPercent"] = static_cast<Json::UInt64>(percentImp());
  for (const auto& child : children_) {
    result["childdreProgress"].append(child->toJsonValue4Bind());
  }
  return result;
}

}  // namespace libkestrel
