// The generator's further keys of operation and combination records,
// products and orders: drawing them only adds keys (every value the plant
// held stays as it was), and over a few seeds each key is drawn with more
// than one value.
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

class PlantGeneratorOperationKeys : public testsupport::TempDirTest {};

// Where keys were added: "<file><path>" (list members as "[]") -> values.
typedef std::map<std::string, std::set<std::string>> Added;

// Notes in `added` what `on` holds beyond `off` and fails on any value of
// `off` that `on` changed or dropped.
void compare(const Json::Value& off, const Json::Value& on, const std::string& path, Added& added) {
  // A value that is null without the keys and set with them counts as one addition, not as a
  // changed value, so this test has to come before the final comparison.
  if (off.isNull() && !on.isNull()) {
    added[path].insert(on.toStyledString());
    return;
  }
  if (off.isObject() && on.isObject()) {
    for (const std::string& key : on.getMemberNames()) {
      if (off.isMember(key)) {
        // List positions are left out of the path, so the values of all records pool under one
        // entry: a group added to the first and to the fifth operation both land in
        // "operation.json[].group".
        compare(off[key], on[key], path + "." + key, added);
      } else {
        // An added member is noted whole under its topmost new name and not descended into.
        // "operation.json[].minProcessDur.splitByShift" therefore only gets an entry from records
        // that held minProcessDur already.
        added[path + "." + key].insert(on[key].toStyledString());
      }
    }
    for (const std::string& key : off.getMemberNames()) EXPECT_TRUE(on.isMember(key)) << path << "." << key;
    return;
  }
  // Lists are matched by position, so new members may only follow the old ones; one put in front
  // would shift the rest and show up as changed values. A list that got shorter fails this
  // condition and ends in the comparison at the bottom.
  if (off.isArray() && on.isArray() && on.size() >= off.size()) {
    for (Json::ArrayIndex i = 0; i < off.size(); ++i) compare(off[i], on[i], path + "[]", added);
    for (Json::ArrayIndex i = off.size(); i < on.size(); ++i) added[path + "[]"].insert(on[i].toStyledString());
    return;
  }
  // Reached by plain values, by values whose kind changed and by shortened lists.
  EXPECT_EQ(off, on) << path;
}

TEST_F(PlantGeneratorOperationKeys, OnlyAddKeysAndDrawEachWithSeveralValues) {
  Added added;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    plancheck::PlantOptions without;
    without.operationKeys = false;
    // The callback gets the plant without the keys first, although the options go in the other way
    // round. The order matters because compare is one-sided: swapped, each added key would be
    // reported as dropped.
    plancheck::compareFamilyPlants(seed, tempDir(), plancheck::PlantOptions(), without, {},
                                   [&added](const std::string& name, Json::Value& off, Json::Value& on) {
                                     compare(off, on, name, added);
                                   });
  }
  // These prefixes have to be spelled as compare builds its paths: the file name, "[]" for a list
  // member, "." before a key.
  const std::string candidate = "operation.json[].operationOnResource[].";
  const std::string combination = "combinationProduction.json[].";
  for (const std::string& key :
       {std::string("operation.json[].processDur"), std::string("operation.json[].setupDur"),
        std::string("operation.json[].cleanupDur"), std::string("operation.json[].group"),
        std::string("operation.json[].maxTimeConstraint"), std::string("operation.json[].roundEarliestBegin"),
        std::string("operation.json[].status"), std::string("operation.json[].theWayToGetTimeBlock"),
        std::string("operation.json[].minProcessDur.splitByShift"), std::string("operation.json[].minProcessDur.unit"),
        std::string("operation.json[].operationInputMaterial[].altInfo"),
        std::string("operation.json[].operationInputMaterial[].connType"),
        std::string("operation.json[].operationOutputMaterial[].stockingPointId"), candidate + "setupDuration",
        candidate + "cleanupDuration", candidate + "prepareDur", candidate + "processDuration.unitBatchSize",
        candidate + "processDuration.unitBatchSizeWithResource", candidate + "connType", candidate + "minTimeConstraint",
        candidate + "establishment", candidate + "specs", candidate + "disable",
        combination + "connType", combination + "earliestBeginTime", combination + "latestEndTime",
        combination + "minTimeConstraint", combination + "lastScheduled", combination + "priority",
        combination + "specs", combination + "operationInputMaterial", combination + "operationOutputMaterial",
        combination + "operationOnResource[]", std::string("product.json[].extra"), std::string("product.json[].spec"),
        std::string("product.json[].stockingPointId"), std::string("workorder.json[].type"),
        std::string("originalorder.json.customerOrders[].type"),
        std::string("originalorder.json.customerOrders[].earliestBeginTime"),
        std::string("originalorder.json.customerOrders[].spec")}) {
    // Looking up a key that was never drawn creates an empty set, so it fails here with a count of
    // 0.
    EXPECT_GT(added[key].size(), 1u) << key << " is not drawn with several values: " << added[key].size();
  }
  // Both combination files hold one list.
  for (const auto& [key, values] : added) {
    // Keeps only paths that start with the combination prefix. The lookup below may insert into
    // the map being walked, which leaves a std::map's iterators valid; such entries begin with
    // "groupOperations.json" and are skipped here.
    if (key.rfind(combination, 0) != 0) continue;
    EXPECT_EQ(values, added["groupOperations.json[]." + key.substr(combination.size())]) << key;
  }
}

}  // namespace
