// The built scheduler, run as planners run it: in a working directory of its
// own, with a copy of the executable in "bin/" so that no plug-in folder of
// the build tree sits beside it, and with test modules from "./plugins".
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class SchedulerRun : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("bin");
    fs::copy_file(APS_SCHEDULER, "bin/scheduler");
  }

  static void installTestModules() {
    fs::create_directory("plugins");
    fs::copy_file(APS_PROGRAM_TEST_MODULES, "plugins/program_test_modules.so");
  }

  static Outcome run() {
    const int raw = std::system("./bin/scheduler >stdout.txt 2>stderr.txt");
    Outcome result;
    if (WIFEXITED(raw)) result.exitCode = WEXITSTATUS(raw);
    result.out = readFile("stdout.txt");
    result.err = readFile("stderr.txt");
    return result;
  }
  // The example plant's files in the working directory, with `conf` as its
  // "conf.json" when given.
  static void copyExamplePlant(const char* conf = nullptr) {
    const std::string copy = std::string("cp -r '") + APS_EXAMPLE_PLANT + "/.' .";
    ASSERT_EQ(0, std::system(copy.c_str())) << copy;
    if (conf) writeFile("conf.json", conf);
  }
  // Each test ends with fresh logs, so one run's lines never pass for another's.
  static void clearOutputs() {
    for (const char* file : {"log.txt", "error_log.txt", "status.txt", "status-seen.txt", "extra.txt"}) {
      fs::remove_all(file);
    }
  }
};

TEST_F(SchedulerRun, StatusFileAndExitStatusTellHowTheChainEnded) {
  installTestModules();
  struct Case {
    const char* name;
    const char* conf;  // nullptr: no "conf.json"
    int exitCode;
    const char* status;  // what "status.txt" holds afterwards; nullptr: not a file
    std::vector<std::string> errorLines;  // each logged at ERROR
    const char* stderrText;
  };
  const std::vector<Case> cases = {
      {"success", R"({"modules": [{"statusProbe": {}}]})", 0, R"({"status":1})", {}, ""},
      {"standard exception", R"({"modules": [{"throwing": {"message": "boom"}}]})", 255, R"({"status":-1})",
       {"ERROR - boom ["}, ""},
      {"non-standard exception", R"({"modules": [{"throwing": {"standard": false}}]})", 255, R"({"status":-1})",
       {"ERROR - catch unnkow exception! ["}, ""},
      {"no conf.json", nullptr, 255, R"({"status":-1})", {"ERROR - conf conf.json file not found!"}, ""},
      {"malformed conf.json", R"({"modules": [)", 255, R"({"status":-1})", {"ERROR - ", "conf.json"}, ""},
      {"dllLoader without names", R"({"modules": [{"dllLoader": {}}]})", 255, R"({"status":-1})",
       {"ERROR - ", "names not found"}, ""},
      {"dllLoader names not a list", R"({"modules": [{"dllLoader": {"names": {}}}]})", 255, R"({"status":-1})",
       {"ERROR - ", "names should be a list"}, ""},
      {"final status write fails", R"({"modules": [{"statusProbe": {"blockStatus": true}}]})", 255, nullptr, {},
       "can not write ./status.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearOutputs();
    fs::remove("conf.json");
    if (c.conf) writeFile("conf.json", c.conf);

    const Outcome result = run();

    EXPECT_EQ(c.exitCode, result.exitCode) << result.out << result.err;
    if (c.status) {
      EXPECT_EQ(c.status, readFile("status.txt")) << "no newline after the object";
    } else {
      EXPECT_FALSE(fs::is_regular_file("status.txt"));
    }
    const std::string errors = readFile("error_log.txt");
    for (const std::string& line : c.errorLines) EXPECT_NE(std::string::npos, errors.find(line)) << errors;
    if (c.errorLines.empty()) {
      EXPECT_EQ(std::string::npos, errors.find("ERROR")) << errors;
    }
    EXPECT_NE(std::string::npos, result.err.find(c.stderrText)) << result.err;
  }
}

TEST_F(SchedulerRun, StatusFileReadsZeroWhileTheChainRuns) {
  installTestModules();
  writeFile("conf.json", R"({"modules": [{"statusProbe": {}}]})");
  writeFile("status.txt", R"({"status":1})");
  ASSERT_EQ(0, run().exitCode);
  EXPECT_EQ(R"({"status":0})", readFile("status-seen.txt"));
}

TEST_F(SchedulerRun, UnwritableStatusFileEndsTheRunBeforeAnythingElse) {
  installTestModules();
  writeFile("conf.json", R"({"modules": [{"statusProbe": {}}]})");
  fs::create_directory("status.txt");
  const Outcome result = run();
  EXPECT_EQ(255, result.exitCode);
  EXPECT_NE(std::string::npos, result.err.find("can not write ./status.txt")) << result.err;
  EXPECT_FALSE(fs::exists("status-seen.txt")) << "the chain must not run";
  EXPECT_FALSE(fs::exists("log.txt")) << "logging is set up after the status file";
}

TEST_F(SchedulerRun, DefaultLoggingShowsTheBannersOfKernelAlgorithmAndProgramInThatOrder) {
  writeFile("conf.json", R"({"modules": []})");
  const Outcome result = run();
  ASSERT_EQ(0, result.exitCode) << result.out << result.err;
  const std::string log = readFile("log.txt");
  std::vector<size_t> at;
  for (const char* library : {"kernel", "algorithm", "APS"}) {
    // commit id, branch, commit date and build date come from the build
    const std::regex banner(std::string("WARN  - ") + library +
                            " Software Version Info: \ncommit id: [^\n]+ branch: [^\n]*, \ncommit date:[^\n]*, "
                            "\nbuild date:[^\n]+\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(log, found, banner)) << library << "\n" << log;
    at.push_back(found.position(0));
    EXPECT_EQ(log.find(std::string(library) + " Software"), log.rfind(std::string(library) + " Software"))
        << library << " once";
  }
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
  const size_t warning = result.out.find("WARNING: can not found log.conf\n");
  ASSERT_NE(std::string::npos, warning) << result.out;
  EXPECT_LT(warning, result.out.find("kernel Software Version Info: ")) << "the console gets the banners after it";
}

TEST_F(SchedulerRun, RootThresholdAboveWarnSilencesTheBannersButNotErrors) {
  installTestModules();
  writeFile("log.conf",
            "log4cplus.rootLogger=ERROR, file\n"
            "log4cplus.appender.file=log4cplus::FileAppender\n"
            "log4cplus.appender.file.File=run.log\n"
            "log4cplus.appender.file.layout=log4cplus::PatternLayout\n"
            "log4cplus.appender.file.layout.ConversionPattern=%-5p - %m%n\n");
  writeFile("conf.json", R"({"modules": [{"throwing": {"message": "boom"}}]})");
  const Outcome result = run();
  EXPECT_EQ(255, result.exitCode);
  EXPECT_EQ(std::string::npos, result.out.find("WARNING: can not found log.conf"));
  const std::string log = readFile("run.log");
  EXPECT_NE(std::string::npos, log.find("ERROR - boom")) << log;
  EXPECT_EQ(std::string::npos, log.find("Software Version Info")) << log;
  EXPECT_EQ(std::string::npos, result.out.find("Software Version Info")) << result.out;
}

TEST_F(SchedulerRun, LeftoverDumpGoesWithoutFollowingALinkAndNoPluginFolderIsNoError) {
  struct Case {
    const char* name;
    void (*make)();
  };
  const std::vector<Case> cases = {
      {"file", [] { writeFile("dump", "left over"); }},
      {"directory", [] { writeFile("dump/0_old/module_stat.json", "{}"); }},
      {"link to a directory", [] { fs::create_directory_symlink("kept", "dump"); }},
      {"dangling link", [] { fs::create_symlink("nowhere", "dump"); }},
  };
  writeFile("conf.json", R"({"modules": []})");
  writeFile("kept/keep.txt", "the link's target");
  ASSERT_FALSE(fs::exists("plugins"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const Outcome result = run();
    EXPECT_EQ(0, result.exitCode) << result.out << result.err;
    EXPECT_EQ(R"({"status":1})", readFile("status.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status("dump")));
    EXPECT_EQ("the link's target", readFile("kept/keep.txt"));
  }
}

TEST_F(SchedulerRun, DllLoaderOpensLibrariesForTheElementsAfterIt) {
  fs::copy_file(APS_PROGRAM_EXTRA_MODULE, "program_extra_module.so");
  // "libm.so.6" is on every system search path, but not in the working
  // directory: a bare name must not reach the system's copy.
  writeFile("conf.json", R"({"modules": [
      {"dllLoader": {"names": ["libm.so.6", "program_extra_module.so"]}},
      {"extraMark": {}}]})");
  const Outcome loaded = run();
  EXPECT_EQ(0, loaded.exitCode) << loaded.out << loaded.err;
  EXPECT_EQ(R"({"status":1})", readFile("status.txt"));
  EXPECT_TRUE(fs::exists("extra.txt")) << "the loaded library's module ran";
  const std::string log = readFile("log.txt");
  EXPECT_NE(std::string::npos, log.find("INFO  - 加载动态库:libm.so.6 由于:")) << log;
  EXPECT_NE(std::string::npos, log.find("libm.so.6: cannot open shared object file")) << "the loader's own text";
  EXPECT_NE(std::string::npos, log.find(" 失败!")) << log;
  EXPECT_NE(std::string::npos, log.find("INFO  - 成功加载动态库:program_extra_module.so")) << log;

  clearOutputs();
  writeFile("conf.json", R"({"modules": [{"dllLoader": {"names": []}}]})");
  const Outcome nothing = run();
  EXPECT_EQ(0, nothing.exitCode);
  EXPECT_EQ(std::string::npos, readFile("log.txt").find("动态库")) << "an empty list logs nothing";
}

TEST_F(SchedulerRun, AStrategyNoRegisterHoldsStopsTheRunBeforeItPlans) {
  // A lenient reading would plan without the rule and report a success.
  copyExamplePlant(R"({"modules": [
      {"confLoader": {"outputFolder": "./output"}},
      {"dataLoader": {"inputFolder": "./input"}},
      {"ruleLoader": {}},
      {"solver4Rule": {"schedulingParameter": {
        "sortStrategyForOperation": {"strategies": [{"priorityForWorkOrder": {}}, {"compareByTags": {}}]},
        "assignStrategyForOperation": {"EarliestAvailable": {}}}}},
      {"resultDumper": {"resultFile": "result.json"}}]})");
  const Outcome result = run();
  EXPECT_EQ(255, result.exitCode) << result.out << result.err;
  EXPECT_EQ(R"({"status":-1})", readFile("status.txt"));
  EXPECT_NE(std::string::npos, result.out.find("ERROR can not find class 'compareByTags'\n")) << result.out;
  const std::string errors = readFile("error_log.txt");
  EXPECT_NE(std::string::npos,
            errors.find("ERROR - conf.json.modules.3.schedulingParameter.sortStrategyForOperation.strategies.1 "
                        "compareByTags miss register"))
      << errors;
  EXPECT_FALSE(fs::exists("output")) << "nothing was planned";
}

TEST_F(SchedulerRun, TheTorVenPlugInPrintsItsTenLinesTogetherAndNoBanner) {
  fs::create_directory("plugins");
  fs::copy_file(APS_TORVEN_PLUGIN, "plugins/libtorVen.so");
  writeFile("conf.json", R"({"modules": []})");
  const Outcome result = run();
  ASSERT_EQ(0, result.exitCode) << result.out << result.err;
  std::string lines;
  for (const char* group : {"ContinuousStrategies", "EvaluationFunctionStrategies", "OperationCompareStrategies",
                            "PostProcessStraties", "ResourceCompareStrategys"}) {
    lines += std::string("开始执行注册类:") + group + "\n结束执行注册类:" + group + "\n";
  }
  // The libraries print their groups before main; the plug-in's come after
  // logging is set up, as one run of ten lines.
  const size_t at = result.out.find("\n" + lines);
  ASSERT_NE(std::string::npos, at) << result.out;
  EXPECT_LT(result.out.find("APS Software Version Info"), at) << result.out;
  EXPECT_EQ(std::string::npos, readFile("log.txt").find("torVen Software Version Info"))
      << "logging was set up before the plug-in loaded";
}

TEST_F(SchedulerRun, AChainThatWritesNoResultIsToldOnce) {
  const char kWarning[] = "WARN  - conf.json: the chain writes no result";
  struct Case {
    const char* name;
    const char* conf;  // nullptr: the example plant's own chain
    bool warned;
  };
  const std::vector<Case> cases = {
      {"empty chain", R"({"modules": []})", true},
      {"a plan nobody writes", R"({"modules": [
          {"confLoader": {"outputFolder": "./output"}},
          {"dataLoader": {"inputFolder": "./input"}},
          {"ruleLoader": {}},
          {"solver4Rule": {}}]})",
       true},
      {"the example plant", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearOutputs();
    copyExamplePlant(c.conf);
    const Outcome result = run();
    EXPECT_EQ(0, result.exitCode) << result.out << result.err;
    EXPECT_EQ(R"({"status":1})", readFile("status.txt"));
    const std::string log = readFile("log.txt");
    const std::size_t at = log.find(kWarning);
    EXPECT_EQ(c.warned, at != std::string::npos) << log;
    if (c.warned) {
      EXPECT_EQ(at, log.rfind(kWarning)) << "once";
    }
    EXPECT_EQ(!c.warned, fs::exists("output/result.json"));
    fs::remove_all("output");
  }
}

// A module that takes frozen work down ends the run: status -1, and one
// ERROR line names the module, the operation and its resource; no result is
// written from the plan it would have left.
TEST_F(SchedulerRun, AModuleThatTakesFrozenWorkDownEndsTheRun) {
  installTestModules();
  copyExamplePlant();
  std::string conf = readFile("conf.json");
  const std::string writer = R"({"resultDumper")";
  ASSERT_NE(std::string::npos, conf.find(writer)) << conf;
  conf.insert(conf.find(writer), R"({"frozenWorkTaker": {}},)");
  writeFile("conf.json", conf);
  const Outcome result = run();
  EXPECT_EQ(255, result.exitCode) << result.out << result.err;
  EXPECT_EQ(R"({"status":-1})", readFile("status.txt"));
  EXPECT_NE(std::string::npos,
            readFile("error_log.txt")
                .find("ERROR - module:frozenWorkTaker may not take down frozen work: operation:WO-101-TURN-1 on "
                      "resource:LATHE stands on the resource's fixed timeline ["))
      << readFile("error_log.txt");
  EXPECT_FALSE(fs::exists("output/result.json"));
}

}  // namespace
