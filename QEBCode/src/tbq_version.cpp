#include "tbq_version.h"

#include <string>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <log4cplus/logger.h>

#include "buildinfo/BuildInfo.h"
#include "libkestrel/log/Log.h"

namespace qebR {

// The banner names the plug-in's version source as its place, the same in
// every build, rather than the path this file was compiled from.
void qebR_version::handler() const {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  if (!root.isEnabledFor(log4cplus::WARN_LOG_LEVEL)) return;
  const std::string banner = std::string("qebR Software Version Info: \ncommit id: ") + buildinfo::commitId() +
                             " branch: " + buildinfo::branch() + ", \ncommit date:" + buildinfo::commitDate() +
                             ", \nbuild date:" + buildinfo::buildDate() + "\n";
  root.forcedLog(log4cplus::WARN_LOG_LEVEL, banner, "QEBCode/src/tbq_version", 21,
                 "void qebR::qebR_version::handler() const");
}

qebR_version::qebR_version() { registerLogInitedHandler(boost::bind(&qebR_version::handler, this)); }

qebR_version::~qebR_version() { unRegisterLogInitedHandler(boost::bind(&qebR_version::handler, this)); }

qebR_version g_qebR_version;

}  // namespace qebR
