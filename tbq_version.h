#pragma once

namespace APS {

// The executable's version banner. Built before main, it registers itself as
// a log-initialised callback after the libraries' banners, so the log of a
// run shows the kernel, algorithm and executable builds in that order.
class APS_version {
 public:
  APS_version();
  ~APS_version();
  void handler() const;
};

extern APS_version g_APS_version;

}  // namespace APS
