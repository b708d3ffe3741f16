#include "InputCensus.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"

using soak::InputCensus;
using soak::KeysRead;
using testsupport::parseJson;

namespace {

// What the key census program prints for a reader of "plant.json" (a list
// of machines, each with shifts and a helper named by class) and a module
// with one setting of its own.
const char* const kKeysRead =
    "registration lines of the plug-ins\n"
    "--- keys ---\n"
    "key\tconf.json.modules\tdynamic\n"
    "key\tplant.json[].id\tvalue\n"
    "key\tplant.json[].speed\tvalue\n"
    "key\tplant.json[].shifts\tlist\n"
    "key\tplant.json[].shifts[].from\tvalue\n"
    "key\tplant.json[].helper\tdynamic\n"
    "key\tdeephelper.depth\tvalue\n"
    "key\tsolve.rounds\tvalue\n"
    "class\tdeephelper\tHelpers\n"
    "class\tsolve\tModule\n";

std::vector<std::pair<std::string, Json::Value>> plantOf(const std::string& machines) {
  return {{"plant.json", parseJson(machines)},
          {"conf.json", parseJson(R"({"modules": [{"Solve": {"rounds": 2}}]})")}};
}

// Two plants that draw every key but "speed", which only the first holds.
InputCensus censusOf(bool secondPlantHoldsSpeed) {
  std::istringstream text(kKeysRead);
  InputCensus census(soak::readKeysRead(text));
  census.addPlant(plantOf(
      R"([{"id": "M1", "speed": 1.5, "shifts": [{"from": 8}], "helper": {"DeepHelper": {"depth": 2}}},
          {"id": "M2", "shifts": [{"from": 6}, {"from": 7}]}])"));
  census.addPlant(plantOf(secondPlantHoldsSpeed ? R"([{"id": "M1", "speed": 2}])" : R"([{"id": "M1"}])"));
  return census;
}

}  // namespace

// Each key read is followed into the plants, through the lists, the map
// members and the classes a value names; the values drawn are told as
// absent, constant, several values or a range.
TEST(InputCensus, FollowsEveryKeyReadIntoThePlantsAndTellsTheValuesDrawn) {
  const InputCensus census = censusOf(true);
  const std::vector<std::tuple<std::string, unsigned, std::string>> rows = {
      {"plant.json[].id", 2, "2 values"},
      {"plant.json[].speed", 2, "2 values"},
      {"plant.json[].shifts", 1, "2 values"},
      {"plant.json[].shifts[].from", 1, "range 6..8"},
      {"plant.json[].helper", 1, "constant size 1"},
      {"deephelper.depth", 1, "constant 2"},
      {"solve.rounds", 2, "constant 2"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(census.plantsHolding(std::get<0>(row)), std::get<1>(row)) << std::get<0>(row);
    EXPECT_EQ(census.valuesOf(std::get<0>(row)), std::get<2>(row)) << std::get<0>(row);
  }
  EXPECT_EQ(census.valuesOf("plant.json[].missing"), "absent");
  std::ostringstream out;
  EXPECT_EQ(census.report(out, {}), 0u) << out.str();
  EXPECT_NE(out.str().find("plant.json: 5 read, 5 drawn, 0 listed undrawn, 0 undrawn and not listed"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("classes of Module: 1 read, 1 drawn"), std::string::npos) << out.str();
}

// A key read that no plant holds any longer fails the census on a line of
// its own, unless the list of undrawn keys gives its reason.
TEST(InputCensus, AKeyReadAndNoLongerDrawnFailsUnlessListedWithItsReason) {
  std::ostringstream drawn;
  EXPECT_EQ(censusOf(true).report(drawn, {}), 0u);

  const InputCensus census = censusOf(false);
  std::ostringstream once;
  EXPECT_EQ(census.report(once, {}), 0u) << "one plant of two holds it";

  std::istringstream text(kKeysRead);
  InputCensus none(soak::readKeysRead(text));
  none.addPlant(plantOf(R"([{"id": "M1", "shifts": [], "helper": {"deepHelper": {"depth": 1}}}])"));
  std::ostringstream failed;
  EXPECT_EQ(none.report(failed, {}), 2u) << failed.str();
  EXPECT_NE(failed.str().find("plant.json[].speed | value | 0.0 % | absent | NO, not listed"), std::string::npos)
      << failed.str();
  EXPECT_NE(failed.str().find("plant.json[].shifts[].from | value | 0.0 % | absent | NO, not listed"),
            std::string::npos);

  std::ostringstream listed;
  EXPECT_EQ(none.report(listed, {{"plant.json[].speed", "no effect on the plan"},
                                 {"plant.json[].shifts[].from", "refused on purpose"}}),
            0u);
  EXPECT_NE(listed.str().find("plant.json[].speed | value | 0.0 % | absent | no, listed: no effect on the plan"),
            std::string::npos)
      << listed.str();
}

class UndrawnKeysFile : public testsupport::TempDirTest {};

TEST_F(UndrawnKeysFile, EveryListedKeyNeedsItsReason) {
  writeFile("undrawn.txt", "# comment\n\nplant.json[].speed | no effect on the plan  # why\n");
  EXPECT_EQ(soak::readUndrawnKeys("undrawn.txt"),
            (std::map<std::string, std::string>{{"plant.json[].speed", "no effect on the plan"}}));
  writeFile("undrawn.txt", "plant.json[].speed\n");
  try {
    soak::readUndrawnKeys("undrawn.txt");
    FAIL() << "a key without a reason was taken";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "undrawn.txt:1: a listed key needs \"| its reason\"");
  }
}
