#pragma once

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

#include "PlantGenerator.h"

namespace plancheck {

// What a test of one of the generator's key families compares: the plant of
// one seed drawn with the family on and with it off. The family only adds
// keys, so everything else, conf.json first, must be the same in both.
struct FamilyPlants {
  std::string on;   // the plant's folder with the family on
  std::string off;  // and with it off
};

// The two readings of one input file: `off` from the plant without the
// family, `on` from the plant with it (either may be changed).
typedef std::function<void(const std::string& name, Json::Value& off, Json::Value& on)> FileComparison;

// Draws the plant of `seed` into "<dir>/on-<seed>" with `on` and into
// "<dir>/off-<seed>" with `off`, expects both conf.json files to be equal
// (a test failure, not an exception), and hands `compare` each input file
// named in `files`, in that order (when `files` is empty, each file either
// plant's input folder holds, in name order).
FamilyPlants compareFamilyPlants(unsigned seed, const std::string& dir, const PlantOptions& on,
                                 const PlantOptions& off, const std::vector<std::string>& files,
                                 const FileComparison& compare);

}  // namespace plancheck
