// Every module of the "Module" register that changes a plan, run by the built
// scheduler on plants that hold frozen pieces (made by hand, one of them with
// a whole operation frozen, or drawn by the seeded plant generator), in both
// directions: after "solver4Rule" (or, for a module that is a whole solver,
// in its place) the run either ends with a plan that the whole-plan checker
// passes, every frozen piece where the input put it with its quantity and
// never listed as cancelled, and every operation that "solver4Rule" alone
// placed still placed (unless the module removes work on purpose), or it
// refuses the run with an ERROR that names the module and the direction. An
// invalid plan reported as success is what these runs catch. Beside them,
// runs that need settings of their own to show a fault.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "ModuleTable.h"
#include "PlanChecker.h"
#include "PlantGenerator.h"
#include "ScenarioRun.h"
#include "objweave/ClassRegister.h"
#include "testsupport/Json.h"
#include "testsupport/RegisterCensus.h"
#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace {

using scenario::ModuleRow;
using scenario::Place;
using scenario::otherModules;
using scenario::replanningModules;
using scenario::stageChain;
using scenario::writeJson;

class ReplanningModules : public testsupport::TempDirTest {};

TEST_F(ReplanningModules, TheTablesNameEveryModuleOfTheRegister) {
  const testsupport::RegisterCensus census =
      testsupport::takeRegisterCensus(APS_REGISTER_CENSUS, {APS_TORVEN_PLUGIN, APS_QEB_PLUGIN});
  std::set<std::string> listed;
  for (const ModuleRow& row : replanningModules()) listed.insert(objweave::ClassRegisterBase::normalizeName(row.name));
  for (const char* name : otherModules()) listed.insert(objweave::ClassRegisterBase::normalizeName(name));
  ASSERT_EQ(1u, census.count("Module"));
  EXPECT_EQ(census.at("Module"), listed) << "a module of the register is missing from the tables, or a name is stale";
}

// Over a few seeds the generator draws every shape, each plant only some of
// them; a size asks for about that many backlog operations.
TEST_F(ReplanningModules, TheGeneratorDrawsEveryShapeOnSomeSeedsAndEverySize) {
  std::map<std::string, int> plantsWith;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const std::string dir = "plant-" + std::to_string(seed);
    plancheck::generatePlant(seed, dir);
    const plancheck::PlanInput input = plancheck::readPlanInput(dir + "/input");
    std::set<std::string> shapes;
    for (const Json::Value& resource : input.resources["furnaceResources"]) {
      if (resource.isMember("maxBatchSize")) shapes.insert("furnace");
    }
    for (const Json::Value& resource : input.resources["singleResources"]) {
      if (!resource["tags"].empty()) shapes.insert("outsourcing");
      if (resource.get("dynamicSetupandCleanupDurationLogic", "").asString() != "Dynamic") continue;
      shapes.insert("changeover");
      for (const Json::Value& type : resource["subTaskTypes"]) {
        if (type.asString() == "cleanupSchedule") shapes.insert("changeover with cleanups");
      }
    }
    if (!input.combinations.empty()) shapes.insert("combination");
    if (!input.resources["continuousResources"].empty()) shapes.insert("continuous resource");
    for (const Json::Value& operation : input.operations) {
      if (operation.get("connType", "").asString() == "SSEE" && operation["operationCode"].asString() == "heat") {
        shapes.insert("SSEE heat");
      }
      for (const Json::Value& candidate : operation["operationOnResource"]) {
        if (candidate.isMember("connId")) shapes.insert("linked line");
      }
    }
    const Json::Value conf = plancheck::readJsonFile(dir + "/conf.json");
    if (conf["modules"][0]["confLoader"]["endTime"].asString() != "2026-01-10 00:00:00") shapes.insert("tight horizon");
    EXPECT_GT(8u, shapes.size()) << seed;
    for (const std::string& shape : shapes) ++plantsWith[shape];
    // The cancellation file names frozen parts and parts handed back, each
    // an input sub-operation.
    std::set<std::string> fixed;
    for (const std::string& kind : input.resources.getMemberNames()) {
      for (const Json::Value& resource : input.resources[kind]) {
        for (const Json::Value& element : resource["fixedSchedules"]) {
          for (const std::string& type : element.getMemberNames()) fixed.insert(element[type]["operationId"].asString());
        }
      }
    }
    std::set<std::string> parts;
    for (const Json::Value& operation : input.operations) {
      if (operation.isMember("parentId")) parts.insert(operation["operationId"].asString());
    }
    for (const Json::Value& id : plancheck::readJsonFile(dir + "/cancellations.json", Json::Value(Json::arrayValue))) {
      EXPECT_TRUE(parts.count(id.asString())) << seed << ": " << id.asString();
      ++plantsWith[fixed.count(id.asString()) ? "frozen part cancelled" : "part handed back"];
    }
  }
  for (const char* shape :
       {"furnace", "changeover", "changeover with cleanups", "outsourcing", "combination", "SSEE heat", "tight horizon",
        "linked line", "continuous resource", "frozen part cancelled", "part handed back"}) {
    EXPECT_LT(0, plantsWith[shape]) << shape;
  }
  for (const int size : {10, 1000}) {
    plancheck::PlantOptions options;
    options.operations = size;
    plancheck::generatePlant(5, "sized", options);
    const Json::Value backlog = plancheck::readJsonFile("sized/input/operationsNeedSchedule.json");
    EXPECT_LE(size * 9 / 10, static_cast<int>(backlog.size())) << size;
    EXPECT_GE(size + 20, static_cast<int>(backlog.size())) << size;
    fs::remove_all("sized");
  }
}

// A fixed piece that names a top-level operation: the whole operation frozen.
struct WholeFrozen {
  const char* operation;
  const char* resource;
  const char* begin;
  const char* end;
};

// A plant: a folder with "conf.json" and "input/", and whether a frozen
// piece is added to its input (the glass line has none of its own); or,
// with a seed, the plant the generator draws from it. `wholeFrozen` adds a
// fixed piece that freezes a whole operation.
struct Plant {
  const char* name;
  const char* folder;  // relative to the source tree; null for a generated plant
  bool addFrozenCut;
  unsigned seed = 0;
  const WholeFrozen* wholeFrozen = nullptr;
};

struct Case {
  Plant plant;
  const char* direction;
  const char* module = nullptr;  // the one module to run after the feedback row; null: every one
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.plant.name) + "_" + info.param.direction;
  if (info.param.module) name += std::string("_") + info.param.module;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class ReplanningModuleRuns : public testsupport::TempDirTest, public ::testing::WithParamInterface<Case> {
 protected:
  // Stages the case's plant in `dir` with the chain's middle steps replaced
  // by `steps`, in the case's direction.
  void stage(const std::string& dir, const Json::Value& steps) const {
    const Plant& plant = GetParam().plant;
    std::string source = std::string(APS_SOURCE_DIR) + "/" + (plant.folder ? plant.folder : "");
    if (!plant.folder) {
      source = tempDir() + "/generated";
      // The plants these cases pin were drawn before linked lines, the
      // shapes of cutting steps and the demand, changeover and
      // resource side's further shapes, and the further keys of the
      // records, the operations and the resource records and rows.
      plancheck::PlantOptions pinned;
      pinned.linkedLines = false;
      pinned.cutShapes = false;
      pinned.demandShapes = false;
      pinned.resourceShapes = false;
      pinned.recordKeys = false;
      pinned.resourceKeys = false;
      pinned.operationKeys = false;
      if (!fs::exists(source)) plancheck::generatePlant(plant.seed, source, pinned);
    }
    stageChain(source, dir, GetParam().direction, steps);
    if (GetParam().plant.addFrozenCut) addFrozenCut(dir + "/input");
    if (GetParam().plant.wholeFrozen) freezeWhole(dir + "/input", *GetParam().plant.wholeFrozen);
  }

  // Adds `whole`'s fixed piece to its resource's record.
  static void freezeWhole(const std::string& input, const WholeFrozen& whole) {
    Json::Value resources = plancheck::readJsonFile(input + "/resource.json");
    bool found = false;
    for (Json::Value& resource : resources["singleResources"]) {
      if (resource["resourceId"].asString() != whole.resource) continue;
      Json::Value piece;
      piece["processSchedule"]["operationId"] = whole.operation;
      Json::Value slot;
      slot["timeBegin"] = whole.begin;
      slot["timeEnd"] = whole.end;
      piece["processSchedule"]["occupyTime"].append(slot);
      resource["fixedSchedules"].append(piece);
      found = true;
    }
    ASSERT_TRUE(found) << whole.resource;
    writeJson(input + "/resource.json", resources);
  }

  // Half of WO-3-CUT (5 of 10), frozen on CUT at 08:00 to 10:00 on the
  // first day: the cut comes before the coating step.
  static void addFrozenCut(const std::string& input) {
    Json::Value resources = plancheck::readJsonFile(input + "/resource.json");
    for (Json::Value& resource : resources["singleResources"]) {
      if (resource["resourceId"].asString() != "CUT") continue;
      resource["fixedSchedules"].append(testsupport::parseJson(
          R"({"processSchedule": {"operationId": "WO-3-CUT-F", "occupyTime":
              [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 10:00:00"}]}})"));
    }
    writeJson(input + "/resource.json", resources);
    Json::Value operations = plancheck::readJsonFile(input + "/operation.json");
    for (const Json::Value& operation : operations) {
      if (operation["operationId"].asString() != "WO-3-CUT") continue;
      Json::Value piece = operation;
      piece["operationId"] = "WO-3-CUT-F";
      piece["parentId"] = "WO-3-CUT";
      piece["quantity"] = 5;
      piece.removeMember("nextOperationId");
      piece.removeMember("prevOperationId");
      operations.append(piece);
      break;
    }
    writeJson(input + "/operation.json", operations);
  }

  static Json::Value step(const char* name, const char* settings) {
    Json::Value one;
    one[name] = testsupport::parseJson(settings);
    return one;
  }

  // Runs the staged folder `dir` and judges it: a refused run names the
  // module and the direction; a run that ends passes the checker (failure
  // reasons and figures apart for a row that takes work off on purpose) and,
  // given what was placed before the module, still places all of it.
  void judge(const std::string& dir, const ModuleRow& row, const plancheck::PlanInput& input,
             const Json::Value* before) const {
    const scenario::RunOutcome run = scenario::runScheduler(dir);
    if (run.status != "{\"status\":1}") {
      EXPECT_EQ("{\"status\":-1}", run.status);
      EXPECT_TRUE(scenario::hasErrorLine(run.errorLog, {row.name, GetParam().direction}))
          << "a refused run names the module and the direction:\n"
          << run.errorLog;
      return;
    }
    const Json::Value result = plancheck::readJsonFile(dir + "/output/result.json");
    std::vector<std::string> violations = plancheck::checkPlan(result, input);
    if (!row.keepsPlaced) {
      violations.erase(std::remove_if(violations.begin(), violations.end(),
                                      [](const std::string& line) {
                                        return line.find("failure reason") != std::string::npos ||
                                               line.rfind("kpi ", 0) == 0 || line.rfind("forward plan ", 0) == 0;
                                      }),
                       violations.end());
    }
    EXPECT_EQ(std::vector<std::string>(), violations);
    if (!row.keepsPlaced || !before) return;
    EXPECT_EQ(std::vector<std::string>(), plancheck::checkKeptPlacements(*before, result, input))
        << "placed by solver4Rule, unplaced after the module";
  }
};

TEST_P(ReplanningModuleRuns, EachModuleGivesACheckedPlanKeepingFrozenAndPlacedWorkOrRefusesTheDirection) {
  Json::Value solverOnly(Json::arrayValue);
  solverOnly.append(step("solver4Rule", "{}"));
  stage("base", solverOnly);
  const scenario::RunOutcome base = scenario::runScheduler("base");
  ASSERT_EQ("{\"status\":1}", base.status) << base.errorLog;
  const plancheck::PlanInput input = plancheck::readPlanInput("base/input");
  const Json::Value baseResult = plancheck::readJsonFile("base/output/result.json");
  ASSERT_EQ(std::vector<std::string>(), plancheck::checkPlan(baseResult, input));

  for (const ModuleRow& row : replanningModules()) {
    SCOPED_TRACE(row.name);
    Json::Value steps(Json::arrayValue);
    if (row.place == Place::afterSolver) steps.append(step("solver4Rule", "{}"));
    steps.append(step(row.name, row.settings));
    if (row.place == Place::beforeSolver) steps.append(step("solver4Rule", "{}"));
    const std::string dir = row.name;
    stage(dir, steps);
    judge(dir, row, input, row.place == Place::afterSolver ? &baseResult : nullptr);
  }
}

// WO-106-MILL frozen whole between its cut and its hardening.
const WholeFrozen kWholeMill = {"WO-106-MILL", "MILL", "2026-01-06 06:00:00", "2026-01-06 14:00:00"};

// Generated plant 387 (the first shapes only) with a horizon that ends at
// noon of its third day, scored by idle time: a decoded order can leave
// WO-3-S1 without room, and such a plan scores better than the start plan. "greedySolver" keeps what
// "solver4Rule" placed, unit by unit, and whatever it leaves says why.
TEST_F(ReplanningModules, GreedySolverPlacesAsMuchOfEveryOperationAsItsStartPlan) {
  plancheck::PlantOptions firstShapes;
  firstShapes.laterShapes = false;
  plancheck::generatePlant(387, "generated", firstShapes);
  const Json::Value solver = testsupport::parseJson(R"({"solver4Rule": {}})");
  const Json::Value greedy = testsupport::parseJson(
      R"({"greedySolver": {"solutionCount": 8, "iteratorCount": 3, "target": "minimizeIdleTime"}})");
  std::vector<Json::Value> results;
  for (const bool withGreedy : {false, true}) {
    const std::string dir = withGreedy ? "greedy" : "base";
    Json::Value steps(Json::arrayValue);
    steps.append(solver);
    if (withGreedy) steps.append(greedy);
    Json::Value conf = stageChain("generated", dir, "Positive", steps);
    conf["modules"][0]["confLoader"]["endTime"] = "2026-01-07 12:00:00";
    writeJson(dir + "/conf.json", conf);
    const scenario::RunOutcome run = scenario::runScheduler(dir);
    ASSERT_EQ("{\"status\":1}", run.status) << run.errorLog;
    results.push_back(plancheck::readJsonFile(dir + "/output/result.json"));
  }
  const plancheck::PlanInput input = plancheck::readPlanInput("base/input");
  EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(results[1], input));
  EXPECT_EQ(10, plancheck::outcomeOf(results[0], "WO-3-S1").units) << "the plan to keep places WO-3-S1";
  for (const Json::Value& id : input.backlog) {
    EXPECT_LE(plancheck::outcomeOf(results[0], id.asString()).units,
              plancheck::outcomeOf(results[1], id.asString()).units + 1e-9)
        << id.asString() << " places less after the greedy solver";
  }
}

// The local search on a small plant whose press changes over between two
// products by a table ("Dynamic") and holds a frozen piece (T-1, 11:30 to
// 12:00 on the first day) amid its other work. After a plan in either
// direction, each evaluation function draws the work and one of the four
// optimisers moves it, every optimiser in at least two rows: the run passes
// the whole-plan checker (the frozen piece where the input put it, nothing
// written on no resource) and leaves placed all that "solver4Rule" placed.
TEST_F(ReplanningModules, LocalSearchKeepsFrozenAndPlacedWorkUnderEveryScoreAndOptimizer) {
  struct Row {
    const char* evaluation;
    const char* optimizer;
  };
  const Row rows[] = {
      {"evaluationFunctionForDueDate", "optimizerForDueDate"},
      {"evaluationFunctionForHasGapWithPrevOperation", "optimizerForHasGapWithPrevOperation"},
      {"evaluationFunctionForSwitchTask", "optimizerForSwitchTask"},
      {"evaluationFunctionForWaitingMaterial", "optimizerForWaitingMaterial"},
      {"evaluationFunctionForInventory", "optimizerForSwitchTask"},
      {"personalOrDeviceUtilizationRate", "optimizerForHasGapWithPrevOperation"},
      {"productionCycle", "optimizerForWaitingMaterial"},
      {"residenceTime", "optimizerForDueDate"},
      {"specBoundaries", "optimizerForHasGapWithPrevOperation"},
  };
  const std::string plant = std::string(APS_SOURCE_DIR) + "/testing/scenarios/frozen-changeover";
  const Json::Value solver = testsupport::parseJson(R"({"solver4Rule": {}})");
  for (const char* direction : {"Positive", "Reverse"}) {
    const std::string base = std::string("base-") + direction;
    Json::Value solverOnly(Json::arrayValue);
    solverOnly.append(solver);
    stageChain(plant, base, direction, solverOnly);
    const scenario::RunOutcome solved = scenario::runScheduler(base);
    ASSERT_EQ("{\"status\":1}", solved.status) << solved.errorLog;
    const plancheck::PlanInput input = plancheck::readPlanInput(base + "/input");
    const Json::Value before = plancheck::readJsonFile(base + "/output/result.json");
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.evaluation) + " draws, " + row.optimizer + " moves, " + direction);
      Json::Value evaluation;
      evaluation[row.evaluation] = Json::Value(Json::objectValue);
      Json::Value optimizer;
      optimizer[row.optimizer] = Json::Value(Json::objectValue);
      Json::Value search;
      search["evaluationFunctions"].append(evaluation);
      search["optimizers"].append(optimizer);
      search["stopCountWithoutBatterSolutions"] = 5;
      Json::Value step;
      step["localOptimizer"] = search;
      Json::Value steps(Json::arrayValue);
      steps.append(solver);
      steps.append(step);
      const std::string dir = std::string(row.evaluation) + "-" + direction;
      stageChain(plant, dir, direction, steps);
      const scenario::RunOutcome run = scenario::runScheduler(dir);
      ASSERT_EQ("{\"status\":1}", run.status) << run.errorLog;
      const Json::Value after = plancheck::readJsonFile(dir + "/output/result.json");
      EXPECT_EQ(std::vector<std::string>(), plancheck::checkPlan(after, input));
      for (const Json::Value& id : input.backlog) {
        EXPECT_LE(plancheck::outcomeOf(before, id.asString()).units,
                  plancheck::outcomeOf(after, id.asString()).units + 1e-9)
            << id.asString() << " places less after the local search";
      }
    }
  }
}

// The records of `result` that hold work in time on no resource.
std::vector<std::string> workOnNoResource(const Json::Value& result) {
  std::vector<std::string> found;
  for (const Json::Value& workOrder : result["operations"]) {
    for (const Json::Value& unit : workOrder["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) {
        for (const Json::Value& schedule : record["schedules"]) {
          if (schedule["resourceIds"].empty() && !schedule["occupyTime"].empty()) {
            found.push_back(record.get("operationId", record["parentId"]).asString() + " " +
                            schedule["type"].asString() + " " + schedule["occupyTime"][0]["timeBegin"].asString());
          }
        }
      }
    }
  }
  return found;
}

// Post-processors of "solver4Rule" that place or move further work inside a
// placement, on generated plants with frozen pieces, their steps tagged
// "hot": "reduceInventory" (the later steps tagged) places their
// predecessors again backwards, "scheduleTogether" (the first steps tagged)
// brings their successors along. The plan passes the checker (frozen work
// where the input put it, every link kept), no placement is refused by the
// plans after its step went on, and no record holds work on no resource.
TEST_F(ReplanningModules, PostProcessorsKeepFrozenWorkLinksAndTheirOwnPlacement) {
  struct Row {
    const char* name;
    unsigned seed;
    bool firstSteps;  // which steps are tagged
    const char* step;
  };
  const Row rows[] = {
      {"reduceInventory", 1, false, R"({"reduceInventory": {"tags": ["hot"]}})"},
      {"scheduleTogether", 3, true, R"({"scheduleTogether": {"operationTagsWithNext": ["hot"]}})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string source = std::string("generated-") + row.name;
    plancheck::generatePlant(row.seed, source, plancheck::keptSeedOptions());
    Json::Value operations = plancheck::readJsonFile(source + "/input/operation.json");
    for (Json::Value& operation : operations) {
      const bool first = operation["operationId"].asString().find("-S0") != std::string::npos;
      if (first == row.firstSteps) operation["tags"].append("hot");
    }
    writeJson(source + "/input/operation.json", operations);
    Json::Value solver;
    Json::Value& chain = solver["solver4Rule"]["assignHelper"]["withSplit"]["postProcessors"];
    chain.append(testsupport::parseJson(row.step));
    chain.append(testsupport::parseJson(R"({"makeEffective": {}})"));
    Json::Value steps(Json::arrayValue);
    steps.append(solver);
    stageChain(source, row.name, "Positive", steps);
    const scenario::RunOutcome run = scenario::runScheduler(row.name);
    ASSERT_EQ("{\"status\":1}", run.status) << run.errorLog;
    EXPECT_FALSE(scenario::hasErrorLine(run.errorLog, {"schedule not added"})) << run.errorLog;
    const Json::Value result = plancheck::readJsonFile(std::string(row.name) + "/output/result.json");
    EXPECT_EQ(std::vector<std::string>(),
              plancheck::checkPlan(result, plancheck::readPlanInput(std::string(row.name) + "/input")));
    EXPECT_EQ(std::vector<std::string>(), workOnNoResource(result));
  }
}

const Plant kPlants[] = {
    {"frozen-successor", "testing/scenarios/frozen-successor", false},
    // Successors of frozen work held off by a minimum gap, a transport time
    // and an "SSEE" link, and a predecessor of frozen work.
    {"frozen-predecessor-gap", "testing/scenarios/frozen-predecessor-gap-reverse", false},
    {"example-plant", "examples/plant", false},
    {"example-plant-whole-operation-frozen", "examples/plant", false, 0, &kWholeMill},
    {"glass-line", "testing/scenarios/glass-line-lunmar", true},
    // Heats linked "SSEE" and held off by gaps, a combination of them, a
    // "Dynamic" resource with its changeovers and an outsourcing resource.
    {"generated-17", nullptr, false, 17},
    // Heats linked "SSEE", frozen parts of first steps, an outsourcing
    // resource beside late last steps.
    {"generated-22", nullptr, false, 22},
    {"generated-3", nullptr, false, 3},
    // Frozen pieces of a predecessor and its successor that the input puts
    // against their link: the plan answers only for what it places.
    {"generated-8", nullptr, false, 8},
    // "greedySolver" wrote a later share's piece first, so that a successor's
    // piece was read against the wrong share of its predecessor.
    {"generated-11", nullptr, false, 11},
    // "greedySolver" placed a predecessor's piece after the frozen piece of
    // its successor had begun.
    {"generated-122", nullptr, false, 122},
    // Candidates on a continuous resource, which the loader leaves out: one
    // operation keeps none, and every module plans the others or leaves
    // them with a reason.
    {"continuous-resource-candidates", "testing/scenarios/continuous-resource-candidates", false},
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Plant& plant : kPlants) {
    for (const char* direction : {"Positive", "Reverse"}) all.push_back({plant, direction});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Plants, ReplanningModuleRuns, ::testing::ValuesIn(cases()), caseName);

// The same modules after "feedbackModule", with reports made from the
// solver's plan as if the work went as planned (finished and running
// pieces, of operations placed whole and of split ones): the reports
// change nothing, and every module after them keeps each reported piece on
// its resource at its reported window (the checker judges the feedback
// file with the plan) and loses nothing the solver placed.
class FeedbackThenModuleRuns : public ReplanningModuleRuns {};

TEST_P(FeedbackThenModuleRuns, EachModuleKeepsTheReportedPiecesAndThePlacedWorkOrRefusesTheDirection) {
  Json::Value solverOnly(Json::arrayValue);
  solverOnly.append(step("solver4Rule", "{}"));
  stage("base", solverOnly);
  const scenario::RunOutcome base = scenario::runScheduler("base");
  ASSERT_EQ("{\"status\":1}", base.status) << base.errorLog;
  plancheck::PlanInput input = plancheck::readPlanInput("base/input");
  const Json::Value baseResult = plancheck::readJsonFile("base/output/result.json");
  input.feedback = plancheck::feedbackFromPlan(baseResult, input);
  ASSERT_LE(2u, input.feedback.size()) << "the plan has pieces to report on";

  std::vector<ModuleRow> rows = {{"feedbackModule", nullptr, Place::afterSolver, true}};
  // A second "feedbackModule" would read the same reports again, on
  // operations the first one split: the row above runs it once.
  for (const ModuleRow& row : replanningModules()) {
    if (row.place != Place::afterSolver || std::string(row.name) == "feedbackModule") continue;
    if (!GetParam().module || std::string(row.name) == GetParam().module) rows.push_back(row);
  }
  for (const ModuleRow& row : rows) {
    SCOPED_TRACE(row.name);
    Json::Value steps(Json::arrayValue);
    steps.append(step("solver4Rule", "{}"));
    steps.append(step("feedbackModule", "{}"));
    if (row.settings) steps.append(step(row.name, row.settings));
    const std::string dir = std::string("after-") + (row.settings ? row.name : "feedback");
    stage(dir, steps);
    writeJson(dir + "/input/feedback.json", input.feedback);
    judge(dir, row, input, &baseResult);
  }
}

std::vector<Case> feedbackCases() {
  std::vector<Case> all;
  const std::set<std::string> reported = {"frozen-successor", "example-plant", "generated-17", "generated-8",
                                           "generated-3"};
  for (const Plant& plant : kPlants) {
    if (!reported.count(plant.name)) continue;
    for (const char* direction : {"Positive", "Reverse"}) all.push_back({plant, direction});
  }
  // One module each, on the generated plant and direction that showed its
  // fault: "resourceMinimizationModule" and "overCapacityProductionModule",
  // undoing an attempt, merged the remainders the feedback left unplaced
  // back into their operations and lost why they found no room (and, with
  // them, which share a successor's piece follows);
  // "groupScheduleDetectiveModule" took down the work placed to end before
  // a reported piece and found no room for it again, leaving the reported
  // successor placed (on 112, work linked to the reported piece through a
  // share the report cut); on 85 and 124 its re-plan found no room for
  // work it had taken down, before reported work or with none near. On 9,
  // a report that cut a piece of a split operation left the pieces after
  // it linked by their former shares, so that the feedback placed a
  // predecessor's piece backwards against the wrong pieces and
  // "greedySolver" followed the same links.
  static const struct {
    const char* name;
    unsigned seed;
    const char* direction;
    const char* module;
  } single[] = {
      {"generated-11", 11, "Reverse", "resourceMinimizationModule"},
      {"generated-122", 122, "Positive", "overCapacityProductionModule"},
      {"generated-11", 11, "Positive", "groupScheduleDetectiveModule"},
      {"generated-112", 112, "Positive", "groupScheduleDetectiveModule"},
      {"generated-85", 85, "Reverse", "groupScheduleDetectiveModule"},
      {"generated-124", 124, "Positive", "groupScheduleDetectiveModule"},
      {"generated-9", 9, "Positive", "greedySolver"},
  };
  for (const auto& one : single) all.push_back({{one.name, nullptr, false, one.seed}, one.direction, one.module});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Plants, FeedbackThenModuleRuns, ::testing::ValuesIn(feedbackCases()), caseName);

}  // namespace
