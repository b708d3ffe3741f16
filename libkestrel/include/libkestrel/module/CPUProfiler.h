#pragma once

#include <string>

namespace libkestrel {

// Marks the scope of one chain step where a CPU profiler can be attached;
// this build attaches none, so construction and destruction do nothing.
class CPUProfiler {
 public:
  explicit CPUProfiler(std::string fileName) {}
  virtual ~CPUProfiler() = default;
};

}  // namespace libkestrel
