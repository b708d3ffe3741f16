#include "SoakRow.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <string>

#include <json/writer.h>

#include "ModuleTable.h"

namespace soak {

namespace {

Json::Value named(const std::string& name, const Json::Value& settings = Json::Value(Json::objectValue)) {
  Json::Value one(Json::objectValue);
  one[name] = settings;
  return one;
}

Json::Value listOf(const Json::Value& element) {
  Json::Value list(Json::arrayValue);
  list.append(element);
  return list;
}

Json::Value solverWith(const Json::Value& settings) { return named("solver4Rule", settings); }

// The chain "solver4Rule" then `module` with `settings`.
Json::Value afterSolver(const std::string& module, const Json::Value& settings) {
  Json::Value steps = listOf(solverWith(Json::Value(Json::objectValue)));
  steps.append(named(module, settings));
  return steps;
}

Json::Value localOptimizerSettings() {
  Json::Value settings(Json::objectValue);
  settings["evaluationFunctions"] = listOf(named("residenceTime"));
  settings["stopCountWithoutBatterSolutions"] = 2;
  settings["maxCountForRoulette"] = 3;
  return settings;
}

// Where one register's names go in conf.json; returns false for a register
// that conf.json does not name bare.
bool shape(const std::string& family, const std::string& name, SoakRow& row) {
  const Json::Value empty(Json::objectValue);
  if (family == "Operation Compare Strategy") {
    row.confLoader["operatorSortStrategy"] = listOf(named(name));
    row.refusals = {{"operatorSortStrategy"}};
    row.steps = listOf(solverWith(empty));
  } else if (family == "Resource Compare Strategy") {
    row.confLoader["resourceSelectionStrategy"] = listOf(named(name));
    row.refusals = {{"resourceSelectionStrategy"}};
    row.steps = listOf(solverWith(empty));
  } else if (family == "Assign Strategy") {
    Json::Value settings(Json::objectValue);
    settings["schedulingParameter"]["assignStrategyForOperation"] = named(name);
    row.refusals = {{"assignStrategyForOperation"}};
    row.steps = listOf(solverWith(settings));
  } else if (family == "Split Strategy") {
    Json::Value settings(Json::objectValue);
    settings["assignHelper"] = named(name);
    row.refusals = {{"assignHelper"}};
    row.steps = listOf(solverWith(settings));
  } else if (family == "Pre Process") {
    Json::Value settings(Json::objectValue);
    settings["assignHelper"]["withSplit"]["preProcess"] = named(name);
    row.refusals = {{"preProcess"}};
    row.steps = listOf(solverWith(settings));
  } else if (family == "Post Process") {
    Json::Value settings(Json::objectValue);
    // every chain ends with the step that commits a placement
    // the steps that act on tagged work act on the generator's linked lines
    Json::Value step(Json::objectValue);
    if (name == "reduceinventory") step["tags"] = listOf("line");
    if (name == "scheduletogether") step["operationTagsWithNext"] = listOf("line");
    Json::Value chain = listOf(named(name, step));
    if (name != "makeeffective") chain.append(named("makeEffective"));
    row.refusals = {{"postProcessors"}};
    settings["assignHelper"]["withSplit"]["postProcessors"] = chain;
    row.steps = listOf(solverWith(settings));
  } else if (family == "Evaluation Function Strategy") {
    Json::Value settings = localOptimizerSettings();
    settings["evaluationFunctions"] = listOf(named(name));
    row.steps = afterSolver("localOptimizer", settings);
    row.refusals = {{"evaluationFunctions"}, {"localOptimizer", "$direction"}};
    row.afterSolver = true;
  } else if (family == "OptimizerModules") {
    Json::Value settings = localOptimizerSettings();
    settings["optimizers"] = listOf(named(name));
    row.steps = afterSolver("localOptimizer", settings);
    row.refusals = {{"optimizers"}, {"localOptimizer", "$direction"}};
    row.afterSolver = true;
  } else if (family == "KPIModules") {
    Json::Value settings(Json::objectValue);
    settings["solutionCount"] = 4;
    settings["iteratorCount"] = 2;
    settings["target"] = name;
    row.steps = afterSolver("greedySolver", settings);
    row.refusals = {{"greedySolver", "$direction"}};
    row.afterSolver = true;
  } else if (family == "ResourceContinueConditionModules" || family == "OperationContinueConditionModules") {
    const char* const key =
        family == "ResourceContinueConditionModules" ? "resourceContinueRules" : "operationContinueRules";
    Json::Value settings(Json::objectValue);
    settings[key] = listOf(named(name));
    row.steps = listOf(named("resourceLedSchedulingSolver", settings));
    row.refusals = {{key}, {"resourceLedSchedulingSolver", "$direction"}};
  } else if (family == "ScheduleComparatorModules") {
    // the resource-led solver ranks the placements of a step's heads by it
    Json::Value settings(Json::objectValue);
    settings["bestScheduleComparatorForHeader"]["strategys"] = listOf(named(name));
    row.steps = listOf(named("resourceLedSchedulingSolver", settings));
    row.refusals = {{"bestScheduleComparatorForHeader"}, {"resourceLedSchedulingSolver", "$direction"}};
  } else {
    return false;
  }
  return true;
}

}  // namespace

const char* const kReportsRow = "feedbackModule with reports";
const char* const kRollingRow = "rolling re-plan";
const char* const kReportsWithRuleSolverRow = "feedbackModule with reports, solver solver4Rule";
const char* const kMovesRow = "adjustmentModule";
const char* const kUnlimitedPassRow = "reverseModule";

SoakRow reportsRow() {
  SoakRow row;
  row.label = kReportsRow;
  row.name = "feedbackModule";
  row.steps = afterSolver("feedbackModule", Json::Value(Json::objectValue));
  row.afterSolver = true;
  row.afterFeedback = true;
  row.refusals = {{"feedbackModule", "$direction"}};
  return row;
}

bool plansGlassLine(const SoakRow& row) {
  if (row.afterFeedback) return false;
  static const char* const kGlassLine[] = {"lunmarprocessmodule", "reduceinventory", "dumofirst",
                                           "usedumopriority",     "dumoinventorybalance", "prevbegintime",
                                           "prevfinishedproportion"};
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  std::string text = Json::writeString(builder, row.steps) + Json::writeString(builder, row.confLoader);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(std::begin(kGlassLine), std::end(kGlassLine),
                     [&text](const char* name) { return text.find(name) != std::string::npos; });
}

std::vector<SoakRow> soakRows(const testsupport::RegisterCensus& census) {
  std::vector<SoakRow> rows;
  for (const scenario::ModuleRow& module : scenario::replanningModules()) {
    SoakRow row;
    row.label = module.name;
    row.name = module.name;
    row.steps = scenario::stepsFor(module);
    row.afterSolver = module.place == scenario::Place::afterSolver;
    row.keepsPlaced = module.keepsPlaced;
    row.refusals = {{module.name, "$direction"}};
    rows.push_back(row);
  }
  // A second "feedbackModule" would read the same reports again, on
  // operations the first one split: the reports row runs it once.
  rows.push_back(reportsRow());
  // Each next day: the cancellation, the solve, the reports. Every day is
  // valid input: a refusal is a fault.
  SoakRow rolling;
  rolling.label = kRollingRow;
  rolling.name = "feedbackModule";
  rolling.steps = listOf(named("planCancellationModule"));
  rolling.steps.append(solverWith(Json::Value(Json::objectValue)));
  rolling.steps.append(named("feedbackModule"));
  rolling.rolling = true;
  rows.push_back(rolling);
  // The same reports re-planned with the rule solver named as the module's
  // solver, which must plan as the module's own.
  SoakRow ruled = reportsRow();
  ruled.label = kReportsWithRuleSolverRow;
  Json::Value ruleSolver(Json::objectValue);
  ruleSolver["solver"] = named("solver4Rule");
  ruled.steps = afterSolver("feedbackModule", ruleSolver);
  rows.push_back(ruled);
  for (const scenario::ModuleRow& module : scenario::replanningModules()) {
    if (module.place != scenario::Place::afterSolver || std::string(module.name) == "feedbackModule") continue;
    const Json::Value alone = scenario::stepsFor(module);
    SoakRow row;
    row.label = std::string(module.name) + " after feedback";
    row.name = module.name;
    row.steps = listOf(alone[0]);
    row.steps.append(named("feedbackModule"));
    row.steps.append(alone[1]);
    row.afterSolver = true;
    row.afterFeedback = true;
    row.keepsPlaced = module.keepsPlaced;
    row.refusals = {{module.name, "$direction"}};
    rows.push_back(row);
  }
  for (const auto& entry : census) {
    for (const std::string& name : entry.second) {
      SoakRow row;
      row.label = entry.first + ": " + name;
      row.name = name;
      if (!shape(entry.first, name, row)) continue;
      row.refusals.push_back({name});
      // Every run's folder holds the stand-in for a site's expression
      // library: the ordering that opens it has nothing to refuse.
      if (name == "exprcomparator") row.refusals.clear();
      rows.push_back(row);
    }
  }
  // Combinations read before the solve, so that the solver places each run
  // in its operations' stead and their neighbours link to the run.
  SoakRow combined;
  combined.label = "preProcess4CombinationProduction before the solver";
  combined.name = "preProcess4CombinationProduction";
  combined.steps = listOf(named("preProcess4CombinationProduction"));
  combined.steps.append(solverWith(Json::Value(Json::objectValue)));
  combined.refusals = {{"preProcess4CombinationProduction", "$direction"}};
  rows.push_back(combined);
  // The helper that the inventory-reduction post-processor gives its own
  // solver: no split, steps on one linked line placed as one group, and
  // placements committed without making a split effective.
  SoakRow lined;
  lined.label = "Split Strategy: withoutSplit with forcingSSEE";
  lined.name = "withoutSplit";
  Json::Value helper(Json::objectValue);
  helper["preProcess"] = named("forcingSSEE");
  Json::Value justSetAssign(Json::objectValue);
  justSetAssign["justSetAssign"] = true;
  helper["postProcessors"] = listOf(named("makeEffective", justSetAssign));
  Json::Value settings(Json::objectValue);
  settings["assignHelper"] = named("withoutSplit", helper);
  lined.steps = listOf(solverWith(settings));
  lined.refusals = {{"assignHelper"}, {"forcingSSEE"}, {"withoutSplit"}};
  rows.push_back(lined);
  // A planner's moves on the solver's plan: the moves file each plant draws
  // is empty, missing, a link to nothing (each leaves the plan as it was) or
  // holds moves of placed pieces.
  SoakRow moves;
  moves.label = kMovesRow;
  moves.name = "adjustmentModule";
  moves.steps = afterSolver("adjustmentModule", Json::Value(Json::objectValue));
  moves.afterSolver = true;
  moves.writesReplannedOnly = true;
  // every drawn moves file is valid input in either direction: a refusal
  // is a fault
  rows.push_back(moves);
  // The rule solver at unlimited capacity in the solver's place.
  SoakRow unlimited;
  unlimited.label = kUnlimitedPassRow;
  unlimited.name = "reverseModule";
  unlimited.steps = listOf(named("reverseModule"));
  rows.push_back(unlimited);
  return rows;
}

std::vector<std::string> registersWithoutRows(const testsupport::RegisterCensus& census) {
  std::vector<std::string> left;
  for (const auto& entry : census) {
    SoakRow probe;
    if (entry.first != "Module" && !shape(entry.first, "x", probe)) left.push_back(entry.first);
  }
  return left;
}

Json::Value rowConf(const Json::Value& plantConf, const std::string& direction, const SoakRow& row) {
  Json::Value conf = scenario::chainConf(plantConf, direction, row.steps);
  Json::Value& loader = conf["modules"][0]["confLoader"];
  for (const std::string& key : row.confLoader.getMemberNames()) loader[key] = row.confLoader[key];
  completeSchedulingParameters(conf["modules"]);
  return conf;
}

void completeSchedulingParameters(Json::Value& modules) {
  const Json::Value& conf = modules[0]["confLoader"];
  for (Json::Value& module : modules) {
    // "reverseModule" is the rule solver with a pass of its own
    const char* const name = module.isMember("solver4Rule") ? "solver4Rule" : "reverseModule";
    if (!module.isMember(name) || !module[name].isMember("schedulingParameter")) continue;
    Json::Value& parameter = module[name]["schedulingParameter"];
    for (const char* key : {"beginTime", "endTime", "scheduleDirection"}) {
      if (!parameter.isMember(key) && conf.isMember(key)) parameter[key] = conf[key];
    }
    if (!parameter.isMember("sortStrategyForOperation")) {
      parameter["sortStrategyForOperation"]["strategies"] =
          conf.get("operatorSortStrategy", Json::Value(Json::arrayValue));
    }
    if (!parameter.isMember("sortStrategyForResource")) {
      parameter["sortStrategyForResource"]["strategies"] =
          conf.get("resourceSelectionStrategy", Json::Value(Json::arrayValue));
    }
  }
}

}  // namespace soak
