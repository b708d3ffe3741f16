/*
 * Adds optional keys to a plant that already stands on disk, by reading its JSON files, changing
 * them in memory and writing them back. drawRecordKeys is the way in: it handles the frozen pieces
 * in resource.json first, then the operation records, then the combination records. The two parts
 * use separate engines, so draws added to one leave the other's results alone. Within an engine
 * each draw depends on those before it, so reordering calls changes the plant a seed gives.
 */
#include "PlantGeneratorRecords.h"

#include <json/value.h>

#include "PlanChecker.h"
#include "PlantDraw.h"
#include "PlantGenerator.h"

namespace plancheck {

namespace {

// The family's engines, one per file it draws on: seeded apart from every
// other family's and from each other.
Draw recordDraw(unsigned seed, unsigned file) { return Draw(seed * 2654435761u + 40503u + file * 7919u); }

// Draws the keys on one record, each with its chance.
void drawOn(Draw& draw, Json::Value& record, int types, int tags) {
  // The bounds passed to below() match the lengths of these arrays, so a longer array needs its
  // bound raised too.
  static const char* const kTypes[] = {"normal", "rework", "sample"};
  static const char* const kCapacities[] = {"A", "B"};
  static const char* const kTags[] = {"day", "night", "fast"};
  if (draw.chance(types)) record["operationType"] = kTypes[draw.below(3)];
  if (draw.chance(types)) record["partCapacityType"] = kCapacities[draw.below(2)];
  int index = 0;
  for (Json::Value& candidate : record["operationOnResource"]) {
    // Counts candidates that get no id as well, so the suffix is the position in the list: the
    // second candidate of operation "op" becomes "op-2" even if the first got none.
    ++index;
    if (draw.chance(40)) {
      candidate["operationOnResourceId"] = record["operationId"].asString() + "-" + std::to_string(index);
    }
    if (draw.chance(30)) candidate["priority"] = draw.between(1, 5);
    if (draw.chance(tags)) candidate["tags"].append(kTags[draw.below(3)]);
  }
  for (Json::Value& material : record["operationInputMaterial"]) {
    // Two draws, so the key can be absent, true or false, and several lines of one record may be
    // true.
    if (draw.chance(40)) material["mainPart"] = draw.chance(50);
  }
  for (Json::Value& material : record["operationOutputMaterial"]) {
    if (draw.chance(40)) material["mainProduct"] = draw.chance(50);
  }
}

// The attributes a shop floor leaves on a frozen piece ("extra"), written
// back with the plan.
void drawFrozenExtras(unsigned seed, const std::string& input) {
  Draw draw = recordDraw(seed, 1);
  if (!draw.chance(60)) return;
  static const char* const kOrigins[] = {"shop floor", "earlier plan", "hand placed"};
  Json::Value resources = readJsonFile(input + "resource.json");
  bool drawn = false;
  for (const char* kind : {"singleResources", "multipleResources", "furnaceResources"}) {
    // Without this check the non-const lookup below would add the missing kind as a null member.
    if (!resources.isMember(kind)) continue;
    for (Json::Value& resource : resources[kind]) {
      for (Json::Value& element : resource["fixedSchedules"]) {
        for (const std::string& type : element.getMemberNames()) {
          if (!draw.chance(50)) continue;
          element[type]["extra"]["origin"] = kOrigins[draw.below(3)];
          drawn = true;
        }
      }
    }
  }
  // A plant that got no attribute keeps its file untouched.
  if (drawn) writePlantFile(input + "resource.json", resources);
}

}  // namespace

void drawRecordKeys(unsigned seed, const std::string& folder, const PlantOptions& options) {
  if (!options.laterShapes || !options.recordKeys) return;
  const std::string input = folder + "/input/";
  drawFrozenExtras(seed, input);
  Draw draw = recordDraw(seed, 0);
  if (!draw.chance(70)) return;
  // Drawn once per plant, so operations and combinations share the same two chances.
  const int types = draw.between(20, 60);
  const int tags = draw.between(10, 30);
  Json::Value operations = readJsonFile(input + "operation.json");
  for (Json::Value& record : operations) drawOn(draw, record, types, tags);
  writePlantFile(input + "operation.json", operations);
  // One list stands in both combination files.
  Json::Value combinations = readJsonFile(input + "combinationProduction.json");
  // By now operation.json is written; a plant without combinations just keeps its two combination
  // files as they are.
  if (!combinations.isArray() || combinations.empty()) return;
  for (Json::Value& record : combinations) drawOn(draw, record, types, tags);
  writePlantFile(input + "combinationProduction.json", combinations);
  writePlantFile(input + "groupOperations.json", combinations);
}

}  // namespace plancheck
