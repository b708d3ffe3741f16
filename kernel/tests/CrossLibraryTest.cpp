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

}  // namespace
