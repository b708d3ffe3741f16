// Whole pipeline behaviour: configuration files become chains of modules that
// run in order, each in its own dump directory, with statistics scopes, and
// every configuration mistake surfaces as an error naming the file.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <json/json.h>
#include <log4cplus/loglevel.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "libkestrel/module/ChainedModule.h"
#include "libkestrel/module/ChainedModuleV2.h"
#include "libkestrel/module/CommonModuleStatDumper.h"
#include "libkestrel/module/ModuleData.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "libkestrel/module/ModuleLoader.h"
#include "libkestrel/module/ModuleProcessor.h"
#include "libkestrel/statistics/StatisticsContainer.h"
#include "objweave/Binder.h"
#include "objweave/ClassRegister.h"
#include "objweave/JsonDecodeBinder.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace fs = boost::filesystem;

namespace {

// Shared by all steps, since the framework creates modules from configuration and the tests have
// no other handle on them. The fixture clears it before each test.
std::vector<std::string>& runLog() {
  static std::vector<std::string> log;
  return log;
}

// Data that records what the framework asked of it.
class RecordingData : public libkestrel::ModuleData {
 public:
  // Null unless a test fills it, and a null summary means that no in_info.json or out_info.json is
  // written.
  Json::Value info;
  mutable std::vector<std::string> detailPaths;
  mutable std::vector<std::string> debugDirs;
  // Every request of the framework and the work itself, in call order.
  mutable std::vector<std::string> calls;

  Json::Value getBaiscInfoJson() const override {
    calls.push_back("info");
    return info;
  }
  void dumpDetailInfo(std::string path) const override {
    calls.push_back("detail");
    detailPaths.push_back(path);
  }
  void dump4Debug(std::string dir) const override {
    calls.push_back("debug");
    debugDirs.push_back(dir);
  }
  void settle() override { calls.push_back("settle"); }
};

// Has the right base class but is no RecordingData, which makes a step refuse it.
class OtherData : public libkestrel::ModuleData {};

// A step that logs its name, tag and dump directory; may be told to fail.
class StepModule : public libkestrel::ModuleProcessor<RecordingData, RecordingData> {
 public:
  std::string tag;
  bool fail = false;
  bool dropStatistics = false;
  void setBind(objweave::Binder* binder, bool) {
    // Each key is optional, so {"Step": {}} is a valid entry. A key not bound here, such as
    // "colour", is refused by strict decoding and passed over by lenient decoding.
    binder->bind("tag", tag, &tag);
    binder->bind("fail", fail, &fail);
    binder->bind("dropStatistics", dropStatistics, &dropStatistics);
  }
  void processSpec(RecordingData* data) override {
    // Recorded before the failure below, so a failing step still shows up in runLog() and in the
    // data's calls.
    runLog().push_back(getModuleName() + ":" + tag + "@" + data->dumpDir);
    data->calls.push_back("work");
    // Assigning a member to a null Json::Value would turn it into an object, and the tests that
    // need a null summary would then find info files.
    if (data->info.isObject()) data->info["last"] = tag;
    if (dropStatistics) data->statisticsContainer = nullptr;
    if (fail) throw std::runtime_error("step " + tag + " failed");
  }
};

using testsupport::parseJson;


// A step that holds a nested chain among its settings and runs it.
class NestingModule : public libkestrel::Module {
 public:
  boost::shared_ptr<libkestrel::ChainedModuleV2> inner;
  void setBind(objweave::Binder* binder, bool) { binder->bind("inner", inner); }
  void processImp(libkestrel::ModuleData* data) override {
    // A null inner makes the step do nothing. Otherwise the chain works on the same data, whose
    // dumpDir already points at this step's directory, so the inner steps land below it, as in
    // w/0_Nest/0_Step/.
    if (inner) inner->process(data);
  }
};

objweave::ClassRegister& testRegister() {
  static objweave::ClassRegister reg;
  static bool filled = false;
  // The register is one object for the whole process, so the classes are entered on the first call
  // only and later calls just hand it out.
  if (!filled) {
    reg.regClass<StepModule>("Step", Json::Value());
    reg.regClass<NestingModule>("Nest", Json::Value());
    reg.regClass<libkestrel::CommonModuleStatDumper>("StatDumper", Json::Value());
    filled = true;
  }
  return reg;
}

StepModule* makeStep(const std::string& settings) {
  // createObj returns a raw pointer, so the caller owns the step and has to put it into a smart
  // pointer.
  return testRegister().createObj<StepModule>("Step", parseJson(settings), nullptr);
}

class ModulePipelineTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    runLog().clear();
  }
  // The executor is given no directory: its dump tree goes to "dump/" under the working directory,
  // spelled here as the absolute path the steps see.
  std::string dumpRoot() const { return tempDir() + "/dump/"; }
};

TEST_F(ModulePipelineTest, ExecutorRunsChainInOrderEachStepInItsOwnDumpDirectory) {
  // The class is found for "step" as well as for "Step", but the spelling in the file lives on in
  // the module name, the log lines and the directory, hence 1_step below.
  writeFile("conf.json", R"({"modules": [{"Step": {"tag": "a"}}, {"step": {"tag": "b"}}]})");
  writeFile("dump/stale.txt", "left over from an earlier run");
  testsupport::LogCapture log;

  libkestrel::ModuleExecutor executor(&testRegister(), "conf.json", false);
  executor.process<RecordingData>();

  const std::string root = dumpRoot();
  EXPECT_EQ((std::vector<std::string>{"Step:a@" + root + "0_Step/", "step:b@" + root + "1_step/"}), runLog());
  EXPECT_FALSE(fs::exists("dump/stale.txt"));
  EXPECT_TRUE(fs::exists("dump/0_Step/module_stat.json"));
  EXPECT_TRUE(fs::exists("dump/1_step/module_stat.json"));
  // The data's summary is null: no info files.
  EXPECT_FALSE(fs::exists("dump/0_Step/in_info.json"));
  const std::string text = log.text();
  EXPECT_NE(std::string::npos, text.find("Start module Step\nEnd module Step\nStart module step\nEnd module step\n"));
}

TEST_F(ModulePipelineTest, ExecutorStartsEveryRunWithAFreshDumpTree) {
  // An empty chain: the old tree goes, nothing is written and nothing logged.
  writeFile("conf.json", R"({"modules": []})");
  writeFile("dump/old/stale.txt", "left over");
  {
    testsupport::LogCapture log;
    libkestrel::ModuleExecutor executor(&testRegister(), "conf.json", false);
    executor.process<RecordingData>();
    EXPECT_FALSE(fs::exists("dump"));
    EXPECT_FALSE(log.contains("module"));
  }

  // A plain file in the place of the directory is removed as well.
  writeFile("conf.json", R"({"modules": [{"Step": {"tag": "a"}}]})");
  writeFile("dump", "not a directory");
  libkestrel::ModuleExecutor executor(&testRegister(), "conf.json", false);
  executor.process<RecordingData>();
  EXPECT_TRUE(fs::is_regular_file("dump/0_Step/module_stat.json"));

  // A second run deletes what the first one left and runs the same step again.
  writeFile("dump/first_run.txt", "x");
  // The same executor runs again. The extra file was written after its construction, so clearing
  // the tree has to be part of process, not of the constructor.
  executor.process<RecordingData>();
  EXPECT_FALSE(fs::exists("dump/first_run.txt"));
  EXPECT_TRUE(fs::is_regular_file("dump/0_Step/module_stat.json"));
  EXPECT_EQ((std::vector<std::string>{"Step:a@" + dumpRoot() + "0_Step/", "Step:a@" + dumpRoot() + "0_Step/"}),
            runLog());
}

TEST_F(ModulePipelineTest, ConfigurationErrorsNameTheFile) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    bool lenient;
    // Each piece must occur in the message; an empty list means that the configuration has to load
    // without an error.
    std::vector<std::string> fragments;
  };
  // An error gives its place as a dotted path with indexes from zero:
  // conf.json.modules.0.inner.modules.0 is the first entry of the chain nested in the first
  // module. Wrong structure is an error in lenient mode too; unknown keys are forgiven there. Of
  // several unknown keys the first in byte order is named, so "Ab" comes before "zz" although "zz"
  // is written first ('A' is 0x41, 'z' is 0x7a).
  const std::vector<Case> cases = {
      {"missing file", nullptr, false, {"conf conf.json file not found!"}},
      {"malformed", "{\"modules\": [", false, {"conf.json"}},
      {"no modules", "{}", false, {"conf.json.modules not found"}},
      {"null modules", R"({"modules": null})", false, {"conf.json.modules not found"}},
      {"modules not a list", R"({"modules": {"Step": {}}})", false, {"conf.json.modules should be a object array"}},
      {"module not an object", R"({"modules": [{"Step": {}}, "Step"]})", false,
       {"conf.json.modules.1 should be a object"}},
      {"nested chain without modules", R"({"modules": [{"Nest": {"inner": {}}}]})", true,
       {"conf.json.modules.0.inner.modules not found"}},
      {"nested chain modules not a list", R"({"modules": [{"Nest": {"inner": {"modules": 3}}}]})", true,
       {"conf.json.modules.0.inner.modules should be a object array"}},
      {"nested chain module not an object", R"({"modules": [{"Nest": {"inner": {"modules": [[]]}}}]})", true,
       {"conf.json.modules.0.inner.modules.0 should be a object"}},
      {"unknown module", R"({"modules": [{"Nope": {}}]})", false, {"conf.json", "Nope miss register"}},
      {"extra key", R"({"modules": [], "zz": 1})", false, {"conf.json", "unknown json key:[zz]"}},
      {"first extra key in byte order", R"({"zz": 1, "modules": [], "Ab": 2})", false, {"unknown json key:[Ab]"}},
      {"nested chain extra key", R"({"modules": [{"Nest": {"inner": {"modules": [], "x": 1}}}]})", false,
       {"conf.json", "modules.0", "unknown json key:[x]"}},
      {"nested chain extra key lenient", R"({"modules": [{"Nest": {"inner": {"modules": [], "x": 1}}}]})", true, {}},
      {"bad setting", R"({"modules": [{"Step": {"tag": "a", "colour": 1}}]})", true, {}},
      {"bad setting strict", R"({"modules": [{"Step": {"colour": 1}}]})", false, {"modules.0", "unknown json key:[colour]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the case without a file independent of its place in the list; the previous case's file
    // would otherwise still be read.
    fs::remove("conf.json");
    if (c.content) writeFile("conf.json", c.content);
    if (c.fragments.empty()) {
      // Building the executor is enough, because the configuration is decoded in the constructor;
      // no module runs in this test.
      EXPECT_NO_THROW(libkestrel::ModuleExecutor(&testRegister(), "conf.json", c.lenient));
      continue;
    }
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { libkestrel::ModuleExecutor executor(&testRegister(), "conf.json", c.lenient); });
    EXPECT_TRUE(thrown.thrown) << "no error";
    for (const std::string& fragment : c.fragments) EXPECT_NE(std::string::npos, thrown.what.find(fragment)) << thrown.what;
  }
}

TEST_F(ModulePipelineTest, LenientDecodingIgnoresUnknownKeysButNotUnknownModules) {
  writeFile("conf.json", R"({"modules": [{"Step": {"tag": "a", "colour": 1}}, {"Step": {"tag": "c"}}], "zz": 1})");
  libkestrel::ModuleExecutor executor(&testRegister(), "conf.json", true);
  executor.process<RecordingData>();
  const std::string root = dumpRoot();
  EXPECT_EQ((std::vector<std::string>{"Step:a@" + root + "0_Step/", "Step:c@" + root + "1_Step/"}), runLog());

  // A step nobody registered would leave a chain the planner did not write.
  struct Case {
    const char* name;
    const char* content;
    const char* message;
  };
  // The whole message is compared. With unknown modules at 0 and 2 only the one at 0 is reported,
  // and the index counts within the chain that holds the entry.
  const std::vector<Case> cases = {
      {"between known steps", R"({"modules": [{"Step": {}}, {"Nope": {"x": 1}}, {"Step": {}}]})",
       "conf.json.modules.1 Nope miss register"},
      {"first of two unknown", R"({"modules": [{"Nope": {}}, {"Step": {}}, {"Gone": {}}]})",
       "conf.json.modules.0 Nope miss register"},
      {"last", R"({"modules": [{"Step": {}}, {"Step": {}}, {"Nope": {}}]})", "conf.json.modules.2 Nope miss register"},
      {"in a nested chain", R"({"modules": [{"Nest": {"inner": {"modules": [{"Step": {}}, {"Nope": {}}]}}}]})",
       "conf.json.modules.0.inner.modules.1 Nope miss register"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("conf.json", c.content);
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { libkestrel::ModuleExecutor rejected(&testRegister(), "conf.json", true); });
    EXPECT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << "no error, or " << thrown.type;
    EXPECT_EQ(c.message, thrown.what);
  }
}

TEST_F(ModulePipelineTest, FailingModuleStopsTheChain) {
  writeFile("conf.json",
            R"({"modules": [{"Step": {"tag": "a"}}, {"Step": {"tag": "b", "fail": true}}, {"Step": {"tag": "c"}}]})");
  testsupport::LogCapture log;
  libkestrel::ModuleExecutor executor(&testRegister(), "conf.json", false);
  const testsupport::Thrown failed = testsupport::thrownBy([&] { executor.process<RecordingData>(); });
  EXPECT_NE(nullptr, failed.as<std::runtime_error>()) << failed.type;
  EXPECT_EQ("step b failed", failed.what);
  ASSERT_EQ(2u, runLog().size());
  EXPECT_TRUE(log.contains("Start module Step"));
  // The statistics file is written after the work, so the failing step has none; the third step
  // does not even get a directory.
  EXPECT_FALSE(fs::exists("dump/1_Step/module_stat.json"));
  EXPECT_FALSE(fs::exists("dump/2_Step"));

  // Run directly, the data shows where the failure happened: its dump
  // directory and statistics pointer stay on the failing step.
  libkestrel::ChainedModule chain;
  chain.addModule(boost::shared_ptr<libkestrel::Module>(makeStep(R"({"tag": "a"})")));
  chain.addModule(boost::shared_ptr<libkestrel::Module>(makeStep(R"({"tag": "b", "fail": true})")));
  chain.addModule(boost::shared_ptr<libkestrel::Module>(makeStep(R"({"tag": "c"})")));
  libkestrel::StatisticsContainer stats("run");
  RecordingData data;
  data.dumpDir = "w/";
  data.statisticsContainer = &stats;
  log.clear();
  runLog().clear();
  // processImp runs the steps without the dumps and the scope that process would put around the
  // chain itself, so what is left in data and stats comes from the steps.
  EXPECT_THROW(chain.processImp(&data), std::runtime_error);
  EXPECT_EQ("w/1_Step/", data.dumpDir);
  // Only the step that ended settled the data.
  EXPECT_EQ(1, std::count(data.calls.begin(), data.calls.end(), "settle"));
  ASSERT_NE(&stats, data.statisticsContainer);
  EXPECT_EQ("Module::Step", data.statisticsContainer->getName());
  // The two entries are the time series and contextIn, both made before the work; contextOut would
  // be the third.
  EXPECT_EQ(2u, data.statisticsContainer->toJsonValue4Bind()["Module::Step"].size());  // no "contextOut"
  EXPECT_EQ(2u, stats.toJsonValue4Bind()["run"].size());
  // A step that throws gets no "End module" line, so a start without an end marks the place of the
  // failure.
  EXPECT_EQ("Start module Step\nEnd module Step\nStart module Step\n", log.text());
  EXPECT_TRUE(fs::exists("w/0_Step/module_stat.json"));
  EXPECT_FALSE(fs::exists("w/1_Step/module_stat.json"));
}

TEST_F(ModulePipelineTest, ProcessDumpsAndRecordsInOrderAroundTheWork) {
  std::unique_ptr<StepModule> step(makeStep(R"({"tag": "t"})"));
  step->getStatistics().getCountStatistics("seen", 1);
  RecordingData data;
  data.info = parseJson(R"({"orders": 3})");
  data.dumpDir = "d/";

  // Without statistics the summary is asked for once on each side.
  step->process(&data);
  // Summary, detail and debug dump come before the work and again after it. settle stands between
  // the work and the outgoing dumps, so these show settled data.
  EXPECT_EQ((std::vector<std::string>{"info", "detail", "debug", "work", "settle", "info", "detail", "debug"}),
            data.calls);
  EXPECT_EQ(parseJson(R"({"orders": 3})"), parseJson(readFile("d/in_info.json")));
  EXPECT_EQ(parseJson(R"({"orders": 3, "last": "t"})"), parseJson(readFile("d/out_info.json")));
  EXPECT_NE(std::string::npos, readFile("d/module_stat.json").find("seen"));

  // With statistics, once more inside the scope on each side of the work.
  libkestrel::StatisticsContainer stats("run");
  data.statisticsContainer = &stats;
  data.info = parseJson(R"({"orders": 4})");
  data.calls.clear();
  step->process(&data);
  // Ten calls instead of eight: the fourth, "info", fills contextIn and the seventh fills
  // contextOut, so the statistics scope sits closest to the work, inside the dumps.
  EXPECT_EQ((std::vector<std::string>{"info", "detail", "debug", "info", "work", "settle", "info", "info", "detail",
                                      "debug"}),
            data.calls);
  EXPECT_EQ(&stats, data.statisticsContainer);
  // The tree has the shape {"run": [{"Module::Step": [time series, contextIn, contextOut]}]}. Each
  // process call with statistics appends one scope to the list of run, so this call has index 0
  // and the two further ones below have 1 and 2.
  Json::Value scope = stats.toJsonValue4Bind()["run"][0]["Module::Step"];
  ASSERT_EQ(3u, scope.size());
  EXPECT_EQ(2u, scope[0]["TimeStatistic"]["timestamps"].size());
  EXPECT_EQ(parseJson(R"({"orders": 4})"), scope[1]["contextIn"]);
  EXPECT_EQ(parseJson(R"({"orders": 4, "last": "t"})"), scope[2]["contextOut"]);

  // A null summary writes no info files but is still recorded, as null.
  data.info = Json::Value();
  data.dumpDir = "n/";
  step->process(&data);
  EXPECT_FALSE(fs::exists("n/in_info.json"));
  EXPECT_FALSE(fs::exists("n/out_info.json"));
  EXPECT_TRUE(fs::exists("n/module_stat.json"));
  scope = stats.toJsonValue4Bind()["run"][1]["Module::Step"];
  ASSERT_EQ(3u, scope.size());
  // isNull alone would prove nothing, because operator[] also yields null for an absent key;
  // isMember tells the two apart. It has to come first, as operator[] on a non-const value inserts
  // the missing key.
  EXPECT_TRUE(scope[1].isMember("contextIn") && scope[1]["contextIn"].isNull());
  EXPECT_TRUE(scope[2].isMember("contextOut") && scope[2]["contextOut"].isNull());

  // A work that switches statistics off gets no "contextOut", and the
  // pointer is still given back.
  std::unique_ptr<StepModule> dropper(makeStep(R"({"tag": "d", "dropStatistics": true})"));
  dropper->process(&data);
  EXPECT_EQ(&stats, data.statisticsContainer);
  // This is the third run with statistics, hence index 2; the two entries left are the time series
  // and contextIn.
  EXPECT_EQ(2u, stats.toJsonValue4Bind()["run"][2]["Module::Step"].size());
}

TEST_F(ModulePipelineTest, ProcessKeepsStatisticsScopeAndDumpsAroundTheWork) {
  std::unique_ptr<StepModule> step(testRegister().createObj<StepModule>("Step", Json::Value(Json::objectValue), nullptr));
  libkestrel::StatisticsContainer stats("run");
  RecordingData data;
  data.info["orders"] = 3;
  data.statisticsContainer = &stats;
  data.dumpDir = "d/";

  step->process(&data);
  // Both runs use the same directory, so the dump paths repeat, while in the statistics the scopes
  // add up.
  step->process(&data);

  EXPECT_EQ(&stats, data.statisticsContainer);
  EXPECT_EQ((std::vector<std::string>{"d/in_detail.txt", "d/out_detail.txt", "d/in_detail.txt", "d/out_detail.txt"}),
            data.detailPaths);
  EXPECT_EQ("d/before_process/", data.debugDirs.front());
  EXPECT_TRUE(fs::exists("d/in_info.json"));
  EXPECT_TRUE(fs::exists("d/out_info.json"));
  EXPECT_TRUE(fs::exists("d/module_stat.json"));

  Json::Value tree = stats.toJsonValue4Bind();
  const std::string rendered = tree.toStyledString();
  // Two runs leave two scopes of the same name, each with its time series
  // (two time points: before and after the work) and both summaries.
  size_t first = rendered.find("Module::Step");
  ASSERT_NE(std::string::npos, first);
  EXPECT_NE(std::string::npos, rendered.find("Module::Step", first + 1));
  EXPECT_NE(std::string::npos, rendered.find("TimeStatistic"));
  EXPECT_NE(std::string::npos, rendered.find("contextIn"));
  EXPECT_NE(std::string::npos, rendered.find("contextOut"));
}

TEST_F(ModulePipelineTest, ProcessorRefusesDataOfAnotherClass) {
  std::unique_ptr<StepModule> step(testRegister().createObj<StepModule>("Step", Json::Value(Json::objectValue), nullptr));
  OtherData data;
  const testsupport::Thrown refused = testsupport::thrownBy([&] { step->processImp(&data); });
  EXPECT_NE(nullptr, refused.as<std::runtime_error>()) << "no error, or " << refused.type;
  const std::string& text = refused.what;
  EXPECT_NE(std::string::npos, text.find("Step")) << text;
  // typeid names differ between compilers, so the expected text is taken from typeid here too and
  // not written out.
  EXPECT_NE(std::string::npos, text.find(typeid(RecordingData).name())) << text;
  EXPECT_NE(std::string::npos, text.find(typeid(OtherData).name())) << text;
  // A null pointer is refused the same way, and the empty run log shows that processSpec was
  // reached in neither case.
  EXPECT_THROW(step->processImp(nullptr), std::runtime_error);
  EXPECT_TRUE(runLog().empty());
}

TEST_F(ModulePipelineTest, NestedChainRunsUnderItsStepAndEmptyRootUsesUniqueDirectories) {
  const Json::Value conf =
      parseJson(R"({"Nest": {"inner": {"modules": [{"Step": {"tag": "x"}}, {"Step": {"tag": "y"}}]}}})");
  objweave::JsonDecodeBinder decoder;
  // The nested chain refers to its modules by class name, so the decoder needs the register to
  // build them.
  decoder.setClassRegister(&testRegister());
  std::unique_ptr<libkestrel::Module> nest(testRegister().createObj<libkestrel::Module>("Nest", conf["Nest"], &decoder));
  libkestrel::ChainedModule root;
  root.addModule(boost::shared_ptr<libkestrel::Module>(nest.release()));
  RecordingData data;
  data.dumpDir = "w/";
  root.processImp(&data);
  EXPECT_EQ((std::vector<std::string>{"Step:x@w/0_Nest/0_Step/", "Step:y@w/0_Nest/1_Step/"}), runLog());
  // After a normal end the directory is put back, in contrast to the failing chain above, which
  // leaves it on the failing step.
  EXPECT_EQ("w/", data.dumpDir);
  // The data settles once, when the outermost module's work has ended.
  std::vector<std::string> work;
  for (const std::string& call : data.calls) {
    if (call == "work" || call == "settle") work.push_back(call);
  }
  EXPECT_EQ((std::vector<std::string>{"work", "work", "settle"}), work);

  // Without a dump root every step gets a fresh random prefix.
  runLog().clear();
  data.dumpDir.clear();
  libkestrel::ChainedModule flat;
  flat.addModule(boost::shared_ptr<libkestrel::Module>(testRegister().createObj<libkestrel::Module>("Step", Json::Value(), nullptr)));
  flat.addModule(boost::shared_ptr<libkestrel::Module>(testRegister().createObj<libkestrel::Module>("Step", Json::Value(), nullptr)));
  flat.processImp(&data);
  ASSERT_EQ(2u, runLog().size());
  const std::string a = runLog()[0], b = runLog()[1];
  EXPECT_EQ(std::string::npos, a.find("@0_Step/"));
  EXPECT_EQ(36u + 7u, a.size() - a.find('@') - 1);  // uuid + "0_Step/"
  // The '@' and the 36 characters after it are compared. The rest, 0_Step/ and 1_Step/, differs
  // anyway and would hide two equal prefixes.
  EXPECT_NE(a.substr(a.find('@'), 37), b.substr(b.find('@'), 37));
}

TEST_F(ModulePipelineTest, EmptyChainEntryIsAnError) {
  libkestrel::ChainedModule chain;
  chain.addModule(boost::shared_ptr<libkestrel::Module>());
  RecordingData data;
  // addModule takes the empty pointer; the error comes when the chain runs.
  EXPECT_THROW(chain.processImp(&data), std::runtime_error);
  libkestrel::ChainedModuleV2 nested;
  nested.addModule(boost::shared_ptr<libkestrel::Module>(makeStep("{}")));
  nested.addModule(boost::shared_ptr<libkestrel::Module>());
  EXPECT_THROW(nested.processImp(&data), std::runtime_error);
  // The one entry is the step before the empty pointer in the second chain: entries are checked as
  // they are reached, not ahead of the run.
  EXPECT_EQ(1u, runLog().size());
}

TEST_F(ModulePipelineTest, StatDumperWritesTheCurrentScope) {
  writeFile("conf.json", R"({"modules": [{"StatDumper": {"file": "stats/now.json"}}]})");
  libkestrel::ModuleExecutor executor(&testRegister(), "conf.json", false);
  executor.process<RecordingData>();
  // The path is taken relative to the working directory, not to the step's dump directory, and the
  // missing stats folder is created.
  EXPECT_TRUE(fs::exists("stats/now.json"));

  writeFile("conf.json", R"({"modules": [{"StatDumper": {}}]})");
  // Without "file" the configuration is refused while it is loaded, not when the step runs.
  EXPECT_THROW(libkestrel::ModuleExecutor(&testRegister(), "conf.json", false), objweave::ParseErrorException);

  // Through process the current scope is the dumper's own child, caught
  // before its "contextOut" exists.
  std::unique_ptr<libkestrel::Module> dumper(
      testRegister().createObj<libkestrel::Module>("StatDumper", parseJson(R"({"file": "mid.json"})"), nullptr));
  EXPECT_EQ(parseJson(R"({"StatDumper": {"file": "mid.json"}})"), dumper->getJsonValue4Bind());
  libkestrel::StatisticsContainer stats("run");
  RecordingData data;
  data.statisticsContainer = &stats;
  dumper->process(&data);
  const Json::Value mid = parseJson(readFile("mid.json"));
  ASSERT_TRUE(mid.isMember("Module::StatDumper")) << mid;
  EXPECT_EQ(2u, mid["Module::StatDumper"].size());

  // Without a container: an empty document and a warning.
  testsupport::LogCapture log;
  data.statisticsContainer = nullptr;
  // The file of the run before is replaced by {}, so the old scope cannot be mistaken for a
  // current one.
  dumper->process(&data);
  EXPECT_EQ(Json::Value(Json::objectValue), parseJson(readFile("mid.json")));
  EXPECT_TRUE(log.contains(log4cplus::WARN_LOG_LEVEL, "mid.json"));
}

TEST_F(ModulePipelineTest, LoaderBuildsChainsFromNamedModules) {
  libkestrel::ModuleLoader loader;
  loader.merge(testRegister());
  loader.loadJson(parseJson(R"({"named_modules": {"first": {"Step": {"tag": "1"}}, "second": {"Step": {"tag": "2"}}},
                                "chained_module": ["second", "first", "second"]})"));
  ASSERT_TRUE(loader.getMainModule());
  RecordingData data;
  data.dumpDir = "r/";
  loader.getMainModule()->processImp(&data);
  // The list may name a module more than once: "second" runs at 0 and at 2, and the directory
  // number is the position in the list.
  EXPECT_EQ((std::vector<std::string>{"Step:2@r/0_Step/", "Step:1@r/1_Step/", "Step:2@r/2_Step/"}), runLog());

  // These inputs fail in turn: an unknown name, a string in place of the list, an object without a
  // module, named modules given as a list, and a root that is no object. The two named modules of
  // the first load survive, and the failed lookup leaves no "third" behind.
  EXPECT_THROW(loader.loadJson(parseJson(R"({"chained_module": ["third"]})")), std::runtime_error);
  EXPECT_EQ(0u, loader.getNamedModules().count("third"));
  EXPECT_THROW(loader.loadJson(parseJson(R"({"chained_module": "first"})")), std::runtime_error);
  EXPECT_THROW(loader.loadOneModule(Json::Value(Json::objectValue)), std::runtime_error);
  EXPECT_THROW(loader.loadJson(parseJson(R"({"named_modules": ["first"]})")), std::runtime_error);
  EXPECT_THROW(loader.loadJson(parseJson("[1]")), std::runtime_error);
  EXPECT_EQ(2u, loader.getNamedModules().size());

  // The caller owns the returned chain. Its list holds one module, the inner chain, which is not
  // flattened into its step.
  std::unique_ptr<libkestrel::ChainedModule> built(
      loader.loadChainedModule(parseJson(R"({"modules": [{"ChainedModule": {"modules": [{"Step": {"tag": "n"}}]}}]})")));
  ASSERT_EQ(1u, built->getModules().size());
  // A chain never writes its list back.
  EXPECT_TRUE(built->getJsonValue4Bind().isNull());
  // The inner chain writes its class name with null in place of its modules, so this output cannot
  // be used to rebuild it.
  EXPECT_EQ(parseJson(R"({"ChainedModule": null})"), built->getModules()[0]->getJsonValue4Bind());

  loader.loadJsonV2(parseJson(R"({"mainModule": {"Step": {"tag": "m"}}})"), &testRegister());
  EXPECT_EQ("Step", loader.getMainModule()->getModuleName());
  EXPECT_THROW(loader.loadJsonV2(parseJson(R"({"mainModule": {"Step": {}}, "x": 1})"), &testRegister()),
               objweave::ParseErrorException);
  EXPECT_THROW(loader.loadJsonV2(parseJson("{}"), &testRegister()), objweave::ParseErrorException);
  // Neither refused load, one for the extra key "x" and one for the absent mainModule, replaced
  // the main module loaded before them; its tag is still "m".
  EXPECT_EQ("m", static_cast<StepModule&>(*loader.getMainModule()).tag);

  // Loaded from a file, the loader's own errors name the file.
  writeFile("loader.json", R"({"chained_module": ["ghost"]})");
  const testsupport::Thrown unknown = testsupport::thrownBy([&] { loader.loadFile("loader.json"); });
  EXPECT_NE(nullptr, unknown.as<std::runtime_error>()) << "no error, or " << unknown.type;
  EXPECT_NE(std::string::npos, unknown.what.find("ghost")) << unknown.what;
  EXPECT_NE(std::string::npos, unknown.what.find("loader.json")) << unknown.what;
}

}  // namespace
