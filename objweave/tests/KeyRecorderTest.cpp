#include "BindTestSupport.h"

#include "objweave/KeyRecorder.h"
#include "testsupport/TempDirTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

using objweave::Binder;
using objweave::ClassRegister;
using objweave::JsonBind;
using objweave::KeyRecorder;
using objweave::Object;
using namespace objweavetest;

namespace {

typedef KeyRecorder::Kind Kind;

struct Window {
  int from = 0;
  int to = 0;
  void setBind(Binder* binder, bool) {
    binder->bind("from", from, nullptr);  // required
    binder->bind("to", to, &to);
  }
};

// Holds its own kind: a probe must not walk it for ever.
struct Part {
  std::string id;
  std::vector<Part> parts;
  void setBind(Binder* binder, bool) {
    binder->bind("id", id, nullptr);
    binder->bind("parts", parts, &parts);
  }
};

struct Helper : Object {
  int depth = 1;
  void setBind(Binder* binder, bool) { binder->bind("depth", depth, &depth); }
};

struct Machine {
  std::string id;
  boost::shared_ptr<Window> window;
  std::vector<Window> shifts;
  std::map<std::string, Window> byDay;
  std::vector<Part> parts;
  boost::shared_ptr<Helper> helper;
  std::vector<boost::shared_ptr<Helper>> helpers;
  void setBind(Binder* binder, bool) {
    binder->bind("id", id, nullptr);
    binder->bind("window", window);
    binder->bind("shifts", shifts, &shifts);
    binder->bind("byDay", byDay, &byDay);
    binder->bind("parts", parts, &parts);
    binder->bindDynamicTypeImp("helper", helper, boost::shared_ptr<Helper>());
    static const Json::Value none(Json::arrayValue);
    binder->bindDynamicTypeImp("helpers", helpers, &none);
  }
};

struct Plant {
  std::vector<Machine> machines;
  void setBind(Binder* binder, bool) { binder->bind("machines", machines, nullptr); }
};

ClassRegister& helpers() {
  static ClassRegister reg;
  static bool filled = false;
  if (!filled) {
    reg.regClass<Helper>("DeepHelper");
    filled = true;
  }
  return reg;
}

// Turns the recorder on for one test and leaves it off and empty after.
class Recording {
 public:
  Recording() {
    KeyRecorder::clear();
    KeyRecorder::start();
  }
  ~Recording() {
    KeyRecorder::stop();
    KeyRecorder::clear();
  }
};

}  // namespace

class KeyRecorderFile : public testsupport::TempDirTest {};

// Every key a record could hold is noted, whether the file holds it or not:
// absent records, empty lists and maps are probed from an empty object, a
// required key missing there is passed over, a record that holds its own
// kind is walked once, and a class's settings start a path of their own.
TEST_F(KeyRecorderFile, NotesEveryKeyTheReadersAskForUnderTheFileAndClassPaths) {
  writeFile("input/plant.json",
            R"({"machines": [{"id": "M1", "shifts": [], "helpers": [{"deepHelper": {"depth": 2}}]}]})");
  const Recording recording;
  JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  bind.getDecodeBinder().setClassRegister(&helpers());
  std::unique_ptr<Plant> plant(bind.decodeFile<Plant>("input/plant.json"));
  ASSERT_EQ(plant->machines.size(), 1u);
  EXPECT_EQ(plant->machines[0].helpers.size(), 1u);
  EXPECT_TRUE(plant->machines[0].shifts.empty()) << "a probe changes nothing it was read into";

  const std::map<std::string, Kind> expected = {
      {"plant.json.machines", Kind::list},
      {"plant.json.machines[].id", Kind::value},
      {"plant.json.machines[].window", Kind::record},
      {"plant.json.machines[].window.from", Kind::value},
      {"plant.json.machines[].window.to", Kind::value},
      {"plant.json.machines[].shifts", Kind::list},
      {"plant.json.machines[].shifts[].from", Kind::value},
      {"plant.json.machines[].shifts[].to", Kind::value},
      {"plant.json.machines[].byDay", Kind::map},
      {"plant.json.machines[].byDay.*.from", Kind::value},
      {"plant.json.machines[].byDay.*.to", Kind::value},
      {"plant.json.machines[].parts", Kind::list},
      {"plant.json.machines[].parts[].id", Kind::value},
      {"plant.json.machines[].parts[].parts", Kind::list},
      {"plant.json.machines[].helper", Kind::dynamic},
      {"plant.json.machines[].helpers", Kind::dynamic},
      {"deephelper.depth", Kind::value},
  };
  EXPECT_EQ(KeyRecorder::keys(), expected);
  const auto classes = KeyRecorder::classes();
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(classes.begin()->first, "deephelper");
  EXPECT_EQ(*classes.begin()->second.begin(), &helpers());
  EXPECT_TRUE(KeyRecorder::partlyProbed().empty());
}

// A file that is a list of classes (a rule or counter file) is noted as one
// dynamic key at its root, so that a census walks its elements under each
// class's own root; its errors still start with the path.
TEST_F(KeyRecorderFile, AFileOfClassesIsADynamicRootWithItsClassesUnderTheirOwnRoots) {
  writeFile("input/rules.json", R"([{"DeepHelper": {"depth": 3}}, {"deepHelper": {}}])");
  writeFile("input/bad.json", R"([{"DeepHelper": {"depth": "x"}}])");
  const Recording recording;
  JsonBind bind;
  bind.getDecodeBinder().setClassRegister(&helpers());
  std::vector<boost::shared_ptr<Helper>> created;
  bind.decodeClassListFile("input/rules.json", created);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0]->depth, 3);
  EXPECT_EQ(created[1]->depth, 1);
  const std::map<std::string, Kind> expected = {{"rules.json", Kind::dynamic}, {"deephelper.depth", Kind::value}};
  EXPECT_EQ(KeyRecorder::keys(), expected);

  std::vector<boost::shared_ptr<Helper>> none;
  EXPECT_EQ(parseErrorOf([&] { bind.decodeClassListFile("input/bad.json", none); }),
            "input/bad.json.0.depth cant not parse [x] as int");
}

// Off (the default), a decoding notes nothing, and every error of a
// decoding reads as it does without the recorder.
TEST(KeyRecorder, OffNotesNothingAndOnLeavesErrorsAsTheyAre) {
  KeyRecorder::clear();
  Plant plant;
  decodeInto(parseJson(R"({"machines": [{"id": "M1", "window": {"from": 1}, "shifts": [{"from": 2}]}]})"), plant, true,
             &helpers());
  EXPECT_TRUE(KeyRecorder::keys().empty());

  const std::vector<std::pair<const char*, std::string>> cases = {
      {R"({"machines": [{"id": "M1", "window": {"to": 3}}]})", "machines.[0].window.from not found"},
      {R"({"machines": [{"window": {"from": 1}}]})", "machines.[0].id not found"},
      {R"({"machines": [{"id": "M1", "byDay": {"mon": {"from": "x"}}}]})",
       "machines.[0].byDay.mon.from cant not parse [x] as int"},
  };
  for (bool on : {false, true}) {
    if (on) KeyRecorder::start();
    for (const auto& c : cases) {
      Plant decoded;
      EXPECT_EQ(parseErrorOf([&] { decodeInto(parseJson(c.first), decoded, true, &helpers()); }), c.second)
          << c.first << (on ? " (recorder on)" : "");
    }
    KeyRecorder::stop();
  }
  KeyRecorder::clear();
}
