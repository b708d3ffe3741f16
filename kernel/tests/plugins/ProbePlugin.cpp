// A test plug-in that writes into process-wide objects owned by the kernel and
// by the singleton template, so the test binary can check it sees the same ones.
#include "kernel/kernel/ProcessProbe.h"
#include "kernel/utility/Singleton.h"
#include "../probe/SharedCounter.h"

extern "C" void probePluginWrite(const char* text) {
  kernel::processProbe() = text;
  aps::Singleton<probe::SharedCounter>::instance().value += 1;
}

extern "C" void* probePluginCounterAddress() { return &aps::Singleton<probe::SharedCounter>::instance(); }

extern "C" void* probePluginMadeByPlugin() {
  aps::Singleton<probe::MadeByPlugin>::instance().value = 42;
  return &aps::Singleton<probe::MadeByPlugin>::instance();
}
