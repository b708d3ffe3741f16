#pragma once

#include <cstdint>

#include "libkestrel/statistics/CommonStatistics.h"

namespace libkestrel {

// A statistic that knows how far its piece of work has come. Kept abstract
// so that any unit of work can report progress in its own terms while a
// watcher only sees a whole percentage (100 or more means done).
class ProgressStatistics : public CommonStatistics {
 public:
  virtual uint64_t getProcessPercent() const = 0;
};

}  // namespace libkestrel
