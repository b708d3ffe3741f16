// The scheduler's entry point: one run of the chain "conf.json" names, in the
// working directory, announced in "./status.txt" before anything else and
// settled there at the end. Whatever the chain throws is logged and turns
// into status -1; a failure of the status file or of the logging set-up is
// told on standard error, because at that point the status file cannot be
// trusted to say it. The exit status is 0 only when the file says 1.
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

#include <log4cplus/initializer.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/InitModule.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/log/Log.h"
#include "libkestrel/module/DllManager.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "libkestrel/utility/AutoCreateDirFileStream.h"

namespace {

const char kStatusFile[] = "./status.txt";

// Replaces the whole status file; throws when it cannot be written in full.
void writeStatus(int status) {
  libkestrel::AutoCreateDirFileStream out(kStatusFile);
  out << "{\"status\":" << status << "}";
  out.close();
  if (out.fail()) {
    throw std::runtime_error(std::string("can not write ") + kStatusFile);
  }
}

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
  } catch (const std::exception& e) {
    LOG4CPLUS_ERROR(root, e.what());
  } catch (...) {
    LOG4CPLUS_ERROR(root, "catch unnkow exception!");
  }
  return -1;
}

}  // namespace

int main() {
  try {
    writeStatus(0);
  } catch (const std::exception& e) {
    std::cerr << "scheduler: " << e.what() << std::endl;
    return -1;
  }

  log4cplus::Initializer initializer;
  try {
    InitRootLogger("./log.conf");
  } catch (const std::exception& e) {
    std::cerr << "scheduler: logging set-up failed: " << e.what() << std::endl;
    return -1;
  } catch (...) {
    std::cerr << "scheduler: logging set-up failed" << std::endl;
    return -1;
  }
  algorithm::initModule();

  const int status = runChain();

  try {
    writeStatus(status);
  } catch (const std::exception& e) {
    std::cerr << "scheduler: " << e.what() << std::endl;
    return -1;
  }
  return status == 1 ? 0 : -1;
}
