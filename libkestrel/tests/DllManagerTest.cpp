/*
 * Checks how plug-in libraries are found, loaded once, initialised and kept mapped. Plug-ins
 * report to a process-wide event log, "static:" when the file is opened and "init:" when
 * initModule runs, each followed by the file's path. As every test copies plug-ins into its own
 * directory, those paths keep the counts of different tests apart. Relative paths work because the
 * tests run inside the temporary directory.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/dll/runtime_symbol_info.hpp>
#include <boost/dll/shared_library.hpp>
#include <boost/filesystem.hpp>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "plugins/DllLoadLog.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace {

namespace fs = boost::filesystem;

// Plug-in files are copied into each test's own directories: a library file
// once opened stays mapped, so every test loads fresh copies.
class DllManager : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The log must be created by the test binary: a singleton first made by a
    // plug-in is destroyed when that plug-in is unloaded, and these tests
    // unload their managers' libraries between cases.
    dlltest::DllLoadLog::instance();
  }

  // Copies a built plug-in to a new name, since the manager files a library under its name without
  // .so. A bare name such as file.so has no parent directory to create.
  static void copyPlugin(const std::string& plugin, const fs::path& to) {
    if (to.has_parent_path()) {
      fs::create_directories(to.parent_path());
    }
    fs::copy_file(fs::path(APS_TEST_PLUGIN_DIR) / (plugin + ".so"), to);
  }

  // Returns a copy, so a result does not change when later loads add events.
  static std::vector<std::string> events() { return dlltest::DllLoadLog::instance().events; }

  static size_t countEvents(const std::string& event) {
    const std::vector<std::string> all = events();
    return std::count(all.begin(), all.end(), event);
  }

  // Only records at info level with exactly this text are counted.
  static size_t countRecords(const testsupport::LogCapture& log, const std::string& message) {
    size_t n = 0;
    for (const auto& record : log.records()) {
      n += record.message == message && record.level == log4cplus::INFO_LOG_LEVEL;
    }
    return n;
  }
};

TEST_F(DllManager, DirectoryLoadsOnlyFilesEndingInSo) {
  // One real library among near misses: a wrong extension, a versioned name whose extension is .1,
  // and a directory that merely ends in .so.
  copyPlugin("dll_init_plugin", "plugins/a.so");
  copyPlugin("dll_plain_plugin", "plugins/b.txt");
  copyPlugin("dll_plain_plugin", "plugins/d.so.1");
  fs::create_directories("plugins/c.so");
  testsupport::LogCapture log;

  libkestrel::DllManager manager;
  manager.autoLoad("plugins");

  ASSERT_NE(nullptr, manager.findDll("a"));
  EXPECT_TRUE(manager.findDll("a")->is_loaded());
  // Besides the skipped files this tries "a.so", showing that lookup wants the name without its
  // extension.
  for (const char* other : {"b", "c", "d", "d.so", "a.so"}) {
    EXPECT_EQ(nullptr, manager.findDll(other)) << other;
  }
  EXPECT_EQ(1u, countEvents("init:" + tempDir() + "/plugins/a.so")) << "initModule runs once";
  // The plain plug-in logs a static event as soon as it is opened, so zero means the file was not
  // even opened.
  EXPECT_EQ(0u, countEvents("static:" + tempDir() + "/plugins/b.txt"));
  EXPECT_EQ(0u, countEvents("static:" + tempDir() + "/plugins/d.so.1"));
  EXPECT_EQ(1u, countRecords(log, "开始加载动态库:a"));
  EXPECT_EQ(1u, countRecords(log, "成功加载动态库:a"));
  // The two messages above are the whole log; skipped entries leave no record.
  EXPECT_EQ(2u, log.records().size()) << log.text();
}

TEST_F(DllManager, MissingRelativeDirectoryIsLookedUpBesideTheExecutable) {
  // A random name keeps the directory beside the executable, which lies outside the temporary
  // directory, from clashing with another run.
  const std::string name = "dll-fallback-" + fs::unique_path("%%%%-%%%%").string();
  const fs::path beside = boost::dll::program_location().parent_path() / name;
  copyPlugin("dll_init_plugin", beside / "fb.so");

  libkestrel::DllManager manager;
  manager.autoLoad(name);
  // The result is stored first so that the directory is removed whatever the expectations say.
  const bool loaded = manager.findDll("fb") != nullptr;
  fs::remove_all(beside);

  EXPECT_TRUE(loaded);
  EXPECT_EQ(1u, countEvents("init:" + (beside / "fb.so").string()));
}

TEST_F(DllManager, MissingAbsoluteDirectoryLoadsNothingAndSaysNothing) {
  testsupport::LogCapture log;
  libkestrel::DllManager manager;
  EXPECT_NO_THROW(manager.autoLoad(tempDir() + "/nowhere"));
  copyPlugin("dll_init_plugin", "file.so");
  EXPECT_NO_THROW(manager.autoLoad(tempDir() + "/file.so")) << "a file is not a directory";
  // a path that cannot be looked at is treated like a missing directory
  fs::create_symlink("loop", "loop");
  EXPECT_NO_THROW(manager.autoLoad(tempDir() + "/loop"));
  EXPECT_NO_THROW(manager.autoLoad("loop"));
  EXPECT_TRUE(log.records().empty());
  EXPECT_EQ(nullptr, manager.findDll("file"));
}

TEST_F(DllManager, TheSameNameIsLoadedOnceWhateverTheDirectory) {
  copyPlugin("dll_init_plugin", "one/x.so");
  copyPlugin("dll_init_plugin", "two/x.so");
  testsupport::LogCapture log;

  libkestrel::DllManager manager;
  // The name alone is the key: the second call returns the library from "one" and does not look at
  // "two", as the event counts below confirm.
  const boost::dll::shared_library* first = manager.findOrCreateDll("x", "one");
  const boost::dll::shared_library* second = manager.findOrCreateDll("x", "two");

  EXPECT_EQ(first, second);
  EXPECT_EQ(first, manager.findDll("x"));
  EXPECT_EQ(1u, countRecords(log, "开始加载动态库:x"));
  EXPECT_EQ(1u, countEvents("init:" + tempDir() + "/one/x.so"));
  EXPECT_EQ(0u, countEvents("init:" + tempDir() + "/two/x.so"));
}

// Registers and singletons that outlive the manager at exit may still hold
// objects whose code lives in a plug-in: unloading must not unmap it.
TEST_F(DllManager, UnloadedLibrariesStayMapped) {
  copyPlugin("dll_bare_plugin", "bare/b.so");
  int (*answer)() = nullptr;
  {
    libkestrel::DllManager manager;
    // Takes the address of the function inside the library, so that it can be called after the
    // manager is gone.
    answer = &manager.findOrCreateDll("b", "bare")->get<int()>("bareAnswer");
  }
  // RTLD_NOLOAD gives a handle only if the library is already mapped and does not load it. The
  // dlclose then returns the reference this call took.
  void* handle = dlopen((tempDir() + "/bare/b.so").c_str(), RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(nullptr, handle);
  dlclose(handle);
  EXPECT_EQ(42, answer());
}

TEST_F(DllManager, ALibraryWithoutInitModuleIsLoadedAndRecorded) {
  copyPlugin("dll_plain_plugin", "lib/p.so");
  libkestrel::DllManager manager;
  ASSERT_NE(nullptr, manager.findOrCreateDll("p", "lib"));
  EXPECT_NE(nullptr, manager.findDll("p"));
  EXPECT_EQ(1u, countEvents("static:" + tempDir() + "/lib/p.so"));
  // A missing initModule is no error: opening is logged, initialising is not.
  EXPECT_EQ(0u, countEvents("init:" + tempDir() + "/lib/p.so"));
  EXPECT_EQ("p", manager.nativeName("p"));
}

TEST_F(DllManager, AFileThatIsNoLibraryFailsWithItsPathAndEarlierLoadsStay) {
  copyPlugin("dll_init_plugin", "plugins/a.so");
  copyPlugin("dll_plain_plugin", "plugins/b.so");
  copyPlugin("dll_init_plugin", "plugins/y.so");
  // Has the right extension but no library content, so the walk picks it up and the loader rejects
  // it.
  writeFile("plugins/x.so", "not a shared library");

  // the walk follows the directory's own order
  std::vector<std::string> order;
  // Directory order is unspecified, so it is recorded before the walk to know which libraries come
  // ahead of x.
  for (fs::directory_iterator it("plugins"), end; it != end; ++it) {
    order.push_back(it->path().stem().string());
  }

  libkestrel::DllManager manager;
  const testsupport::Thrown failed = testsupport::thrownBy([&] { manager.autoLoad("plugins"); });
  ASSERT_NE(nullptr, failed.as<std::runtime_error>()) << failed.type;
  const std::string& text = failed.what;
  const std::string head = "shared library:plugins/x.so err:";
  EXPECT_EQ(head, text.substr(0, head.size())) << text;
  // The search starts behind the prefix, so the path there does not count and the loader's own
  // text has to name the file.
  EXPECT_NE(std::string::npos, text.find("x.so", head.size())) << "the loader's message: " << text;
  EXPECT_EQ('!', text.back());
  bool beforeFailure = true;
  // The walk stops at the first failure: names before x are loaded and stay, names after it were
  // not reached. With the order b, x, a, y only b is found.
  for (const std::string& name : order) {
    if (name == "x") {
      beforeFailure = false;
      EXPECT_EQ(nullptr, manager.findDll("x"));
      continue;
    }
    EXPECT_EQ(beforeFailure, manager.findDll(name) != nullptr) << name;
  }

  // The manager still works after the failed walk, and a missing file gives the same form of
  // message.
  const testsupport::Thrown missing = testsupport::thrownBy([&] { manager.findOrCreateDll("missing", "plugins"); });
  ASSERT_NE(nullptr, missing.as<std::runtime_error>()) << missing.type;
  EXPECT_EQ(0u, missing.what.find("shared library:plugins/missing.so err:")) << missing.what;
}

TEST_F(DllManager, AFailingInitModuleKeepsTheLibraryLoadedAndNamesIt) {
  copyPlugin("dll_throwing_plugin", "lib/t.so");
  libkestrel::DllManager manager;
  const testsupport::Thrown refused = testsupport::thrownBy([&] { manager.findOrCreateDll("t", "lib"); });
  ASSERT_NE(nullptr, refused.as<std::runtime_error>()) << refused.type;
  // The message gives both the name and the path, followed by the plug-in's own reason.
  EXPECT_NE(std::string::npos, refused.what.find("initModule of shared library t (lib/t.so)")) << refused.what;
  EXPECT_NE(std::string::npos, refused.what.find("plug-in refused to start")) << refused.what;
  // its static initialisers registered things: it must stay mapped
  ASSERT_NE(nullptr, manager.findDll("t"));
  EXPECT_TRUE(manager.findDll("t")->is_loaded());
  EXPECT_EQ(std::vector<std::string>{"t"}, manager.failedInitModules());

  // asked again, the held library is returned; nothing runs twice
  EXPECT_EQ(manager.findDll("t"), manager.findOrCreateDll("t", "lib"));
  EXPECT_EQ(1u, countEvents("static:" + tempDir() + "/lib/t.so"));
}

TEST(DllManagerSingleton, OneManagerPerProcess) {
  // Compares addresses: both calls must give the very same object.
  EXPECT_EQ(&aps::Singleton<libkestrel::DllManager>::instance(),
            &aps::Singleton<libkestrel::DllManager>::instance());
}

}  // namespace
