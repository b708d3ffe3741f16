// The scheduler's entry point: one run of the chain "conf.json" names, in the
// working directory, announced in "./status.txt" before anything else
// (RunStatus) and settled there at the end. Whatever the chain throws is
// logged and turns into status -1, running out of memory included; a failure
// of the status file is told on standard error, because the status file
// cannot say it, and so is a logging set-up that fails (status -1). The exit
// status is 0 only when the file says 1; a run ended by SIGTERM or SIGINT
// writes -1 and ends by that signal.
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "RunStatus.h"
#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/log/Log.h"
#include "libkestrel/module/DllManager.h"
#include "libkestrel/module/ModuleExecutor.h"

namespace {

// Plug-ins, the module chain and its run: 1 when the chain completes, -1 when
// anything in it throws. Unplaced operations are the plan's business, not a
// failure of the run.
int runChain() {
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  try {
    aps::Singleton<libkestrel::DllManager>::instance().autoLoad("./plugins");
    objweave::ClassRegister* modules = aps::RegistersManager::getRegister(aps::RegistersKey::MODULE);
    if (modules == nullptr) {
      throw std::runtime_error("class register \"" + aps::RegistersKey::MODULE + "\" not found");
    }
    libkestrel::ModuleExecutor executor(modules, "conf.json", true);
    if (!executor.writesResult()) {
      // The run is not wrong, but whatever it plans is told to nobody.
      LOG4CPLUS_WARN(root, "conf.json: the chain writes no result: none of its modules writes a result file");
    }
    executor.process<aps::ApsContext>();
    return 1;
  } catch (const std::bad_alloc&) {
    // Out of a module's work (which names itself), so while plug-ins load or
    // the chain is read.
    LOG4CPLUS_ERROR(root, "memory ran out (std::bad_alloc) before the chain ran its modules");
  } catch (const std::exception& e) {
    LOG4CPLUS_ERROR(root, e.what());
  } catch (...) {
    LOG4CPLUS_ERROR(root, "catch unnkow exception!");
  }
  return -1;
}

}  // namespace

int main() {
  if (const int error = RunStatus::startError()) {
    std::cerr << "scheduler: can not write ./status.txt: " << std::strerror(error) << std::endl;
    return -1;
  }
  RunStatus::watchSignals();

  log4cplus::Initializer initializer;
  std::string reason;
  try {
    InitRootLogger("./log.conf");
  } catch (const std::exception& e) {
    std::cerr << "scheduler: logging set-up failed: " << e.what() << std::endl;
    if (!RunStatus::settle(-1, reason)) std::cerr << "scheduler: can not write ./status.txt: " << reason << std::endl;
    return -1;
  } catch (...) {
    std::cerr << "scheduler: logging set-up failed" << std::endl;
    if (!RunStatus::settle(-1, reason)) std::cerr << "scheduler: can not write ./status.txt: " << reason << std::endl;
    return -1;
  }
  RunStatus::loggingReady();
  algorithm::initModule();

  const int status = runChain();

  if (!RunStatus::settle(status, reason)) {
    std::cerr << "scheduler: can not write ./status.txt: " << reason << std::endl;
    return -1;
  }
  return status == 1 ? 0 : -1;
}
