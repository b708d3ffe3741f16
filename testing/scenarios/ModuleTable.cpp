/*
 * Turns a table of scheduler modules into runnable module chains for scenario runs. Each row
 * carries a module's name, its settings as JSON text and its place relative to "solver4Rule";
 * stepsFor makes the row into a list of steps, and chainConf sets such a list between a scenario's
 * own loaders and a result writer. stageChain does this on disk: it stages the scenario folder
 * first, because the conf.json it rewrites is read from the staged folder.
 */
#include "ModuleTable.h"

#include <fstream>
#include <memory>
#include <stdexcept>

#include <json/reader.h>
#include <json/writer.h>

#include "PlanChecker.h"

namespace scenario {

namespace {

// Throws std::invalid_argument on malformed text, so a typo in a row's settings surfaces when
// stepsFor reaches that row, not when the table is built.
Json::Value parse(const char* text) {
  Json::CharReaderBuilder builder;
  Json::Value value;
  std::string errors;
  const std::string source(text);
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(source.data(), source.data() + source.size(), &value, &errors)) {
    throw std::invalid_argument("module settings do not parse: " + errors);
  }
  return value;
}

Json::Value step(const char* name, const Json::Value& settings) {
  Json::Value one(Json::objectValue);
  one[name] = settings;
  return one;
}

}  // namespace

// The steps that prepare a solve (cancellation, windows from a backward and
// a forward plan) run before the solver.
const std::vector<ModuleRow>& replanningModules() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const std::vector<ModuleRow> rows = {
      {"adjustmentModuleForQXRestTime", "{}", Place::afterSolver, true},
      {"autoAdjustThatOperationsOverDeliveryByDueDate", "{}", Place::afterSolver, true},
      {"autoAdjustThatOperationsSatisfyDeliveryByLatestEnd", "{}", Place::afterSolver, true},
      {"delayAnalysisModule", "{}", Place::beforeSolver, true},
      {"feedbackModule", "{}", Place::afterSolver, true},
      {"greedySolver", R"({"solutionCount": 4, "iteratorCount": 2})", Place::afterSolver, true},
      {"groupScheduleDetectiveModule", "{}", Place::afterSolver, true},
      {"localOptimizer",
       R"({"evaluationFunctions": [{"residenceTime": {}}], "stopCountWithoutBatterSolutions": 2,
           "maxCountForRoulette": 3})",
       Place::afterSolver, true},
      {"LunMarProcessModule", "{}", Place::insteadOfSolver, true},
      {"outsourceDetectModule", "{}", Place::afterSolver, true},
      {"overCapacityProductionModule", R"({"maxProcessEfficiency": 1.5, "step": 0.1})", Place::afterSolver, true},
      {"planCancellationModule", "{}", Place::beforeSolver, true},
      {"preProcess4CombinationProduction", "{}", Place::afterSolver, true},
      {"preProcessForInfinityResource", "{}", Place::afterSolver, true},
      {"reduceInventoryModule", "{}", Place::afterSolver, true},
      {"resetThatOperationsOverDelivery", "{}", Place::afterSolver, false},
      {"resourceLedSchedulingSolver", "{}", Place::insteadOfSolver, true},
      {"resourceMinimizationModule", R"({"chainedModules": {"modules": [{"solver4Rule": {}}]}})", Place::afterSolver,
       true},
      {"solverForQEBSheetMetal", "{}", Place::insteadOfSolver, true},
      {"solverForQuexal", "{}", Place::insteadOfSolver, true},
  };
  return rows;
}

// "adjustmentModule" writes only the work its planner's moves re-plan (the
// planner-moves scenario checks it), and "reverseModule" is a pass at
// unlimited capacity whose placements only summarise each operation's time
// for later steps: the soak runs each in a row of its own.
const std::vector<const char*>& otherModules() {
  // Names only, with no settings or place: stepsFor adds "solver4Rule" itself, and chainConf
  // supplies the three common loaders and "resultDumper".
  static const std::vector<const char*> names = {
      "adjustmentModule", "confLoader",   "dataLoader",   "dataLoader4QEBPlastic", "dataLoaderForQEB",
      "dataLoaderQuexal", "dllLoader",    "lunMarOutput", "resultDumper",          "reverseModule",
      "ruleLoader",       "solver4Rule",  "timeBoundaryDumper", "timeBoundaryUpdateModule"};
  return names;
}

// For example, "greedySolver" gives solver4Rule then greedySolver, "planCancellationModule" gives
// itself then solver4Rule, and a row with Place::insteadOfSolver gives its module alone.
Json::Value stepsFor(const ModuleRow& row) {
  Json::Value steps(Json::arrayValue);
  const Json::Value solver(Json::objectValue);
  if (row.place == Place::afterSolver) steps.append(step("solver4Rule", solver));
  steps.append(step(row.name, parse(row.settings)));
  if (row.place == Place::beforeSolver) steps.append(step("solver4Rule", solver));
  return steps;
}

void writeJson(const std::string& path, const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  std::ofstream(path) << Json::writeString(builder, value);
}

Json::Value stageChain(const std::string& source, const std::string& dir, const std::string& direction,
                       const Json::Value& steps, const std::vector<std::string>& plugins) {
  stageRun(source, dir, plugins);
  const Json::Value conf = chainConf(plancheck::readJsonFile(dir + "/conf.json"), direction, steps);
  writeJson(dir + "/conf.json", conf);
  return conf;
}

// Takes `conf` by value, so the caller's copy is unchanged. Settings outside "modules" carry over.
Json::Value chainConf(Json::Value conf, const std::string& direction, const Json::Value& steps) {
  Json::Value modules(Json::arrayValue);
  for (const Json::Value& module : conf["modules"]) {
    // The name is the module object's first key, so each entry needs at least one member.
    const std::string name = module.getMemberNames().front();
    if (name == "confLoader" || name == "dataLoader" || name == "ruleLoader") modules.append(module);
  }
  // Relies on "confLoader" being the first loader kept; with another one first, the direction
  // would land in a new "confLoader" member of that entry.
  modules[0]["confLoader"]["scheduleDirection"] = direction;
  for (const Json::Value& one : steps) modules.append(one);
  // The writer goes last so that it sees the plan after every step has run.
  Json::Value writer(Json::objectValue);
  writer["resultDumper"]["resultFile"] = "result.json";
  modules.append(writer);
  conf["modules"] = modules;
  return conf;
}

}  // namespace scenario
