/*
 * Logs the program's build details through a global object that registers a callback on
 * construction and removes it on destruction, so the banner appears when the callback runs.
 */
#include "tbq_version.h"

#include <string>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "buildinfo/BuildInfo.h"
#include "libkestrel/log/Log.h"

namespace APS {

APS_version g_APS_version;

// The callback holds a bare this, so it must be unregistered before the object is gone.
APS_version::APS_version() { registerLogInitedHandler(boost::bind(&APS_version::handler, this)); }

APS_version::~APS_version() { unRegisterLogInitedHandler(boost::bind(&APS_version::handler, this)); }

void APS_version::handler() const {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  // Checked first so that no banner is put together when warnings are off.
  if (!root.isEnabledFor(log4cplus::WARN_LOG_LEVEL)) {
    return;
  }
  const std::string banner = std::string("APS Software Version Info: \ncommit id: ") + buildinfo::commitId() +
                             " branch: " + buildinfo::branch() + ", \ncommit date:" + buildinfo::commitDate() +
                             ", \nbuild date:" + buildinfo::buildDate() + "\n";
  LOG4CPLUS_WARN(root, banner);
}

}  // namespace APS
