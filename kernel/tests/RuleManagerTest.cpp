// The rule sets of a run: loading by class name, appending, preparing them
// for a context, and the errors of a rule file.
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/kernel/ApsObject.h"
#include "kernel/manager/RuleManager.h"
#include "objweave/objweave.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace {

std::vector<std::string> prepared;  // "<limit>@<context>" for each init call, in order

// Also being an aps::ApsObject is what sets this class apart from PlainSetting, which the manager
// loads but does not list among its rules.
struct LimitRule : objweave::Object, aps::ApsObject {
  int limit = 1;
  void setBind(objweave::Binder* binder, bool) { binder->bind("limit", limit, &limit); }
  void init(aps::ApsContext* context) override {
    prepared.push_back(std::to_string(limit) + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(context)));
  }
};

// Registered, but no rule that can be prepared for a context.
struct PlainSetting : objweave::Object {
  int limit = 0;
  void setBind(objweave::Binder* binder, bool) { binder->bind("limit", limit, &limit); }
};

// Turns a small number into a pointer. LimitRule::init prints the pointer's value and never
// follows it, so context(2) shows up as "@2".
aps::ApsContext* context(std::uintptr_t n) { return reinterpret_cast<aps::ApsContext*>(n); }

class RuleFile : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The list outlives a single test, so entries left by an earlier one would break the exact
    // comparisons below.
    prepared.clear();
    rules.regClass<LimitRule>("limitRule");
    rules.regClass<PlainSetting>("plainSetting");
  }
  objweave::ClassRegister rules;
};

TEST_F(RuleFile, LoadsAppendsAndPreparesInLoadOrder) {
  // Three entries give two rules: plainSetting is left out, and "LimitRule" finds the class
  // registered as "limitRule". Its empty object keeps the default limit, hence "1@1".
  writeFile("input/rules.json", R"([{"limitRule": {"limit": 3}}, {"plainSetting": {"limit": 9}},
                                    {"LimitRule": {}}])");
  writeFile("input/empty.json", "[]");
  aps::RuleManager manager;
  manager.loadRule("input/empty.json", &rules);
  manager.init(context(1));
  EXPECT_TRUE(prepared.empty());

  manager.loadRule("input/rules.json", &rules);
  EXPECT_EQ(2u, manager.getRules().size());
  manager.init(context(1));
  EXPECT_EQ((std::vector<std::string>{"3@1", "1@1"}), prepared);

  prepared.clear();
  // A second load of the same file appends instead of replacing, so the next init prepares four
  // rules, the two older ones again, now with context 2.
  manager.loadRule("input/rules.json", &rules);
  manager.init(context(2));
  EXPECT_EQ((std::vector<std::string>{"3@2", "1@2", "3@2", "1@2"}), prepared);
}

TEST_F(RuleFile, MissingFileWarnsAndKeepsEarlierRules) {
  writeFile("input/rules.json", R"([{"limitRule": {"limit": 4}}])");
  aps::RuleManager manager;
  manager.loadRule("input/rules.json", &rules);

  // Capturing starts after the good load, so the single record counted below can only come from
  // the missing file.
  testsupport::LogCapture log;
  manager.loadRule(tempDir() + "/input/missing.json", &rules);
  const auto records = log.records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(log4cplus::WARN_LOG_LEVEL, records[0].level);
  EXPECT_EQ("规则文件:" + tempDir() + "/input/missing.json不存在!", records[0].message);
  manager.init(context(1));
  EXPECT_EQ((std::vector<std::string>{"4@1"}), prepared);
}

TEST_F(RuleFile, ErrorsNameTheFileFirstAndKeepNothingOfIt) {
  struct Case {
    const char* content;
    bool withRegister;
    const char* error;  // after the path; null: only the path prefix is checked
  };
  // A number after the path is the zero-based index of the entry, so ".1" is the second one.
  // Several cases put a valid entry before the bad one, to show that it is dropped too.
  const std::vector<Case> cases = {
      {R"({"limitRule": {}})", true, " should be a object array"},
      {R"([{"limitRule": {}}, 3])", true, " should be a object"},
      {R"([{"limitRule": {}}, {"limitRule": {}, "plainSetting": {}}])", true,
       ".1 DynamicType object must have a unique key as it's type"},
      {R"([{"limitRule": {"limit": 2, "limitt": 3}}])", true, ".0 unknown json key:[limitt]"},
      {R"([{"limitRule": {"limit": "many"}}])", true, nullptr},
      {R"([{"limitRule": {}}, {"noSuchRule": {}}])", true, nullptr},
      {R"([{"limitRule": {}}])", false, ".0 no class register"},
      {R"([{"limitRule": )", true, nullptr},
  };
  for (const Case& c : cases) {
    writeFile("input/rules.json", c.content);
    // A fresh manager per case, so a rule found at the end must come from this case's file.
    aps::RuleManager manager;
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { manager.loadRule("input/rules.json", c.withRegister ? &rules : nullptr); });
    // Ends the capture and discards the text. Googletest allows one stdout capture at a time, so
    // the next round could not start its own without this.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("objweave::ParseErrorException", thrown.type) << c.content;
    if (c.error) {
      EXPECT_EQ(std::string("input/rules.json") + c.error, thrown.what) << c.content;
    } else {
      // Searching backwards from position 0 can match only at the very start, so this tests for a
      // prefix.
      EXPECT_EQ(0u, thrown.what.rfind("input/rules.json", 0)) << thrown.what;
    }
    EXPECT_TRUE(manager.getRules().empty()) << c.content;
  }
}

}  // namespace
