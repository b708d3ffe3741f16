#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "ScenarioRun.h"

namespace scenario {

// Where a chain runs a module that changes a plan, relative to "solver4Rule".
enum class Place { beforeSolver, afterSolver, insteadOfSolver };

struct ModuleRow {
  const char* name;
  const char* settings;  // the module's conf.json settings
  Place place;
  // false: the module takes work off the plan on purpose, and leaves it
  // without a failure reason (and out of the key figures, its successors
  // where they stand) for a later step to place
  bool keepsPlaced;
};

// The modules of the "Module" register that change a plan, with the least
// settings each needs. The replanning runs of the scenario tests and the
// soak command both draw their rows from here.
const std::vector<ModuleRow>& replanningModules();

// The rest of the register: loaders, writers, the solver every run starts
// from, steps that only read the plan or bound operations' windows, and
// steps whose result is no plan to judge on its own.
const std::vector<const char*>& otherModules();

// The chain's steps for `row`: "solver4Rule" before or after the module as
// its place says, or the module alone in the solver's place.
Json::Value stepsFor(const ModuleRow& row);

// Stages the plant of `source` in `dir` with the chain's middle steps
// replaced by `steps` and confLoader set to `direction`; the chain ends with
// the result writer. Returns the written conf.json for further settings.
// The named built plug-ins are installed as stageRun does.
Json::Value stageChain(const std::string& source, const std::string& dir, const std::string& direction,
                       const Json::Value& steps, const std::vector<std::string>& plugins = builtPlugins());

// The conf.json stageChain writes, made from a plant's `conf`.
Json::Value chainConf(Json::Value conf, const std::string& direction, const Json::Value& steps);

// Writes `value` as compact UTF-8 JSON.
void writeJson(const std::string& path, const Json::Value& value);

}  // namespace scenario
