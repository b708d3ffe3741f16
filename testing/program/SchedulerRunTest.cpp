// The built scheduler, run as planners run it: in a working directory of its
// own, with a copy of the executable in "bin/" so that no plug-in folder of
// the build tree sits beside it, and with test modules from "./plugins".
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
  // Starts the scheduler in a child process that first runs `prepare` (limits,
  // environment); `finish` waits for it.
  static pid_t start(const std::function<void()>& prepare = [] {}) {
    const pid_t child = fork();
    if (child == 0) {
      const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      prepare();
      execl("./bin/scheduler", "scheduler", static_cast<char*>(nullptr));
      _exit(127);
    }
    return child;
  }
  // exitCode is the exit status, or 1000 + the signal that ended the process.
  static Outcome finish(pid_t child) {
    int raw = 0;
    waitpid(child, &raw, 0);
    Outcome result;
    if (WIFEXITED(raw)) result.exitCode = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) result.exitCode = 1000 + WTERMSIG(raw);
    result.out = readFile("stdout.txt");
    result.err = readFile("stderr.txt");
    return result;
  }
  static void limit(int resource, rlim_t bytes) {
    const struct rlimit value = {bytes, bytes};
    setrlimit(resource, &value);
  }
  // Names in `folder` that look like a temporary of a replaced file.
  static std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    if (!fs::is_directory(folder)) return found;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tmp") != std::string::npos) found.push_back(name);
    }
    return found;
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
    for (const char* file :
         {"log.txt", "error_log.txt", "status.txt", "status-seen.txt", "status-at-load.txt", "extra.txt"}) {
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

// A result that cannot be written whole leaves the previous one as it was:
// status -1, and an ERROR naming the file and the system's reason.
TEST_F(SchedulerRun, AResultThatCannotBeWrittenWholeKeepsThePreviousOne) {
  copyExamplePlant();
  struct Case {
    const char* name;
    std::function<void()> block;     // run in the working directory before the run
    std::function<void()> inChild;   // run in the child before the program starts
    const char* kept;                // the path whose content must stay as it was
    std::vector<std::string> error;  // parts of one ERROR line
  };
  const std::string previous = "the previous plan";
  const std::vector<Case> cases = {
      // The example plant's result is larger than the limit; its inputs,
      // logs and status file are smaller.
      {"file-size limit", [&] { writeFile("output/result.json", previous); },
       [] { limit(RLIMIT_FSIZE, 16 * 1024); }, "output/result.json",
       {"ERROR - DataDumper can not write file:./output/result.json: File too large"}},
      {"a file where the output folder is", [&] { writeFile("output", previous); }, [] {}, "output",
       {"ERROR - DataDumper can not open file:./output/result.json: Not a directory"}},
      {"a folder where the result is",
       [&] {
         fs::create_directories("output/result.json");
         writeFile("output/result.json/keep", previous);
       },
       [] {}, "output/result.json/keep", {"ERROR - DataDumper can not open file:./output/result.json: Is a directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearOutputs();
    fs::remove_all("output");
    c.block();
    const Outcome result = finish(start(c.inChild));
    EXPECT_EQ(255, result.exitCode) << result.out << result.err;
    EXPECT_EQ(R"({"status":-1})", readFile("status.txt"));
    EXPECT_EQ(previous, readFile(c.kept));
    EXPECT_TRUE(temporariesIn("output").empty());
    const std::string errors = readFile("error_log.txt");
    for (const std::string& part : c.error) EXPECT_NE(std::string::npos, errors.find(part)) << errors;
  }
}

// "./status.txt" reads 0 from before the libraries initialise: the status
// of the run before never stands beside a run that is under way.
TEST_F(SchedulerRun, StatusFileReadsZeroBeforeTheLibrariesLoad) {
  writeFile("conf.json", R"({"modules": []})");
  writeFile("status.txt", R"({"status":1})");
  const Outcome result = finish(start([] { setenv("LD_PRELOAD", APS_STATUS_AT_LOAD, 1); }));
  ASSERT_EQ(0, result.exitCode) << result.out << result.err;
  EXPECT_EQ(R"({"status":0})", readFile("status-at-load.txt"));
  EXPECT_EQ(R"({"status":1})", readFile("status.txt"));
}

// A run stopped by SIGTERM or SIGINT says so: status -1, an ERROR naming
// the signal, the previous result whole, and the process ends by the signal.
TEST_F(SchedulerRun, ARunEndedByASignalSaysSoAndKeepsThePreviousResult) {
  installTestModules();
  copyExamplePlant();
  std::string conf = readFile("conf.json");
  const std::string writer = R"({"resultDumper")";
  ASSERT_NE(std::string::npos, conf.find(writer)) << conf;
  conf.insert(conf.find(writer), R"({"waitForSignal": {}},)");
  writeFile("conf.json", conf);
  ASSERT_EQ(0, mkfifo("ready", 0600));
  ASSERT_EQ(0, mkfifo("hold", 0600));
  for (const int signal : {SIGTERM, SIGINT}) {
    const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
    SCOPED_TRACE(name);
    clearOutputs();
    writeFile("output/result.json", "the previous plan");
    const pid_t child = start();
    // Blocks until the module opens the pipe: the run is then inside the chain.
    const int ready = ::open("ready", O_RDONLY);
    char byte = 0;
    ASSERT_EQ(1, ::read(ready, &byte, 1));
    ::close(ready);
    ASSERT_EQ(0, kill(child, signal));
    const Outcome result = finish(child);
    EXPECT_EQ(1000 + signal, result.exitCode) << result.out << result.err;
    EXPECT_EQ(R"({"status":-1})", readFile("status.txt"));
    EXPECT_EQ("the previous plan", readFile("output/result.json"));
    const std::string errors = readFile("error_log.txt");
    EXPECT_NE(std::string::npos, errors.find("ERROR - the run was ended by " + name + " before it finished")) << errors;
  }
}

// Only regular files are read: a named pipe is not waited on and a device
// not read without end; the run names the file and ends with status -1.
TEST_F(SchedulerRun, AnInputThatIsNotARegularFileIsRefusedAtOnce) {
  struct Case {
    const char* name;
    const char* path;
    bool pipe;  // false: a link to /dev/zero
    const char* error;  // in error_log.txt
  };
  const std::vector<Case> cases = {
      {"operations", "input/operation.json", true, "input/operation.json]: not a regular file (a named pipe)"},
      {"work orders", "input/workorder.json", false, "input/workorder.json]: not a regular file (a character device)"},
      {"rules", "input/rules.json", true, "rules.json]: not a regular file (a named pipe)"},
      {"conf.json", "conf.json", true, "conf.json]: not a regular file (a named pipe)"},
      {"log.conf", "log.conf", false, "log.conf: not a regular file (a character device)"},
      {"plug-in", "plugins/odd.so", true, "plugins/odd.so err: not a regular file (a named pipe)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().filename() != "bin") std::filesystem::remove_all(entry.path());
    }
    copyExamplePlant();
    fs::remove(c.path);
    if (fs::path(c.path).has_parent_path()) fs::create_directories(fs::path(c.path).parent_path());
    if (c.pipe) {
      ASSERT_EQ(0, mkfifo(c.path, 0600));
    } else {
      fs::create_symlink("/dev/zero", c.path);
    }
    // A device read without end would take the machine's memory.
    const Outcome result = finish(start([] { limit(RLIMIT_AS, rlim_t(4) << 30); }));
    EXPECT_EQ(255, result.exitCode) << result.out << result.err;
    EXPECT_EQ(R"({"status":-1})", readFile("status.txt"));
    const std::string errors = readFile("error_log.txt");
    EXPECT_NE(std::string::npos, errors.find(c.error)) << errors;
    EXPECT_FALSE(fs::exists("output/result.json"));
  }
}

// Memory that runs out, on a worker thread too, ends the run with an ERROR
// naming the module: status -1, exit 255. A greedy population that cannot
// fit is refused by its key before the module allocates it.
TEST_F(SchedulerRun, MemoryThatRunsOutIsAnErrorNamingTheModule) {
  installTestModules();
  struct Case {
    const char* name;
    const char* conf;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a worker thread", R"({"modules": [{"allocateOnAWorker": {"mebibytes": 65536}}]})",
       "ERROR - module:allocateOnAWorker: memory ran out (std::bad_alloc)"},
      {"a population that cannot fit", nullptr, "solutionCount 1000000000 needs at least "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearOutputs();
    fs::remove_all("output");
    if (c.conf) {
      writeFile("conf.json", c.conf);
    } else {
      copyExamplePlant();
      std::string conf = readFile("conf.json");
      const std::string writer = R"({"resultDumper")";
      ASSERT_NE(std::string::npos, conf.find(writer)) << conf;
      conf.insert(conf.find(writer), R"({"greedySolver": {"solutionCount": 1000000000, "iteratorCount": 2}},)");
      writeFile("conf.json", conf);
    }
    const Outcome result = finish(start([] { limit(RLIMIT_AS, rlim_t(8) << 30); }));
    EXPECT_EQ(255, result.exitCode) << result.out << result.err;
    EXPECT_EQ(R"({"status":-1})", readFile("status.txt"));
    const std::string errors = readFile("error_log.txt");
    EXPECT_NE(std::string::npos, errors.find(c.error)) << errors;
    EXPECT_FALSE(fs::exists("output/result.json"));
  }
}

}  // namespace
