// The registry, singletons and pools must be one object per process even
// though the framework is compiled into several deliverables and plug-ins are
// opened at run time. This opens a plug-in built like the real ones and checks
// that what it writes is what the test binary reads. The probe library stands
// for an object owned by the kernel library (both sides link it as they link
// the kernel); a process-wide object of the kernel itself gets its case here
// the same way: the plug-in exports a function that writes or returns it, and
// the test compares with what it reaches directly.
#include <boost/dll/shared_library.hpp>
#include <gtest/gtest.h>

#include "kernel/manager/InventoryManager.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "libkestrel/module/Module.h"
#include "objweave/JsonKeyPool.h"
#include "probe/ProcessProbe.h"
#include "probe/SharedCounter.h"
#include "testsupport/LogCapture.h"

namespace {

TEST(CrossLibrary, PluginAndExecutableShareProcessWideObjects) {
  boost::dll::shared_library lib(std::string(APS_TEST_PLUGIN_DIR) + "/probe_plugin.so",
                                 boost::dll::load_mode::default_mode);
  auto& write = lib.get<void(const char*)>("probePluginWrite");

  int before = aps::Singleton<probe::SharedCounter>::instance().value;
  write("written by the plug-in");

  EXPECT_EQ("written by the plug-in", probe::processProbe());
  EXPECT_EQ(before + 1, aps::Singleton<probe::SharedCounter>::instance().value);
}

TEST(CrossLibrary, SingletonIsOneInstanceWhicheverSideMakesItFirst) {
  boost::dll::shared_library lib(std::string(APS_TEST_PLUGIN_DIR) + "/probe_plugin.so",
                                 boost::dll::load_mode::default_mode);
  // made first by the test binary, then asked for by the plug-in
  probe::SharedCounter& ours = aps::Singleton<probe::SharedCounter>::instance();
  EXPECT_EQ(static_cast<void*>(&ours), lib.get<void*()>("probePluginCounterAddress")());

  // made first by the plug-in, then asked for by the test binary
  void* theirs = lib.get<void*()>("probePluginMadeByPlugin")();
  probe::MadeByPlugin& mine = aps::Singleton<probe::MadeByPlugin>::instance();
  EXPECT_EQ(theirs, static_cast<void*>(&mine));
  EXPECT_EQ(42, mine.value);
}

TEST(CrossLibrary, PluginPoolsTheSameMemberNames) {
  boost::dll::shared_library lib(std::string(APS_TEST_PLUGIN_DIR) + "/probe_plugin.so",
                                 boost::dll::load_mode::default_mode);
  auto& intern = lib.get<const char*(const char*)>("probePluginInternKey");
  // Pooled first by the plug-in, then here, and the other way round.
  const char* theirs = intern("cross-library key one");
  EXPECT_EQ(theirs, objweave::JsonKeyPool::intern("cross-library key one"));
  const char* ours = objweave::JsonKeyPool::intern("cross-library key two");
  EXPECT_EQ(ours, intern("cross-library key two"));
  ASSERT_NE(nullptr, ours);
}

TEST(CrossLibrary, KernelManagersAreTheOnesThePluginFills) {
  // Made here first: a manager first made inside the plug-in would be
  // destroyed when the plug-in is unloaded, under every later test.
  aps::TransportationDurMgr::instance();
  kernel::InventoryManager::instance();
  boost::dll::shared_library lib(std::string(APS_TEST_PLUGIN_DIR) + "/probe_plugin.so",
                                 boost::dll::load_mode::default_mode);
  lib.get<void(int)>("probePluginInstallTransport")(35);
  EXPECT_EQ(boost::posix_time::minutes(35),
            aps::TransportationDurMgr::instance().getTransportationDur("P", "plugin-A", "B"));

  testsupport::LogCapture quiet;  // the stock change is logged
  const double before = kernel::InventoryManager::instance().getInventory("cross-library item");
  lib.get<void(const char*, double)>("probePluginProduce")("cross-library item", 2.5);
  EXPECT_EQ(before + 2.5, kernel::InventoryManager::instance().getInventory("cross-library item"));

  // the rows belong to the plug-in, which may be unmapped after this test
  aps::TransportationDurMgr::instance().updateTransportations({});
}

TEST(CrossLibrary, ModuleRegisteredByAPluginIsCreatedByNameInTheExecutable) {
  using aps::RegistersKey;
  using aps::RegistersManager;
  const std::string conf = R"({"PluginModule": {"label": "from-conf"}})";
  libkestrel::DllManager& dlls = aps::Singleton<libkestrel::DllManager>::instance();
  if (!dlls.findDll("module_plugin")) {
    EXPECT_THROW(RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(RegistersKey::MODULE, conf),
                 objweave::ParseErrorException)
        << "nothing but the plug-in registers the class";
  }

  // Kept loaded by the process-wide manager: the registry holds the
  // plug-in's factory until exit.
  const boost::dll::shared_library* lib = dlls.findOrCreateDll("module_plugin", APS_TEST_PLUGIN_DIR);
  ASSERT_NE(nullptr, lib);
  EXPECT_EQ(static_cast<void*>(&RegistersManager::instance()), lib->get<void*()>("modulePluginRegistry")());
  EXPECT_EQ(static_cast<const void*>(&RegistersKey::MODULE), lib->get<const void*()>("modulePluginModuleKey")());

  const boost::shared_ptr<libkestrel::Module> module =
      RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(RegistersKey::MODULE, conf);
  ASSERT_TRUE(module);
  EXPECT_EQ("PluginModule", module->getObjGenName());
  EXPECT_EQ("from-conf", module->getJsonValue4Bind()["PluginModule"]["label"].asString());
  EXPECT_EQ(nullptr, RegistersManager::getRegister("module")) << "register keys are case-sensitive";
}

}  // namespace
