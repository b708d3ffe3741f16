// The generator's further keys of operation records and frozen pieces: over a
// few seeds each key is drawn with more than one value, and drawing them
// leaves every other part of a seed's plant as it was.
#include <map>
#include <set>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "FamilyPlants.h"
#include "PlanChecker.h"
#include "PlantGenerator.h"

namespace {

namespace fs = boost::filesystem;

class PlantGeneratorRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / fs::unique_path("plant-records-%%%%-%%%%");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

// Where the family draws: "<list>.<key>" -> its values over the seeds.
typedef std::map<std::string, std::set<std::string>> Drawn;

// Takes the family's keys off `records` (noting their values in `drawn`),
// by the lists they stand in.
void strip(Json::Value& records, const char* list, const std::set<std::string>& keys, Drawn& drawn) {
  for (Json::Value& record : records) {
    Json::Value& members = list[0] ? record[list] : record;
    auto take = [&](Json::Value& one) {
      for (const std::string& key : keys) {
        if (!one.isObject() || !one.isMember(key)) continue;
        drawn[std::string(list) + "." + key].insert(one[key].toStyledString());
        one.removeMember(key);
      }
    };
    if (members.isArray()) {
      for (Json::Value& one : members) take(one);
    } else {
      take(members);
    }
    if (list[0] && members.isNull()) record.removeMember(list);
  }
}

void stripOperations(Json::Value& records, Drawn& drawn) {
  strip(records, "", {"operationType", "partCapacityType"}, drawn);
  strip(records, "operationOnResource", {"operationOnResourceId", "priority", "tags"}, drawn);
  strip(records, "operationInputMaterial", {"mainPart"}, drawn);
  strip(records, "operationOutputMaterial", {"mainProduct"}, drawn);
}

void stripExtras(Json::Value& resources, Drawn& drawn) {
  for (const std::string& kind : resources.getMemberNames()) {
    for (Json::Value& resource : resources[kind]) {
      for (Json::Value& element : resource["fixedSchedules"]) {
        for (const std::string& type : element.getMemberNames()) {
          if (!element[type].isMember("extra")) continue;
          drawn["fixedSchedules.extra"].insert(element[type]["extra"].toStyledString());
          element[type].removeMember("extra");
        }
      }
    }
  }
}

TEST_F(PlantGeneratorRecords, EveryKeyIsDrawnWithSeveralValuesAndTheRestOfThePlantStays) {
  Drawn drawn;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    // The operations' further keys are drawn over these, so both plants go
    // without them.
    plancheck::PlantOptions with;
    with.operationKeys = false;
    plancheck::PlantOptions without = with;
    without.recordKeys = false;
    plancheck::compareFamilyPlants(
        seed, dir(), with, without,
        {"operation.json", "resource.json", "combinationProduction.json", "groupOperations.json", "workorder.json",
         "product.json", "operationsNeedSchedule.json", "transportationDuration.json", "fulfillment.json",
         "switchDurForProduct.json", "switchDurForTool.json", "switchDurForUnionSpec.json", "rules.json"},
        [&drawn](const std::string& name, Json::Value& before, Json::Value& after) {
          Drawn none;
          if (name == "operation.json" || name == "combinationProduction.json" || name == "groupOperations.json") {
            stripOperations(after, drawn);
            stripOperations(before, none);
          }
          if (name == "resource.json") {
            stripExtras(after, drawn);
            stripExtras(before, none);
          }
          EXPECT_TRUE(none.empty()) << name << ": the plant without the family holds its keys";
          EXPECT_EQ(before, after) << name;
        });
  }
  for (const char* key :
       {".operationType", ".partCapacityType", "operationOnResource.operationOnResourceId",
        "operationOnResource.priority", "operationOnResource.tags", "operationInputMaterial.mainPart",
        "operationOutputMaterial.mainProduct", "fixedSchedules.extra"}) {
    EXPECT_GT(drawn[key].size(), 1u) << key << " is not drawn with several values";
  }
}

}  // namespace
