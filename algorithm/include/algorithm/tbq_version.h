#pragma once

namespace algorithm {

// The algorithm library's version banner. It is registered as a
// log-initialised callback while the library loads, which is before the
// executable's main configures logging, so the banner lands in the log once,
// after the kernel's and before the executable's.
class algorithm_version {
 public:
  algorithm_version();
  ~algorithm_version();
  void handler() const;
};

extern algorithm_version g_algorithm_version;

}  // namespace algorithm
