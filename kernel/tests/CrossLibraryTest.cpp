// The registry, singletons and pools must be one object per process even
// though the framework is compiled into several deliverables and plug-ins are
// opened at run time. This opens a plug-in built like the real ones and checks
// that what it writes is what the test binary reads.
#include <boost/dll/shared_library.hpp>
#include <gtest/gtest.h>

#include "kernel/kernel/ProcessProbe.h"
#include "kernel/utility/Singleton.h"
#include "probe/SharedCounter.h"

namespace {

TEST(CrossLibrary, PluginAndExecutableShareProcessWideObjects) {
  boost::dll::shared_library lib(std::string(APS_TEST_PLUGIN_DIR) + "/probe_plugin.so",
                                 boost::dll::load_mode::default_mode);
  auto& write = lib.get<void(const char*)>("probePluginWrite");

  int before = aps::Singleton<probe::SharedCounter>::instance().value;
  write("written by the plug-in");

  EXPECT_EQ("written by the plug-in", kernel::processProbe());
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

}  // namespace
