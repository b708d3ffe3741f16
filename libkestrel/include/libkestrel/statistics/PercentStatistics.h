#pragma once

#include <atomic>
#include <cstdint>

#include "libkestrel/statistics/CountStatistics.h"

namespace libkestrel {

// A part of a whole: the inherited count is the part, the total is fixed at
// creation but may be corrected later. Both are atomic for the same reason
// as the count: concurrent workers report into one percentage.
class PercentStatistics : public CountStatistics {
 public:
  explicit PercentStatistics(uint64_t total);

  // "part/total;percent%" with the percentage in %g notation. A zero total
  // is not guarded: the text then carries inf or nan.
  Json::Value toJsonValue4Bind() override;

  void setTotal(uint64_t total);

 private:
  std::atomic<uint64_t> total_;
};

}  // namespace libkestrel
