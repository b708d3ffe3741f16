// A plug-in's classes are registered by its static initialisers into the same
// register the executable reads, and stay usable while the process lives.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "objweave/Binder.h"
#include "probe/ProbeRegister.h"

namespace {

TEST(PluginRegistration, StaticInitialisersRegisterIntoTheRegisterTheExecutableSees) {
  Json::Value settings;
  settings["mode"] = "from-config";
  EXPECT_THROW(probe::ProbeRegister::instance().createObj<objweave::Object>("PluginStrategy", settings, nullptr),
               objweave::ClassMissRegException);

  // Loaded through the process-wide manager, so the library stays mapped for
  // as long as the register holds its factory.
  aps::Singleton<libkestrel::DllManager>::instance().findOrCreateDll("registering_plugin", APS_TEST_PLUGIN_DIR);

  std::unique_ptr<objweave::Object> made(
      probe::ProbeRegister::instance().createObj<objweave::Object>("PluginStrategy", settings, nullptr));
  ASSERT_TRUE(made);
  EXPECT_EQ("PluginStrategy", made->getObjGenName());
  EXPECT_EQ("from-config", made->getJsonValue4Bind()["PluginStrategy"]["mode"].asString());
}

}  // namespace
