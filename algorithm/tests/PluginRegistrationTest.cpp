// A plug-in loaded after the library shares its registry and its registers:
// a name it registers again keeps the library's class, and the library's
// singleton registers are one object across the executable, the library and
// the plug-in.
#include <dlfcn.h>

#include <string>
#include <typeinfo>

#include <boost/dll/shared_library.hpp>
#include <gtest/gtest.h>

#include "algorithm/registers/ScheduleModules.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "objweave/Binder.h"
#include "plugins/RegisteredAgain.h"
#include "testsupport/LogCapture.h"

namespace {

std::size_t occurrences(const std::string& text, const std::string& fragment) {
  std::size_t count = 0;
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
  return count;
}

TEST(PluginRegistration, ANameRegisteredAgainByAPluginKeepsTheLibrarysClass) {
  libkestrel::DllManager& dlls = aps::Singleton<libkestrel::DllManager>::instance();
  ASSERT_EQ(nullptr, dlls.findDll("duplicate_registration_plugin")) << "the plug-in registers when first loaded";
  testsupport::LogCapture quiet;  // loading is logged
  ::testing::internal::CaptureStdout();
  dlls.findOrCreateDll("duplicate_registration_plugin", APS_TEST_PLUGIN_DIR);
  const std::string printed = ::testing::internal::GetCapturedStdout();

  const std::string name = objweave::ClassRegisterBase::normalizeName(registeredAgain::name());
  EXPECT_EQ(1u, occurrences(printed, "Error " + name + " alread registered ")) << printed;
  EXPECT_EQ(1u, occurrences(printed, " when register ")) << printed;

  const std::string json = std::string("{\"") + registeredAgain::name() + "\": {}}";
  const auto created =
      aps::RegistersManager::createObj<boost::shared_ptr<objweave::Object>>(registeredAgain::key(), json);
  ASSERT_TRUE(created);
  EXPECT_EQ(std::string(typeid(objweave::ObjWrapperT<registeredAgain::FirstClass>).name()), typeid(*created).name());
}

TEST(PluginRegistration, ScheduleKindRegisterIsOneObjectAcrossExecutableLibraryAndPlugin) {
  // Made here first, so the object does not belong to the plug-in.
  void* ours = &aps::Singleton<algorithm::ScheduleModules>::instance();

  boost::dll::shared_library library(std::string(APS_ALGORITHM_LIBRARY_DIR) + "/libalgorithm.so",
                                     boost::dll::load_mode::default_mode);
  // The library's own accessor, looked up in the library itself.
  using Accessor = algorithm::ScheduleModules& (*)();
  void* accessor = dlsym(library.native(), "_ZN3aps9SingletonIN9algorithm15ScheduleModulesEE8instanceIJEEERS2_DpOT_");
  ASSERT_NE(nullptr, accessor) << dlerror();
  EXPECT_EQ(ours, static_cast<void*>(&reinterpret_cast<Accessor>(accessor)()));

  boost::dll::shared_library plugin(std::string(APS_TEST_PLUGIN_DIR) + "/schedule_modules_plugin.so",
                                    boost::dll::load_mode::default_mode);
  EXPECT_EQ(ours, plugin.get<void*()>("scheduleModulesSeenByPlugin")());
}

}  // namespace
