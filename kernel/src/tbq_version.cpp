/*
 * Reports the commit id, commit date and build date through the root logger. The global object
 * registers its handler when constructed and unregisters it when destroyed, so the banner is
 * written when the handler is called, not during construction.
 */
#include "kernel/tbq_version.h"

#include <string>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "buildinfo/BuildInfo.h"
#include "libkestrel/log/Log.h"

namespace kernel {

kernel_version g_kernel_version;

kernel_version::kernel_version() { registerLogInitedHandler(boost::bind(&kernel_version::handler, this)); }

kernel_version::~kernel_version() { unRegisterLogInitedHandler(boost::bind(&kernel_version::handler, this)); }

void kernel_version::handler() const {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  // Leaves before the banner text is built when the root logger would drop it.
  if (!root.isEnabledFor(log4cplus::WARN_LOG_LEVEL)) {
    return;
  }
  const std::string banner = std::string("kernel Software Version Info: \ncommit id: ") +
                             buildinfo::commitId() + " branch: , \ncommit date:" + buildinfo::commitDate() +
                             ", \nbuild date:" + buildinfo::buildDate() + "\n";
  LOG4CPLUS_WARN(root, banner);
}

void initModule() {}

}  // namespace kernel
