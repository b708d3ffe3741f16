#pragma once

namespace qebR {

// The QEB plug-in's version banner: registered as a log-initialised callback
// when the plug-in is loaded, so it is logged only when logging is set up
// after the load (the program sets logging up before it loads plug-ins).
class qebR_version {
 public:
  qebR_version();
  ~qebR_version();
  void handler() const;
};

extern qebR_version g_qebR_version;

}  // namespace qebR
