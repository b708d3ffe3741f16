/*
 * Loads rules from JSON values and files through a class registry, then checks their order,
 * inherited levels, log output and errors. The fixture registers small rule classes under short
 * names, and the loader creates rules by those names and returns raw pointers. The names helper
 * takes ownership of those pointers and turns them into a list that can be compared. A shared
 * count of live rules shows whether a failed load deleted what it had already created.
 */
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>
#include <log4cplus/loglevel.h>

#include "libkestrel/backtrace/BackTraceException.h"
#include "libkestrel/xrule/RuleLoader.h"
#include "libkestrel/xrule/RuleParameter.h"
#include "libkestrel/xrule/RuleT.h"
#include "objweave/ClassRegister.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

using namespace libkestrel;

namespace {

using testsupport::parseJson;

struct ValueParameter : RuleParameter {
  int value = 0;
};

// Counts live rules so a test can see that a failed load leaves none behind.
struct Counted {
  // The count holds as long as objects are built by this constructor; a copied one would lower it
  // without having raised it.
  Counted() { ++live; }
  ~Counted() { --live; }
  static int live;
};
int Counted::live = 0;

// The note has a default, its own current value, so a rule written as an empty object still loads.
class PlainRule : public RuleT<ValueParameter>, private Counted {
 public:
  void setBind(objweave::Binder* binder, bool) { binder->bind("note", note, &note); }
  bool validate(const ValueParameter&, Json::Value*) const override { return true; }
  std::string note;
};

// The limit is bound without a default, so leaving it out of the JSON fails the load with limit in
// the key path.
class LimitRule : public RuleT<ValueParameter>, private Counted {
 public:
  void setBind(objweave::Binder* binder, bool) { binder->bind("limit", limit, nullptr); }
  bool validate(const ValueParameter& p, Json::Value* reason) const override {
    if (p.value <= limit) return true;
    // The reason is optional for the caller, so it is filled in just when a place for it is given.
    if (reason != nullptr) (*reason)["reasonStr"] = "above " + std::to_string(limit);
    return false;
  }
  int limit = 0;
};

// Registered like the rules but not derived from Rule, so the loader can create it by name and
// must still refuse it.
class NotARule : public objweave::Object {
 public:
  void setBind(objweave::Binder*, bool) {}
};

class RuleLoaderTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The count is static and outlives a test, so it is reset before the next one starts.
    Counted::live = 0;
    // Three names share one class, so the tests tell rules apart by the name they were created
    // under.
    for (const char* name : {"a", "b", "z"}) reg_.regClass<PlainRule>(name);
    reg_.regClass<LimitRule>("limitRule");
    reg_.regClass<NotARule>("notARule");
  }

  // Loads and takes ownership; returns the created-under names in order.
  std::vector<std::string> names(std::vector<Rule*> rules) {
    std::vector<std::string> result;
    for (Rule* rule : rules) {
      // Ownership is taken before dumpStr is called, so the fixture deletes the rule at the end of
      // the test.
      owned_.emplace_back(rule);
      result.push_back(rule->dumpStr());
    }
    return result;
  }

  objweave::ClassRegister reg_;
  RuleLoader loader_;
  std::vector<std::unique_ptr<Rule>> owned_;
};

}  // namespace

TEST_F(RuleLoaderTest, RuleOrderForObjectAndArrayRoots) {
  using Names = std::vector<std::string>;
  // Keys of an object are visited in sorted order, arrays in written order. In the third case the
  // keys are b, rule_list, z, so the nested rules (a, then b and z) land between the outer b and
  // z. The name A finds the class registered as a.
  struct Case {
    const char* json;
    Names expected;
  } cases[] = {
      {R"({"b":{}, "a":{}})", {"a", "b"}},
      {R"([{"b":{}}, {"a":{}}])", {"b", "a"}},
      {R"({"z":{}, "rule_list":[{"a":{}}, {"z":{}, "b":{}}], "b":{}})", {"b", "a", "b", "z", "z"}},
      {R"({"A":{}, "b":{}})", {"A", "b"}},  // created-under name as written
      {"null", {}},
      {"{}", {}},
      {"[]", {}},
      {R"({"rule_level":2})", {}},
      {R"({"b":{}, "rule_list":null, "a":{}})", {"a", "b"}},  // a null list holds no rules
      {R"([null, {"a":{}}])", {"a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, names(loader_.loadRules(parseJson(c.json), &reg_))) << c.json;
  }
}

TEST_F(RuleLoaderTest, LevelIsInheritedByNestedListsUnlessSet) {
  testsupport::LogCapture log;
  // The level 5 applies to z and to the list nested beside it, but not to the following sibling,
  // whose b is back at 3. In the second element rule_list sorts before z, so a is logged first.
  names(loader_.loadRules(parseJson(R"({
      "rule_level": 3,
      "a": {},
      "rule_list": [{"b": {}}, {"rule_level": 5, "z": {}, "rule_list": [{"a": {}}]}, {"rule_list": [{"b": {}}]}]
  })"),
                          &reg_));
  names(loader_.loadRules(parseJson(R"([{"z":{}}])"), &reg_));  // the root level is 1

  std::vector<std::string> seen;
  for (const auto& record : log.records()) {
    // Searching backwards from position 0 matches just at the start, which makes this a prefix
    // test.
    if (record.message.rfind("rule_name: ", 0) == 0 || record.message.rfind("rule_level: ", 0) == 0) {
      EXPECT_EQ(log4cplus::DEBUG_LOG_LEVEL, record.level);
      seen.push_back(record.message);
    }
  }
  EXPECT_EQ((std::vector<std::string>{
                "rule_name: a\n", "rule_level: 3\n", "rule_name: b\n", "rule_level: 3\n",   //
                "rule_name: a\n", "rule_level: 5\n", "rule_name: z\n", "rule_level: 5\n",   //
                "rule_name: b\n", "rule_level: 3\n", "rule_name: z\n", "rule_level: 1\n"}),  //
            seen);
  for (const auto& rule : owned_) EXPECT_EQ(0, rule->level) << "the level is only logged";
}

TEST_F(RuleLoaderTest, LogsTheLoadedListBetweenMarkers) {
  testsupport::LogCapture log;
  names(loader_.loadRules(Json::Value(), &reg_));
  // A null root holds no rules, so the two markers follow each other directly.
  EXPECT_TRUE(log.contains(log4cplus::DEBUG_LOG_LEVEL, "\n<<<<<<\n<<<<<<\n"));
  names(loader_.loadRules(parseJson(R"({"b":{}, "a":{"note":"x"}})"), &reg_));
  EXPECT_TRUE(log.contains(log4cplus::DEBUG_LOG_LEVEL, "\n<<<<<<\na\nb\n<<<<<<\n"));
  EXPECT_TRUE(log.contains(log4cplus::DEBUG_LOG_LEVEL, "Created rule a\n"));
  EXPECT_TRUE(log.contains(log4cplus::DEBUG_LOG_LEVEL, "rule_parameter: {\n"));
  EXPECT_TRUE(log.contains(log4cplus::DEBUG_LOG_LEVEL, "\"note\" : \"x\""));
}

TEST_F(RuleLoaderTest, FileWithCommentsLoadsBoundRules) {
  writeFile("rules.json", "// limits\n{\"limitRule\": {\"limit\": 4}, /* and */ \"a\": {\"note\": \"n\"}}");
  // Comments in the file are accepted, and a sorts before limitRule although it is written second.
  EXPECT_EQ((std::vector<std::string>{"a", "limitRule"}), names(loader_.loadRules("rules.json", &reg_)));
  EXPECT_EQ("n", dynamic_cast<PlainRule&>(*owned_[0]).note);
  const auto& limit = dynamic_cast<const RuleT<ValueParameter>&>(*owned_[1]);
  ValueParameter p;
  p.value = 5;
  Json::Value reason;
  EXPECT_FALSE(limit.validate(p, &reason));
  EXPECT_EQ("above 4", reason["reasonStr"].asString());
  // The rule keeps the JSON object it was created from.
  EXPECT_EQ(parseJson(R"({"limit":4})"), owned_[1]->getObjProperty()["originParameter"]);
  EXPECT_TRUE(owned_[1]->enabled);
  EXPECT_EQ(0u, owned_[1]->failCount.load());
}

TEST_F(RuleLoaderTest, UnreadableFilesFailNamingTheFile) {
  // The outer brace is never closed, so this file exists but does not parse, while missing.json is
  // never written.
  writeFile("bad.json", "{\"a\": {}");
  for (const char* file : {"missing.json", "bad.json"}) {
    // Created anew for each file, so the last record checked below belongs to this load.
    testsupport::LogCapture log;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { loader_.loadRules(file, &reg_); });
    ASSERT_NE(nullptr, thrown.as<BackTraceException>()) << file << ": " << thrown.type;
    EXPECT_NE(std::string::npos, thrown.what.find(std::string("Failed to parse ") + file + ", "));
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, std::string("Failed to parse ") + file + ", "));
    const std::vector<testsupport::LogCapture::Record> records = log.records();
    ASSERT_FALSE(records.empty());
    const std::string logged = records.back().message;
    // The reader's messages end with a line feed; the record adds its own.
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ("\n\n", logged.substr(logged.size() - 2)) << logged;
  }

  // A bare number is neither an object, an array nor null, so it cannot hold rules; the error
  // still names the file.
  writeFile("number.json", "42");
  const testsupport::Thrown number = testsupport::thrownBy([&] { loader_.loadRules("number.json", &reg_); });
  ASSERT_NE(nullptr, number.as<BackTraceException>()) << number.type;
  EXPECT_NE(std::string::npos, number.what.find("number.json"));
}

// A bad rule anywhere fails the whole file: the error carries the file and
// key path, and the rules created before it are deleted.
TEST_F(RuleLoaderTest, BadRulesFailWithKeyPathAndLeaveNothingLoaded) {
  using Path = std::vector<std::string>;
  // The path starts with the file name, then holds object keys and array positions such as [1]. In
  // the first case a and b already exist when nope fails. Other cases cover a missing, mistyped or
  // unknown parameter, a bad level and a list that is not an array.
  struct Case {
    const char* json;
    Path pathPrefix;
  } cases[] = {
      {R"({"a":{}, "rule_list":[{"b":{}}, {"nope":{}}]})", {"rules.json", "rule_list", "[1]", "nope"}},
      {R"({"a":{}, "limitRule":{}})", {"rules.json", "limitRule", "limit"}},
      {R"({"a":{}, "limitRule":{"limit":"x"}})", {"rules.json", "limitRule", "limit"}},
      {R"({"limitRule":{"limit":1, "extra":2}})", {"rules.json", "limitRule"}},
      {R"({"a":{"note":"x"}, "notARule":{}})", {"rules.json", "notARule"}},
      {R"({"a":{}, "rule_level":"high"})", {"rules.json", "rule_level"}},
      {R"({"a":{}, "rule_list":{"b":{}}})", {"rules.json", "rule_list"}},
      {R"([{"a":{}}, {"rule_list":[{"b":{}}, 7]}])", {"rules.json", "[1]", "rule_list", "[1]"}},
  };
  for (const auto& c : cases) {
    writeFile("rules.json", c.json);
    // If a load wrongly succeeds, names takes the rules, so they are still freed and the live
    // count below reports the case.
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { names(loader_.loadRules("rules.json", &reg_)); });
    const auto* e = thrown.as<objweave::ParseErrorException>();
    EXPECT_NE(nullptr, e) << "loaded: " << c.json << " " << thrown.type;
    if (e != nullptr) {
      const Path& path = e->getKeyPath();
      // Must hold before the next line, which steps that many elements into the path.
      ASSERT_GE(path.size(), c.pathPrefix.size()) << e->what();
      EXPECT_EQ(c.pathPrefix, Path(path.begin(), path.begin() + c.pathPrefix.size())) << e->what();
    }
    // Rules created before the failure were never returned, so the loader has to delete them
    // itself.
    EXPECT_EQ(0, Counted::live) << c.json;
  }
  // An unknown class keeps its own kind through the loader's layers.
  writeFile("rules.json", R"({"a":{}, "rule_list":[{"nope":{}}]})");
  EXPECT_THROW(loader_.loadRules("rules.json", &reg_), objweave::ClassMissRegException);
  EXPECT_EQ(0, Counted::live);
  EXPECT_THROW(loader_.loadRules(Json::Value(1), &reg_), BackTraceException);
  // A null registry is reported as a wrong argument, not as a parse error.
  EXPECT_THROW(loader_.loadRulesByJsonObj(parseJson(R"({"a":{}})"), nullptr, 1), std::invalid_argument);
}

// The call goes through a base reference, yet the name is that of the derived type. It is compared
// with typeid because the text of such names depends on the compiler.
TEST(RuleParameterTest, DumpStrIsTheDynamicTypeName) {
  ValueParameter p;
  const RuleParameter& base = p;
  EXPECT_EQ(typeid(ValueParameter).name(), base.dumpStr());
}
