#pragma once

#include <atomic>
#include <cstdint>

#include "libkestrel/statistics/CommonStatistics.h"

namespace libkestrel {

// A single signed count. Worker threads bump it while the timed dumper may
// render it, so the value is atomic instead of guarded by a mutex: no
// increment is ever lost and rendering never blocks a worker.
class CountStatistics : public CommonStatistics {
 public:
  explicit CountStatistics(int64_t initial = 0);

  Json::Value toJsonValue4Bind() override;

  // Adds `delta` (may be negative); returns the new count.
  int64_t inc(int64_t delta = 1);
  void set(int64_t value);
  int64_t get() const;

 protected:
  std::atomic<int64_t> count_;
};

}  // namespace libkestrel
