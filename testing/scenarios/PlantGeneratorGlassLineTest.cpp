// The generator's glass line: drawing it only adds orders, operations and
// resources (every record the plant held stays as it was), and over a few
// seeds it draws every shape the glass-line modules tell apart.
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

// Adds nothing to the base fixture; it gives the suite its name.
class PlantGeneratorGlassLine : public testsupport::TempDirTest {};

// Compares whole tags, so "中空配片" does not pass for "中空". A record without tags gives false.
bool tagged(const Json::Value& record, const char* tag) {
  for (const Json::Value& one : record["tags"]) {
    if (one.asString() == tag) return true;
  }
  return false;
}

// The record's "膜系" spec, or null.
const Json::Value* film(const Json::Value& record) {
  for (const Json::Value& spec : record["specs"]) {
    // Points into the record passed in, so it is valid only while that record lives and stays
    // unchanged.
    if (spec["strSpec"]["name"].asString() == "膜系") return &spec["strSpec"];
  }
  return nullptr;
}

// Fails unless `on` starts with every element of `off`, unchanged.
void expectPrefix(const Json::Value& off, const Json::Value& on, const std::string& name) {
  // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on with
  // the remaining checks.
  ASSERT_TRUE(off.isArray() && on.isArray()) << name;
  ASSERT_GE(on.size(), off.size()) << name;
  for (Json::ArrayIndex i = 0; i < off.size(); ++i) EXPECT_EQ(off[i], on[i]) << name << "[" << i << "]";
}

// The shapes one added operation shows, by name.
std::set<std::string> shapesOf(const Json::Value& operation, const std::map<std::string, int>& predecessors) {
  std::set<std::string> shapes;
  const Json::Value* spec = film(operation);
  if (spec && operation.isMember("parentId")) shapes.insert("a frozen part of coating work");
  // A frozen part is a copy of its operation, tags and specs included, so reading on would credit
  // it with shapes that belong to the whole.
  if (operation.isMember("parentId")) return shapes;
  if (spec) shapes.insert(spec->isMember("key") ? "a film spec with a key" : "a film spec without a key");
  if (spec && !tagged(operation, "镀膜")) shapes.insert("a film spec without the coating tag");
  if (!spec && tagged(operation, "镀膜")) shapes.insert("the coating tag without a film spec");
  for (const char* line : {"中空", "夹层"}) {
    // Yields one of two names for each line tag, such as "中空 已配对" or "中空 alone", so paired and
    // unpaired work have to turn up separately.
    if (tagged(operation, line)) shapes.insert(std::string(line) + (tagged(operation, "已配对") ? " 已配对" : " alone"));
  }
  for (const char* piece : {"中空配片", "夹层配片"}) {
    if (tagged(operation, piece)) shapes.insert(piece);
  }
  const std::string id = operation["operationId"].asString();
  if (id.find('#') != std::string::npos) shapes.insert("siblings by their id before #");
  if (operation.get("connType", "").asString() == "SSEE" &&
      operation["operationOnResource"][0].get("connId", "").asString() == "GH-LINE") {
    shapes.insert("a linked pair of GH lines");
  }
  // Operations nobody precedes have no entry in the map, hence the lookup with find.
  const auto found = predecessors.find(id);
  if (found != predecessors.end() && found->second > 1) shapes.insert("two predecessors");
  if (operation.isMember("minTimeConstraint")) shapes.insert("a rest after the step before");
  return shapes;
}

// Compares, for 30 seeds, a plant with the line against one with default options: what was there
// must be unchanged, and the records added at the end are searched for shapes. The counts run over
// all seeds, as one plant need not show every shape.
TEST_F(PlantGeneratorGlassLine, OnlyAddsAndDrawsEveryShapeTheLineModulesTellApart) {
  std::map<std::string, int> seen;
  std::set<std::string> lineCodes;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    plancheck::PlantOptions on;
    on.glassLine = true;
    plancheck::compareFamilyPlants(
        seed, tempDir(), on, plancheck::PlantOptions(),
        {"operation.json", "operationsNeedSchedule.json", "workorder.json", "resource.json"},
        [&](const std::string& name, Json::Value& off, Json::Value& on) {
          // Here the added records sit in one list inside an object, so that list is checked as a
          // prefix, then taken out of both documents, and everything left has to be equal.
          if (name == "resource.json") {
            expectPrefix(off["singleResources"], on["singleResources"], name);
            // Starts behind the records both plants share, so only the line's own resources give
            // their two-letter codes.
            for (Json::ArrayIndex i = off["singleResources"].size(); i < on["singleResources"].size(); ++i) {
              lineCodes.insert(on["singleResources"][i]["resourceCode"].asString().substr(0, 2));
            }
            off.removeMember("singleResources");
            on.removeMember("singleResources");
            EXPECT_EQ(off, on) << name;
            return;
          }
          expectPrefix(off, on, name);
          if (name != "operation.json") return;
          // Gathers predecessors from both link keys. A set, because a link written on both sides
          // names the same predecessor twice and must count once.
          std::map<std::string, std::set<std::string>> before;
          for (const Json::Value& operation : on) {
            const std::string id = operation["operationId"].asString();
            if (operation.isMember("prevOperationId")) before[id].insert(operation["prevOperationId"].asString());
            if (operation.isMember("nextOperationId")) before[operation["nextOperationId"].asString()].insert(id);
          }
          std::map<std::string, int> predecessors;
          for (const auto& entry : before) predecessors[entry.first] = static_cast<int>(entry.second.size());
          // Relies on the prefix check above: operations from this index on are the ones the line
          // added.
          for (Json::ArrayIndex i = off.size(); i < on.size(); ++i) {
            for (const std::string& shape : shapesOf(on[i], predecessors)) ++seen[shape];
          }
        });
  }
  for (const char* shape :
       {"a frozen part of coating work", "a film spec with a key", "a film spec without a key",
        "a film spec without the coating tag", "the coating tag without a film spec", "中空 已配对", "中空 alone",
        "夹层 已配对", "夹层 alone", "中空配片", "夹层配片", "siblings by their id before #",
        "a linked pair of GH lines", "two predecessors", "a rest after the step before"}) {
    // A shape that was not met reads as 0 and fails under its own name. There is no upper bound,
    // so a shape may appear for every seed.
    EXPECT_GT(seen[shape], 0) << shape;
  }
  // "GH" lines beside the others, which the inventory module's last stage
  // tells apart by their code.
  EXPECT_EQ(lineCodes, (std::set<std::string>{"GH", "GL"}));
}

}  // namespace
