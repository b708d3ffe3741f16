// The registry as configurations use it: registers found by exact key, classes
// created by case-insensitive name from one-member objects, every failure
// thrown to the caller with the name and position it concerns.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "objweave/Binder.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace {

using aps::RegistersManager;
using testsupport::parseJson;
using testsupport::thrownBy;

// The base type that the tests ask for. A registered class can be created through WidgetPtr only
// if it derives from this.
struct Widget : objweave::Object {};
using WidgetPtr = boost::shared_ptr<Widget>;
// Number 7 gives the key "L7", yet the tests file the line under "L1" and the configuration finds
// it as "L1": the lookup goes by the table's key.
struct Line {
  int number;
  std::string getKeyStr() const { return "L" + std::to_string(number); }
};
using Table = std::map<std::string, Line*>;

// The current value of teeth is passed as the default too, so {"GEAR": {}} leaves it at 1 instead
// of failing on a missing key.
struct Gear : Widget {
  static const char* ClassName() { return "gear"; }
  int teeth = 1;
  void setBind(objweave::Binder* binder, bool) { binder->bind("teeth", teeth, &teeth); }
};

// Registered under the name Gear has, after it: must not replace it.
struct FakeGear : Widget {
  // Differs from "gear" in case alone, which makes it the same name to the register.
  static const char* ClassName() { return "Gear"; }
  void setBind(objweave::Binder*, bool) {}
};

struct Spring : Widget {
  static const char* ClassName() { return "spring"; }
  Line* line = nullptr;  // named by the configuration, found in the caller's table
  // The widget gets a pointer to the caller's own Line, not a copy, so the line has to outlive the
  // widget.
  void setBind(objweave::Binder* binder, bool) { binder->bindForeginKey("line", line, nullptr); }
};

// Can be registered beside the widgets but can't be handed out as one. Asking for it gives the
// same exception as an unknown name, without the printed line.
struct NotAWidget : objweave::Object {
  static const char* ClassName() { return "notAWidget"; }
  void setBind(objweave::Binder*, bool) {}
};

const std::string kWidgets = "Registry Test Widgets";

void registerWidgets() {
  // The static runs the lambda on the first call in the process, so each test can call this
  // function and also pass when run alone. Registering the names again would be refused and would
  // print an error.
  static const bool once = [] {
    RegistersManager::regist<Gear>(kWidgets);
    RegistersManager::regist<Spring>(kWidgets);
    RegistersManager::regist<NotAWidget>(kWidgets);
    return true;
  }();
  (void)once;
}

// The widget must not be empty. The cast to a reference throws std::bad_cast for any other class,
// so this also proves that the object is a Gear.
int teethOf(const WidgetPtr& widget) { return dynamic_cast<const Gear&>(*widget).teeth; }

TEST(RegistersManager, RegistersAreFoundByExactKeyAndCreatedOnFirstRegistration) {
  EXPECT_EQ(&RegistersManager::instance(), &RegistersManager::instance());

  // A key no test registers: other tests of this binary may fill the real
  // families first, in whatever order the binary runs them.
  const std::string unused = "Registry Test Never Registered";
  EXPECT_EQ(nullptr, RegistersManager::getRegister(unused));
  EXPECT_EQ(nullptr, RegistersManager::getRegister(unused)) << "a lookup must not add the key";

  registerWidgets();
  const objweave::ClassRegister* widgets = RegistersManager::getRegister(kWidgets);
  ASSERT_NE(nullptr, widgets);
  // Three, with NotAWidget counted: registration doesn't check the class against the family,
  // creation does.
  EXPECT_EQ(3u, widgets->getTable().size());
  EXPECT_EQ(nullptr, RegistersManager::getRegister("registry test widgets")) << "keys are case-sensitive";
  EXPECT_EQ(widgets, &RegistersManager::getOrCreateRegister(kWidgets));
}

TEST(RegistersManager, ASecondClassUnderARegisteredNameIsRefusedAndTheFirstStays) {
  // A key of its own keeps the duplicate out of the shared widgets register, whose size another
  // test checks.
  const std::string key = "Registry Test Duplicates";
  ::testing::internal::CaptureStdout();
  RegistersManager::regist<Gear>(key);
  RegistersManager::regist<FakeGear>(key);
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_NE(std::string::npos, printed.find("Error gear alread registered")) << printed;
  // Nine teeth prove that the first class stayed: FakeGear binds no teeth key and would fail the
  // cast in teethOf.
  const WidgetPtr made = RegistersManager::createObj<WidgetPtr>(key, R"({"gear": {"teeth": 9}})");
  ASSERT_TRUE(made);
  EXPECT_EQ(9, teethOf(made));
}

TEST(RegistersManager, CreatesOneObjectFromConfigurationText) {
  registerWidgets();
  struct Case {
    const char* json;
    const char* createdAs;  // "" for an empty pointer
    int teeth;
  };
  // createdAs is the name as the configuration spells it, so "GEAR" comes back in capitals
  // although the class calls itself "gear". In the third row "zzz" is not registered and still
  // causes no failure, because it sorts after "gear" and is not looked at.
  const std::vector<Case> cases = {
      {R"({"gear": {"teeth": 12}})", "gear", 12},
      {R"({"GEAR": {}})", "GEAR", 1},                      // names ignore case, defaults from the class
      {R"({"gear": {"teeth": 3}, "zzz": {}})", "gear", 3},  // only the first member in key order counts
      {"{}", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    ::testing::internal::CaptureStdout();
    const WidgetPtr made = RegistersManager::createObj<WidgetPtr>(kWidgets, c.json);
    // A successful creation prints nothing, and neither does the empty object that gives an empty
    // pointer.
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    if (*c.createdAs == '\0') {
      EXPECT_FALSE(made);
      continue;
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(c.createdAs, made->getObjGenName());
    EXPECT_EQ(c.teeth, teethOf(made));
  }
}

TEST(RegistersManager, FailuresReachTheCallerWithTheClassAndPosition) {
  registerWidgets();
  Line l1{7};
  const Table lines = {{"L1", &l1}};
  // Kept in a named string because a row below stores its c_str(); a temporary would leave that
  // pointer dangling by the time the loop reads it.
  const std::string noTable = "line " + objweave::typeKey<Line*>() + " foregin key missing";
  struct Case {
    std::function<void()> create;
    const char* type;
    const char* what;
    const char* printed;
  };
  // The rows separate failures that look alike. A missing table is reported by the table's type, a
  // missing entry by its key L2. In lists the text starts with the element's index, counted from
  // zero with empty elements included: [{}, {"Cog": {}}] fails at 1.
  const std::vector<Case> cases = {
      {[] { RegistersManager::createObj<WidgetPtr>(kWidgets, R"({"Cog": {}})"); },
       "objweave::ClassMissRegException", " Cog miss register", "ERROR can not find class 'Cog'\n"},
      {[] { RegistersManager::createObj<WidgetPtr>(kWidgets, R"({"notAWidget": {}})"); },
       "objweave::ClassMissRegException", " notAWidget miss register", ""},
      {[] { RegistersManager::createObj<WidgetPtr>(kWidgets, R"({"gear": {"teeth": 2, "size": 1}})"); },
       "objweave::ParseErrorException", " unknown json key:[size]", ""},
      {[] { RegistersManager::createObj<WidgetPtr>(kWidgets, R"({"gear": {"teeth": "many"}})"); },
       "objweave::ParseErrorException", "teeth cant not parse [many] as int", ""},
      {[] { RegistersManager::createObj<WidgetPtr>("No Such Family", R"({"gear": {}})"); },
       "objweave::ParseErrorException", "gear no class register under key [No Such Family]", ""},
      {[] { RegistersManager::createObj<WidgetPtr>(kWidgets, "[1]"); }, "objweave::ParseErrorException",
       " should be a object", ""},
      {[] { RegistersManager::createObj<WidgetPtr, Table>(kWidgets, parseJson(R"({"spring": {"line": "L2"}})"),
                                                          nullptr); },
       "objweave::ParseErrorException", noTable.c_str(), ""},
      {[&] { RegistersManager::createObj<WidgetPtr>(kWidgets, parseJson(R"({"spring": {"line": "L2"}})"), &lines); },
       "objweave::ParseErrorException", "line L2 foregin key missing", "ERROR, Can not found L2"},
      {[&] {
         RegistersManager::createObjs<std::vector<WidgetPtr>>(kWidgets, parseJson(R"([{}, {"Cog": {}}])"), &lines);
       },
       "objweave::ClassMissRegException", "1 Cog miss register", "ERROR can not find class 'Cog'\n"},
      {[&] {
         RegistersManager::createObjs<std::vector<WidgetPtr>>(kWidgets, parseJson(R"([{"gear": {"x": 1}}])"),
                                                              &lines);
       },
       "objweave::ParseErrorException", "0 unknown json key:[x]", ""},
      {[&] { RegistersManager::createObjs<std::vector<WidgetPtr>>(kWidgets, parseJson(R"({"gear": {}})"), &lines); },
       "objweave::ParseErrorException", " should be a object array", ""},
  };
  // A text without a key path starts with the blank that separates path and reason.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    ::testing::internal::CaptureStdout();
    // thrownBy hands the exception back as a value, so the capture is closed in the next line for
    // failing rows too and doesn't run into the following one.
    const testsupport::Thrown thrown = thrownBy(cases[i].create);
    EXPECT_EQ(cases[i].printed, ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(cases[i].type, thrown.type);
    EXPECT_EQ(cases[i].what, thrown.what);
  }
}

TEST(RegistersManager, CreatesListsAndResolvesForeignKeysThroughTheTable) {
  registerWidgets();
  Line l1{7};
  const Table lines = {{"L1", &l1}};
  // Three elements give three entries in input order, so an index in the result is also the index
  // in the configuration.
  const std::vector<WidgetPtr> made = RegistersManager::createObjs<std::vector<WidgetPtr>>(
      kWidgets, parseJson(R"([{"gear": {"teeth": 4}}, {}, {"spring": {"line": "L1"}}])"), &lines);
  ASSERT_EQ(3u, made.size());
  EXPECT_EQ(4, teethOf(made[0]));
  EXPECT_FALSE(made[1]) << "an element without members stays an empty entry";
  ASSERT_TRUE(made[2]);
  EXPECT_EQ(&l1, dynamic_cast<const Spring&>(*made[2]).line);

  // A null value means an empty list. An object in the same place is an error, as the failure
  // table shows.
  EXPECT_TRUE(RegistersManager::createObjs<std::vector<WidgetPtr>>(kWidgets, Json::Value(), &lines).empty());
}

}  // namespace
