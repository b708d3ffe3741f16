// The generator's demand and changeover shapes: over a few seeds each one is
// drawn, parts of an operation stay within it, and drawing them leaves every
// other shape of a seed as it was.
#include <map>
#include <set>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "PlanChecker.h"
#include "PlantGenerator.h"

namespace {

namespace fs = boost::filesystem;

// Gives each test a scratch folder of its own, in which every plant gets a named subfolder; the
// whole tree goes in TearDown, so a test keeps nothing for the next one to read.
class PlantGeneratorDemand : public ::testing::Test {
 protected:
  void SetUp() override {
    // unique_path turns each percent sign into a random hex digit, so runs going on at the same
    // time do not share a folder.
    dir_ = fs::temp_directory_path() / fs::unique_path("plant-demand-%%%%-%%%%");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string folder(const std::string& name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

// Asks only whether the key is present, so a key holding false or null counts as well. An empty
// list gives false.
bool anyHas(const Json::Value& records, const char* key) {
  for (const Json::Value& record : records) {
    if (record.isMember(key)) return true;
  }
  return false;
}

// Collects the shapes found in each of 16 plants, then requires that every listed shape turns up
// on at least one plant and is absent from at least one, so a draw that became impossible or
// certain fails here.
TEST_F(PlantGeneratorDemand, EveryShapeIsDrawnOnSomeSeeds) {
  std::map<std::string, int> plantsWith;
  for (unsigned seed = 1; seed <= 16; ++seed) {
    const std::string plant = folder("plant-" + std::to_string(seed));
    plancheck::generatePlant(seed, plant);
    const std::string input = plant + "/input/";
    const Json::Value operations = plancheck::readJsonFile(input + "operation.json");
    const Json::Value orders = plancheck::readJsonFile(input + "workorder.json");
    const Json::Value resources = plancheck::readJsonFile(input + "resource.json");
    const Json::Value loader = plancheck::readJsonFile(plant + "/conf.json")["modules"][1]["dataLoader"];
    // A set, so a shape met many times in one plant adds one to its count; counting records
    // instead would make the upper bound of 16 plants meaningless.
    std::set<std::string> shapes;
    if (anyHas(operations, "earliestBeginTime")) shapes.insert("operation released");
    if (anyHas(orders, "earliestBeginTime")) shapes.insert("work order released");
    if (anyHas(operations, "minProcessDur")) shapes.insert("minProcessDur");
    if (anyHas(operations, "splitInfo")) shapes.insert("splitInfo");
    if (anyHas(operations, "lastScheduled")) shapes.insert("lastScheduled");
    if (anyHas(orders, "spec") && anyHas(operations, "specs")) shapes.insert("specs");
    // The demand type becomes part of the shape's name. A record without one yields a name that is
    // not in the list checked below, and so has no effect.
    for (const Json::Value& record : plancheck::readJsonFile(input + "fulfillment.json")) {
      shapes.insert("fulfilment " + record["demand"].get("type", "").asString());
    }
    for (const Json::Value& operation : operations) {
      // Only operations with "-S0" in their id count here, so input material on other steps does
      // not pass for this shape.
      if (!operation["operationInputMaterial"].empty() && operation["operationId"].asString().find("-S0") !=
                                                              std::string::npos) {
        shapes.insert("material line");
      }
    }
    for (const Json::Value& resource : resources["singleResources"]) {
      for (const Json::Value& element : resource["fixedSchedules"]) {
        if (element.isMember("setupSchedule")) shapes.insert("fixed setup");
        if (element.isMember("cleanupSchedule")) shapes.insert("fixed cleanup");
      }
    }
    // The path of a loader file: the name conf.json gives under `key`, or else the standard one.
    // The keys have to be spelled exactly as the configuration spells them, "orignalOrderFileName"
    // included.
    const auto file = [&](const char* key, const char* standard) {
      return input + loader.get(key, standard).asString();
    };
    if (fs::exists(file("switchDurForSpecFileName", "switchDurForSpec.json"))) shapes.insert("spec table");
    if (fs::exists(input + "switchDurForUnionSpec.json")) shapes.insert("union spec table");
    if (fs::exists(file("switchDurForToolFileName", "switchDurForTool.json"))) shapes.insert("tool table");
    if (fs::exists(file("orignalOrderFileName", "originalorder.json"))) shapes.insert("customer orders");
    // A loader block with a single member does not count; it takes a second one to show the shape.
    if (loader.size() > 1) shapes.insert("file named in conf.json");
    for (const std::string& shape : shapes) ++plantsWith[shape];
  }
  for (const char* shape :
       {"operation released", "work order released", "minProcessDur", "splitInfo", "lastScheduled", "specs",
        "fulfilment WORK_ORDER_DEMAND", "fulfilment CUSTOMER_ORDER_DEMAND", "material line", "fixed setup",
        "fixed cleanup", "spec table", "union spec table", "tool table", "customer orders",
        "file named in conf.json"}) {
    // Indexing the map creates a zero for a shape that was not met, so the check fails with the
    // shape's name. Counts of 1 to 15 pass.
    EXPECT_GT(plantsWith[shape], 0) << shape;
    EXPECT_LT(plantsWith[shape], 16) << shape << " on every plant";
  }
}

// Records of parts of one operation (frozen pieces on several resources)
// hold no more than the operation has, or the input itself would place more
// than its operation. Seeds 123 and 134 drew a piece on the changeover
// resource beside a frozen piece elsewhere that took most of it.
TEST_F(PlantGeneratorDemand, PartsNeverHoldMoreThanTheirOperation) {
  for (unsigned seed = 121; seed <= 140; ++seed) {
    SCOPED_TRACE(seed);
    const std::string plant = folder("parts-" + std::to_string(seed));
    plancheck::generatePlant(seed, plant);
    std::map<std::string, int> whole;
    std::map<std::string, int> parts;
    for (const Json::Value& operation : plancheck::readJsonFile(plant + "/input/operation.json")) {
      // A record with a parent adds its quantity to the parent's sum; the others state what an
      // operation has in all. Parts of 3 and 4 under an operation of 10 give 7, which passes.
      if (operation.isMember("parentId")) {
        parts[operation["parentId"].asString()] += operation["quantity"].asInt();
      } else {
        whole[operation["operationId"].asString()] = operation["quantity"].asInt();
      }
    }
    // A parent id with no record of its own reads as 0, so parts of a positive quantity that point
    // nowhere fail too.
    for (const auto& held : parts) EXPECT_LE(held.second, whole[held.first]) << held.first;
  }
}

// The resources' calendars, the backlog, the transport and the operations'
// candidates are those the seed draws without the demand shapes.
TEST_F(PlantGeneratorDemand, OtherShapesStayAsTheSeedDrewThem) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    // The records' and operations' further keys are drawn over whatever
    // materials the demand shapes add, so both plants go without them.
    plancheck::PlantOptions with;
    with.recordKeys = false;
    with.operationKeys = false;
    // Copied after the two key families are switched off, so the plants of a pair differ in the
    // demand shapes alone.
    plancheck::PlantOptions without = with;
    without.demandShapes = false;
    const std::string on = folder("on-" + std::to_string(seed));
    const std::string off = folder("off-" + std::to_string(seed));
    plancheck::generatePlant(seed, on, with);
    plancheck::generatePlant(seed, off, without);
    // These files have to match as a whole, while the resource and operation files below are
    // compared by the parts that the demand shapes leave alone.
    for (const char* name : {"operationsNeedSchedule.json", "transportationDuration.json", "rules.json"}) {
      EXPECT_EQ(plancheck::readJsonFile(off + "/input/" + name), plancheck::readJsonFile(on + "/input/" + name))
          << name;
    }
    const Json::Value before = plancheck::readJsonFile(off + "/input/resource.json");
    const Json::Value after = plancheck::readJsonFile(on + "/input/resource.json");
    for (const std::string& kind : before.getMemberNames()) {
      // The sizes are asserted first, because the loop below reads both lists by the same index.
      ASSERT_EQ(before[kind].size(), after[kind].size()) << kind;
      for (Json::ArrayIndex r = 0; r < before[kind].size(); ++r) {
        EXPECT_EQ(before[kind][r]["availableTimes"], after[kind][r]["availableTimes"]) << kind << r;
      }
    }
    // Matched by operation id, not by position, so records that only the plant with demand shapes
    // holds do no harm. An operation missing there reads as null and fails against real
    // candidates.
    std::map<std::string, Json::Value> candidates;
    for (const Json::Value& operation : plancheck::readJsonFile(on + "/input/operation.json")) {
      candidates[operation["operationId"].asString()] = operation["operationOnResource"];
    }
    for (const Json::Value& operation : plancheck::readJsonFile(off + "/input/operation.json")) {
      EXPECT_EQ(operation["operationOnResource"], candidates[operation["operationId"].asString()])
          << operation["operationId"].asString();
    }
  }
}

}  // namespace
