// The library's entry points: the library manager that loads it by name finds
// the exported "initModule" data symbol and runs the function it points to.
#include <string>
#include <vector>

#include <boost/dll/library_info.hpp>
#include <boost/dll/shared_library.hpp>
#include <gtest/gtest.h>

#include "algorithm/InitModule.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "testsupport/LogCapture.h"

namespace {

using InitModuleFunction = void (*)();

TEST(InitModule, LibraryManagerLoadingTheLibraryByNameRunsModulesManagerInitModule) {
  const std::string path = std::string(APS_ALGORITHM_LIBRARY_DIR) + "/libalgorithm.so";
  // A data symbol in the section the library manager's form of alias uses.
  const std::vector<std::string> aliases = boost::dll::library_info(path).symbols("boostdll");
  EXPECT_EQ(std::vector<std::string>{"initModule"}, aliases);

  testsupport::LogCapture quiet;  // loading is logged
  libkestrel::DllManager& dlls = aps::Singleton<libkestrel::DllManager>::instance();
  const boost::dll::shared_library* library = dlls.findOrCreateDll("libalgorithm", APS_ALGORITHM_LIBRARY_DIR);
  ASSERT_NE(nullptr, library);
  EXPECT_TRUE(dlls.failedInitModules().empty());
  EXPECT_EQ(&modulesManager::initModule, library->get<InitModuleFunction>("initModule"));
  EXPECT_EQ(library, dlls.findOrCreateDll("libalgorithm", APS_ALGORITHM_LIBRARY_DIR))
      << "loaded, and initialised, once";

  algorithm::initModule();  // what the executable calls: nothing to do, nothing thrown
}

}  // namespace
