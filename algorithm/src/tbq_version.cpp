/*
 * Writes the build's commit, branch and dates to the root logger through a handler for the
 * log-initialised event. A global object registers the handler when it is constructed and
 * withdraws it when destroyed.
 */
#include "algorithm/tbq_version.h"

#include <string>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "buildinfo/BuildInfo.h"
#include "libkestrel/log/Log.h"

namespace algorithm {

algorithm_version g_algorithm_version;

algorithm_version::algorithm_version() {
  registerLogInitedHandler(boost::bind(&algorithm_version::handler, this));
}

// The binding holds a bare this, so it has to be withdrawn before the object is gone; it is built
// just as in the constructor.
algorithm_version::~algorithm_version() {
  unRegisterLogInitedHandler(boost::bind(&algorithm_version::handler, this));
}

void algorithm_version::handler() const {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  // Tested first so that the text is not put together when it would not be logged.
  if (!root.isEnabledFor(log4cplus::WARN_LOG_LEVEL)) {
    return;
  }
  const std::string banner = std::string("algorithm Software Version Info: \ncommit id: ") + buildinfo::commitId() +
                             " branch: " + buildinfo::branch() + ", \ncommit date:" + buildinfo::commitDate() +
                             ", \nbuild date:" + buildinfo::buildDate() + "\n";
  LOG4CPLUS_WARN(root, banner);
}

}  // namespace algorithm
