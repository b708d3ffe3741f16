// The generator's further keys of resource records and changeover and
// fulfilment rows: drawing them only adds keys (every other part of a seed's
// plant stays as it was), each key takes more than one value over a few
// seeds, a furnace's hook rule comes with the hooks of every heat on it, the
// rules of what may not share a parallel resource take every kind of batch
// rule but the furnace's, and neither a slot nor a resource holding fixed
// work is kept from that work (by a "frozen" tag, by spec requests its order
// need not meet).
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "FamilyPlants.h"
#include "PlanChecker.h"
#include "PlantGenerator.h"
#include "testsupport/TempDirTest.h"

namespace {

class PlantGeneratorResourceKeys : public testsupport::TempDirTest {};

// Where the family draws: "<file>:<key>" -> its values over the seeds.
typedef std::map<std::string, std::set<std::string>> Drawn;

// Takes off `after` every member `before` lacks, noting it under its name
// in `drawn`; lists of one length are compared element by element.
void stripAdded(Json::Value& after, const Json::Value& before, const std::string& file, Drawn& drawn) {
  if (after.isObject() && before.isObject()) {
    for (const std::string& name : after.getMemberNames()) {
      if (!before.isMember(name)) {
        drawn[file + ":" + name].insert(after[name].toStyledString());
        after.removeMember(name);
      } else {
        stripAdded(after[name], before[name], file, drawn);
      }
    }
  } else if (after.isArray() && before.isArray() && after.size() == before.size()) {
    for (Json::ArrayIndex i = 0; i < after.size(); ++i) stripAdded(after[i], before[i], file, drawn);
  }
}

long long at(const Json::Value& text) { return plancheck::parseInstant(text.asString()); }

TEST_F(PlantGeneratorResourceKeys, KeysAreOnlyAddedWithSeveralValuesAndKeepTheRulesTheyNeed) {
  Drawn drawn;
  unsigned hookRules = 0;
  std::set<std::string> forbiddenKinds;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    plancheck::PlantOptions without;
    without.resourceKeys = false;
    const std::string on =
        plancheck::compareFamilyPlants(
            seed, tempDir(), plancheck::PlantOptions(), without,
            {"operation.json", "resource.json", "combinationProduction.json", "groupOperations.json",
             "workorder.json", "product.json", "operationsNeedSchedule.json", "transportationDuration.json",
             "fulfillment.json", "switchDurForProduct.json", "switchDurForTool.json", "switchDurForUnionSpec.json",
             "rules.json"},
            [&drawn](const std::string& name, Json::Value& before, Json::Value& after) {
              stripAdded(after, before, name, drawn);
              EXPECT_EQ(before, after) << name << ": the family changed more than its own keys";
            })
            .on;

    const Json::Value resources = plancheck::readJsonFile(on + "/input/resource.json");
    for (const std::string& kind : resources.getMemberNames()) {
      for (const Json::Value& resource : resources[kind]) {
        const std::string id = resource["resourceId"].asString();
        EXPECT_TRUE(resource["specReqs"].empty() || resource["fixedSchedules"].empty())
            << id << ": a resource holding fixed work puts conditions on the orders it takes";
        for (const Json::Value& slot : resource["availableTimes"]) {
          if (slot["tags"].empty()) continue;
          for (const Json::Value& element : resource["fixedSchedules"]) {
            for (const std::string& type : element.getMemberNames()) {
              for (const Json::Value& piece : element[type]["occupyTime"]) {
                EXPECT_FALSE(at(piece["timeBegin"]) < at(slot["timeEnd"]) && at(slot["timeBegin"]) < at(piece["timeEnd"]))
                    << id << ": a slot holding fixed work is reserved for frozen work";
              }
            }
          }
        }
        for (const char* list : {"forbiddenOneTimeRules", "forbiddenOneTimeSpecs"}) {
          for (const Json::Value& rule : resource[list]) {
            for (const std::string& kind : rule.getMemberNames()) forbiddenKinds.insert(kind);
          }
        }
        for (const Json::Value& rule : resource["furnaceAssembly"]) {
          if (!rule.isMember("specAmount")) continue;
          ++hookRules;
          const Json::Value& amount = rule["specAmount"]["amountKey"];
          for (const Json::Value& operation : plancheck::readJsonFile(on + "/input/operation.json")) {
            for (const Json::Value& candidate : operation["operationOnResource"]) {
              if (candidate["resourceId"].asString() != id) continue;
              bool told = false;
              for (const Json::Value& spec : candidate["specs"]) {
                told = told || (spec.isMember("numSpec") && spec["numSpec"]["name"] == amount["name"] &&
                                spec["numSpec"]["key"] == amount["key"]);
              }
              EXPECT_TRUE(told) << operation["operationId"].asString() << " does not say its hooks on " << id;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(hookRules, 0u);
  EXPECT_EQ(forbiddenKinds, (std::set<std::string>{"differentProducts", "numSpec", "spec", "strSpec"}));
  for (const char* key :
       {"resource.json:blockCount", "resource.json:tags", "resource.json:shift", "resource.json:processEfficiency",
        "resource.json:continuousProductionCycles",
        "resource.json:specs", "resource.json:specReqs",
        "resource.json:theWayToGetTimeBlock", "resource.json:infinity", "resource.json:forbiddenOneTimeRules",
        "resource.json:furnaceAssembly", "resource.json:dynamicSetupandCleanupDurationLogic",
        "operation.json:specs", "switchDurForTool.json:type", "switchDurForTool.json:priority",
        "switchDurForTool.json:allowedTimeRanges", "switchDurForTool.json:extra",
        "switchDurForProduct.json:allowedTimeRanges", "switchDurForProduct.json:extra", "fulfillment.json:isVirtual"}) {
    EXPECT_GT(drawn[key].size(), 1u) << key << " is not drawn with several values";
  }
}

}  // namespace
