// The rule loader: the rule file it reads (the input folder the earlier
// modules left, its `fileName`), what a rule file can name, and the built-in
// usability rules it puts in the process-wide validator manager: five, in
// their order, however often it runs.
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "DataLoaderFixture.h"
#include "algorithm/module/ApsRuleLoader.h"
#include "algorithm/rule/UsabilityRule4GroupLine.h"
#include "algorithm/rule/UsabilityRule4Line.h"
#include "algorithm/rule/UsabilityRule4ResourceAvailable.h"
#include "algorithm/rule/UsabilityRule4RoutingLimit.h"
#include "algorithm/rule/UsabilityRule4SpecReq.h"
#include "kernel/manager/RuleManager.h"
#include "kernel/manager/ValidatorMgr.h"
#include "libkestrel/module/ModuleExecutor.h"
#include "libkestrel/xrule/RuleValidator.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

// The names come from classNameOf on throwaway rule objects, the same function heldBuiltInRules
// applies to the rules it finds, so the two lists compare as equal text. The order here is the
// order the tests expect, and TearDown uses the same names as the keys to erase by.
const std::vector<std::string>& builtInNames() {
  static const std::vector<std::string> names = {
      aps::ValidatorMgr::UsabilityValidator::classNameOf(algorithm::UsabilityRule4Line()),
      aps::ValidatorMgr::UsabilityValidator::classNameOf(algorithm::UsabilityRule4GroupLine()),
      aps::ValidatorMgr::UsabilityValidator::classNameOf(algorithm::UsabilityRule4RoutingLimit()),
      aps::ValidatorMgr::UsabilityValidator::classNameOf(algorithm::UsabilityRule4SpecReq()),
      aps::ValidatorMgr::UsabilityValidator::classNameOf(algorithm::UsabilityRule4ResourceAvailable()),
  };
  return names;
}

// The built-in rules the process-wide manager holds, by class, in the order
// it asks them.
std::vector<std::string> heldBuiltInRules() {
  // Rules of other classes are skipped, and a rule held twice is listed twice. Comparing the
  // result with builtInNames() therefore catches a missing rule, a second set and a changed order
  // alike.
  std::vector<std::string> held;
  for (const auto* rule : aps::ValidatorMgr::instance().getUsabilityValidator().getAllRules()) {
    const std::string name = aps::ValidatorMgr::UsabilityValidator::classNameOf(*rule);
    for (const std::string& builtIn : builtInNames()) {
      if (name == builtIn) held.push_back(name);
    }
  }
  return held;
}

// The validator manager outlives every test; the built-in rules are taken
// out again so that other tests enumerate candidates without them.
class ApsRuleLoaderTest : public DataLoaderTest {
 protected:
  // The rules go before the base fixture cleans up. Without this, a later test in the same process
  // would start with rules left by this one, and the order checks here would depend on which test
  // ran first.
  void TearDown() override {
    for (const std::string& name : builtInNames()) aps::ValidatorMgr::instance().eraseUsabilityRule(name.c_str());
    DataLoaderTest::TearDown();
  }

  // The settings are pasted as text into {"ruleLoader":...}, so they must be a complete JSON
  // value. The result is null when the module created is of another class, which is why callers
  // assert on it before use.
  static boost::shared_ptr<algorithm::ApsRuleLoader> makeRuleLoader(const std::string& settings = "{}") {
    return boost::dynamic_pointer_cast<algorithm::ApsRuleLoader>(
        aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
            aps::RegistersKey::MODULE, "{\"ruleLoader\":" + settings + "}"));
  }
};

TEST_F(ApsRuleLoaderTest, AChainReadsRulesJsonFromTheDataLoadersFolderAndInstallsFiveRulesOnce) {
  writeOrders();
  writeInput("operation.json", "[" + op("A") + "]");
  writeInput("resource.json", "{}");
  // The data loader has to stand first, because the folder in the expected warning is the one it
  // leaves in the context. Naming the rule loader twice gives two runs over one context.
  writeFile("conf.json", R"({"modules": [{"dataLoader": {}}, {"ruleLoader": {}}, {"ruleLoader": {}}]})");

  testsupport::LogCapture log;
  libkestrel::ModuleExecutor executor(aps::RegistersManager::getRegister(aps::RegistersKey::MODULE), "conf.json",
                                      true);
  executor.process<aps::ApsContext>();

  // No rules.json is written in this test, so each of the two runs logs that the file is missing
  // and still installs the built-in rules. Text and level must both match for a record to count.
  const std::string warning = "规则文件:" + inputPath("rules.json") + "不存在!";
  int warnings = 0;
  for (const auto& record : log.records()) {
    if (record.message == warning && record.level == log4cplus::WARN_LOG_LEVEL) ++warnings;
  }
  EXPECT_EQ(2, warnings) << "one per run, with the data loader's absolute folder\n" << log.text();
  EXPECT_EQ(builtInNames(), heldBuiltInRules()) << "a second run adds no second set";
}

TEST_F(ApsRuleLoaderTest, ARunPutsBackOnlyTheBuiltInRulesTheManagerNoLongerHolds) {
  aps::ApsContext context;
  context.inputFolder = tempDir();
  const auto loader = makeRuleLoader();
  ASSERT_TRUE(loader);
  loader->processSpec(&context);
  aps::ValidatorMgr::instance().eraseUsabilityRule(builtInNames()[0].c_str());

  loader->processSpec(&context);
  // With rules 0 to 4 installed and rule 0 erased, the second run leaves 1, 2, 3, 4 in place and
  // appends 0, giving 1, 2, 3, 4, 0.
  std::vector<std::string> expected(builtInNames().begin() + 1, builtInNames().end());
  expected.push_back(builtInNames()[0]);
  EXPECT_EQ(expected, heldBuiltInRules()) << "the line rule comes back, after the others";
}

TEST_F(ApsRuleLoaderTest, TheFileNameIsJoinedToTheContextsFolderAndOffersNoOtherRegistersClasses) {
  // "dataLoader" is a valid name among modules but not among rules, so reading this file must
  // fail.
  writeInput("mine.json", R"([{"dataLoader": {}}])");
  aps::ApsContext context;
  // No data loader runs here, so the folder is set by hand to the one inputPath refers to.
  context.inputFolder = (boost::filesystem::current_path() / "input").string();
  const auto loader = makeRuleLoader(R"({"fileName": "mine.json"})");
  ASSERT_TRUE(loader);
  EXPECT_EQ("mine.json", loader->getData4Bind().fileName);

  // Whatever the failing run prints is captured and dropped; the checks look at the exception
  // alone.
  testing::internal::CaptureStdout();
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { loader->processSpec(&context); });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ("objweave::ParseErrorException", thrown.type);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the
  // message starts with the full path of the rule file.
  EXPECT_EQ(0u, thrown.what.rfind(inputPath("mine.json"), 0)) << thrown.what;
  EXPECT_TRUE(context.ruleManager->getRules().empty());

  // The same loader and context are used again after the failure. The file is read afresh on each
  // run, and an empty array is a valid rule file that adds no rules.
  writeInput("mine.json", "[]");
  loader->processSpec(&context);
  EXPECT_TRUE(context.ruleManager->getRules().empty());
  EXPECT_EQ(builtInNames(), heldBuiltInRules());
}

}  // namespace
}  // namespace algorithm_test
