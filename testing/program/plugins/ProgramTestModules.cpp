// Test modules for whole runs of the scheduler, loaded from the run's
// "./plugins" like a customer plug-in: one looks at the run from inside the
// chain, one fails the way a module can fail, one takes frozen work down
// the way a careless module would, one holds the run still for a signal and
// one asks a worker thread for more memory than the run may have.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/WorkerPool.h"
#include "libkestrel/utility/ThreadPool.h"
#include "libkestrel/module/ModuleProcessor.h"
#include "objweave/Binder.h"

namespace {

// Copies what "./status.txt" holds while the chain runs into
// "status-seen.txt"; with "blockStatus" it then puts a directory in the
// status file's place, so the program's final write fails.
class StatusProbe : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "statusProbe"; }

  bool blockStatus = false;
  void setBind(objweave::Binder* binder, bool) { binder->bind("blockStatus", blockStatus, &blockStatus); }

  void processSpec(aps::ApsContext*) override {
    std::ifstream in("status.txt", std::ios::binary);
    std::ostringstream seen;
    seen << in.rdbuf();
    std::ofstream("status-seen.txt", std::ios::binary) << seen.str();
    if (blockStatus) {
      boost::filesystem::remove("status.txt");
      boost::filesystem::create_directory("status.txt");
    }
  }
};

// Throws std::runtime_error with "message", or, with "standard" false, an
// exception of no standard kind.
class Throwing : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "throwing"; }

  std::string message = "thrown by a test module";
  bool standard = true;
  void setBind(objweave::Binder* binder, bool) {
    binder->bind("message", message, &message);
    binder->bind("standard", standard, &standard);
  }

  void processSpec(aps::ApsContext*) override {
    if (!standard) throw 42;
    throw std::runtime_error(message);
  }
};

// Takes the placement of the first operation on a resource's fixed
// timeline off its resources, without the right to.
class FrozenWorkTaker : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "frozenWorkTaker"; }

  void setBind(objweave::Binder*, bool) {}
  void processSpec(aps::ApsContext* context) override {
    for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
      for (aps::Schedule* piece : resource->getFixedSchedulesContainer()->getSchedules()) {
        aps::Operation* operation = piece->getOperation();
        if (!operation || !operation->getSchedule()) continue;
        operation->getSchedule()->setUnAssigned(true);
        return;
      }
    }
  }
};

// Tells the test it has started by writing one byte into the named pipe
// "ready", then waits on the named pipe "hold", which nobody writes: the
// run stands still at a point the test knows, for a signal.
class WaitForSignal : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "waitForSignal"; }

  void setBind(objweave::Binder*, bool) {}
  void processSpec(aps::ApsContext*) override {
    const int ready = ::open("ready", O_WRONLY);
    if (ready < 0 || ::write(ready, "r", 1) != 1) throw std::runtime_error("waitForSignal: no reader on \"ready\"");
    ::close(ready);
    const int hold = ::open("hold", O_RDONLY);
    char byte = 0;
    while (hold >= 0 && ::read(hold, &byte, 1) != 0) {
    }
    throw std::runtime_error("waitForSignal: \"hold\" was written");
  }
};

// Asks for "mebibytes" of memory on a worker of the process-wide pool, as
// the greedy solver's crossover tasks ask for theirs.
class AllocateOnAWorker : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "allocateOnAWorker"; }

  std::uint64_t mebibytes = 1;
  void setBind(objweave::Binder* binder, bool) { binder->bind("mebibytes", mebibytes, &mebibytes); }
  void processSpec(aps::ApsContext*) override {
    const std::size_t bytes = static_cast<std::size_t>(mebibytes) << 20;
    aps::workerPool().commit([this, bytes] { held_.reset(new char[bytes]); }).get();
  }

 private:
  std::unique_ptr<char[]> held_;  // kept, so the allocation cannot be left out
};

struct Registration {
  Registration() {
    aps::RegistersManager::regist<StatusProbe>(aps::RegistersKey::MODULE);
    aps::RegistersManager::regist<Throwing>(aps::RegistersKey::MODULE);
    aps::RegistersManager::regist<FrozenWorkTaker>(aps::RegistersKey::MODULE);
    aps::RegistersManager::regist<WaitForSignal>(aps::RegistersKey::MODULE);
    aps::RegistersManager::regist<AllocateOnAWorker>(aps::RegistersKey::MODULE);
  }
} registration;

}  // namespace
