// A test plug-in that writes into process-wide objects owned by a shared
// library and by the singleton template, so the test binary can check it sees
// the same ones.
#include "../probe/ProcessProbe.h"
#include "../probe/SharedCounter.h"
#include "kernel/utility/Singleton.h"

extern "C" void probePluginWrite(const char* text) {
  probe::processProbe() = text;
  aps::Singleton<probe::SharedCounter>::instance().value += 1;
}

extern "C" void* probePluginCounterAddress() { return &aps::Singleton<probe::SharedCounter>::instance(); }

extern "C" void* probePluginMadeByPlugin() {
  aps::Singleton<probe::MadeByPlugin>::instance().value = 42;
  return &aps::Singleton<probe::MadeByPlugin>::instance();
}

// Managers of the kernel, one reached through the singleton template and one
// through the kernel's own accessor.
#include "kernel/manager/InventoryManager.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/manager/TransportationDuration.h"

extern "C" void probePluginInstallTransport(int minutes) {
  static aps::TransportationDuration row;
  row.prevResourceId = "plugin-A";
  row.nextResourceId = "*";
  row.dur = boost::posix_time::minutes(minutes);
  aps::TransportationDurMgr::instance().updateTransportations({&row});
}

extern "C" void probePluginProduce(const char* item, double quantity) {
  kernel::InventoryManager::instance().produce(item, quantity);
}

// The binding library's pool of parsed member names, reached from a plug-in.
#include "objweave/JsonKeyPool.h"

extern "C" const char* probePluginInternKey(const char* key) { return objweave::JsonKeyPool::intern(key); }
