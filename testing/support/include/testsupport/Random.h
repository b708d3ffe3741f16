#pragma once

#include <cstdint>
#include <random>

namespace testsupport {

// The draws of the model-based tests. Only the engine is used, never a
// standard distribution, so a seed gives the same case with every standard
// library and a failing seed can be replayed anywhere.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::mt19937 engine_;
};

}  // namespace testsupport
