#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "libkestrel/statistics/ProgressStatistics.h"

namespace libkestrel {

// Progress of a job made of sub-jobs: the share of finished children. A
// child counts only once it is done, so partial progress of one child never
// makes the whole look further along than it is. Children are shared
// because the code doing the work keeps reporting into them.
class ComposedProgressStatistics : public ProgressStatistics {
 public:
  // Throws std::invalid_argument for null or for this object itself.
  void addChild(const boost::shared_ptr<ProgressStatistics>& child);

  // Finished children times 100 divided by all children; 0 without
  // children, since nothing is known to be done yet.
  uint64_t getProcessPercent() const override;

  Json::Value toJsonValue4Bind() override;

 private:
  uint64_t percentImp() const;

  mutable boost::mutex mutex_;
  std::vector<boost::shared_ptr<ProgressStatistics>> children_;
};

}  // namespace libkestrel
