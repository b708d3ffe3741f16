#include "torven/tbq_version.h"

#include <string>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <log4cplus/logger.h>

#include "buildinfo/BuildInfo.h"
#include "libkestrel/log/Log.h"

namespace torVen {

torVen_version::torVen_version() { registerLogInitedHandler(boost::bind(&torVen_version::handler, this)); }

torVen_version::~torVen_version() { unRegisterLogInitedHandler(boost::bind(&torVen_version::handler, this)); }

// The banner names the plug-in's version source as its place, the same in
// every build, rather than the path this file was compiled from.
void torVen_version::handler() const {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  if (!root.isEnabledFor(log4cplus::WARN_LOG_LEVEL)) {
    return;
  }
  const std::string banner = std::string("torVen Software Version Info: \ncommit id: ") + buildinfo::commitId() +
                             " branch: " + buildinfo::branch() + ", \ncommit date:" + buildinfo::commitDate() +
                             ", \nbuild date:" + buildinfo::buildDate() + "\n";
  root.forcedLog(log4cplus::WARN_LOG_LEVEL, banner, "TorVen/src/tbq_version", 21,
                 "void torVen::torVen_version::handler() const");
}

}  // namespace torVen
