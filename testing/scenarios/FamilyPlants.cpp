/*
 * Generates the plant of one seed twice, under two option sets, then pairs the parsed input files
 * of both for the caller's callback and leaves the folders in place for the caller.
 */
#include "FamilyPlants.h"

#include <set>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "PlanChecker.h"

namespace plancheck {

FamilyPlants compareFamilyPlants(unsigned seed, const std::string& dir, const PlantOptions& on,
                                 const PlantOptions& off, const std::vector<std::string>& files,
                                 const FileComparison& compare) {
  FamilyPlants plants;
  plants.on = dir + "/on-" + std::to_string(seed);
  plants.off = dir + "/off-" + std::to_string(seed);
  generatePlant(seed, plants.on, on);
  generatePlant(seed, plants.off, off);
  std::vector<std::string> names = files;
  if (names.empty()) {
    // The set takes a name found in both folders once and keeps one found in a single folder; its
    // sorting fixes the order, which directory iteration does not.
    std::set<std::string> held;
    for (const std::string& side : {plants.on, plants.off}) {
      for (boost::filesystem::directory_iterator it(side + "/input"), end; it != end; ++it) {
        held.insert(it->path().filename().string());
      }
    }
    names.assign(held.begin(), held.end());
  }
  for (const std::string& name : names) {
    // Both values are local, so what the callback strips from them never reaches the files on
    // disk.
    Json::Value without = readJsonFile(plants.off + "/input/" + name);
    Json::Value with = readJsonFile(plants.on + "/input/" + name);
    compare(name, without, with);
  }
  // A mismatch here is recorded without ending the function, so the caller still gets both
  // folders.
  EXPECT_EQ(readJsonFile(plants.off + "/conf.json"), readJsonFile(plants.on + "/conf.json"));
  return plants;
}

}  // namespace plancheck
