// "dllLoader": libraries opened while the chain is read, their failures
// logged rather than thrown, bare names taken from the working directory
// only, and the classes they register usable after the loader is gone.
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/Module.h"
#include "objweave/Binder.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace fs = boost::filesystem;

namespace {

using aps::RegistersKey;
using aps::RegistersManager;
using ModulePtr = boost::shared_ptr<libkestrel::Module>;

class DllLoaderModule : public testsupport::TempDirTest {
 protected:
  static ModulePtr create(const std::string& settings) {
    return RegistersManager::createObj<ModulePtr>(RegistersKey::MODULE, R"({"dllLoader": )" + settings + "}");
  }
};

TEST_F(DllLoaderModule, NamesMustBeAList) {
  struct Case {
    const char* settings;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"{}", "not found"},
      {R"({"names": null})", "not found"},
      {R"({"names": {"a": "x.so"}})", "should be a list"},
      {R"({"names": "x.so"})", "should be a list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { create(c.settings); });
    const auto* error = thrown.as<objweave::ParseErrorException>();
    ASSERT_NE(nullptr, error) << thrown.type << ": " << thrown.what;
    EXPECT_EQ(c.reason, error->getReason());
    ASSERT_FALSE(error->getKeyPath().empty());
    EXPECT_EQ("names", error->getKeyPath().back());
  }

  testsupport::LogCapture log;
  EXPECT_TRUE(create(R"({"names": []})"));
  EXPECT_TRUE(log.records().empty()) << log.text();
}

TEST_F(DllLoaderModule, OpensFromTheWorkingDirectoryAndItsClassesOutliveIt) {
  fs::copy_file(APS_DLL_LOADER_PLUGIN, "dll_loader_plugin.so");
  testsupport::LogCapture log;
  {
    // "libm.so.6" is on the system search path but not here; the plug-in is
    // named twice, bare and with its directory.
    const ModulePtr loader = create(R"({"names": ["libm.so.6", "dll_loader_plugin.so", "./dll_loader_plugin.so"]})");
    ASSERT_TRUE(loader);
    EXPECT_EQ(Json::Value(Json::arrayValue), loader->getJsonValue4Bind()["dllLoader"]["names"]) << "names are not kept";
  }

  const auto records = log.records();
  ASSERT_EQ(3u, records.size()) << log.text();
  for (const auto& record : records) EXPECT_EQ(log4cplus::INFO_LOG_LEVEL, record.level) << record.message;
  const std::string failed = records[0].message;
  EXPECT_EQ(0u, failed.find("加载动态库:libm.so.6 由于:")) << failed;
  EXPECT_NE(std::string::npos, failed.find("cannot open shared object file")) << "the loader's own text: " << failed;
  EXPECT_EQ(failed.size() - std::string(" 失败!").size(), failed.rfind(" 失败!")) << failed;
  EXPECT_EQ("成功加载动态库:dll_loader_plugin.so", records[1].message);
  EXPECT_EQ("成功加载动态库:./dll_loader_plugin.so", records[2].message);

  // The loader and its handles are gone; the library's code must still be there.
  const auto loaded =
      RegistersManager::createObj<boost::shared_ptr<objweave::Object>>("dllLoaderTest", R"({"loadedClass": {"size": 3}})");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(3, loaded->getJsonValue4Bind()["loadedClass"]["size"].asInt());
}

}  // namespace
