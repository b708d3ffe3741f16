#pragma once

namespace torVen {

// The plug-in's version banner. It is registered as a log-initialised
// callback while the plug-in loads; the executable sets up logging before it
// loads its plug-ins, so in a normal run the banner is not logged, and it is
// logged once when the callbacks run after loading.
class torVen_version {
 public:
  torVen_version();
  ~torVen_version();
  void handler() const;
};

extern torVen_version g_torVen_version;

}  // namespace torVen
