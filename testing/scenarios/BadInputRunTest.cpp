// Runs of the built scheduler on the minimal plant with one fault put into
// its files. Each must fail the run as a planner can see it (status -1, exit
// code 255, an ERROR line naming the file and the key) and leave no result
// file that could pass for a plan.
#include <functional>
#include <string>
#include <vector>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "ScenarioRun.h"
#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace {

// Drives table tests: a test fills a vector of Case records and hands it, with the name of a
// scenario folder, to expectEachFailsTheRun. For each record that method stages a folder, enters
// it, calls the record's spoil function to put the fault in, leaves the folder and starts the
// scheduler on it. The process's current directory is the state the two sides share: the spoil
// functions name files such as "conf.json" relative to it, so they work only between those two
// directory changes. The outcome is then held against the record's error fragments and against
// checks common to all records.
class BadInputRun : public testsupport::TempDirTest {
 protected:
  struct Case {
    const char* name;
    // Called once, after staging and before the scheduler starts. It may hold references to locals
    // of the test body, since expectEachFailsTheRun returns before these go away, but not to
    // parameters of a helper that built it.
    std::function<void()> spoil;  // runs inside the staged folder
    std::vector<std::string> errorFragments;  // all on one ERROR line
    // A record that gives a fourth element replaces this whole list and does not add to it:
    // {"qebR"} asks for that one plug-in. A record that stops after the fragments gets the built
    // ones.
    std::vector<std::string> plugins = scenario::builtPlugins();  // installed in "plugins/"
  };

  // Replaces the first `from` in a file of the run folder; the fault must be
  // put in, or the case would test the unchanged plant.
  static void replaceIn(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readFile(path);
    // ASSERT_NE leaves only this function, which must therefore return void. The calling spoil
    // function carries on and the scheduler still runs, but the test is already marked as failed,
    // with the path and the text that was not found.
    ASSERT_NE(std::string::npos, text.find(from)) << path << " holds no " << from;
    // Since the first match is the one changed, `from` must be long enough to hit the intended
    // record first; indexes in the expected messages, such as [3].parentId, depend on it. `to` may
    // contain `from` again, because one replacement is made and the result is not searched anew.
    boost::algorithm::replace_first(text, from, to);
    writeFile(path, text);
  }

  // Runs each case on its own copy of the scenario folder `plant`.
  void expectEachFailsTheRun(const std::string& plant, const std::vector<Case>& cases) {
    const std::string source = std::string(APS_SCENARIO_DIR) + "/" + plant;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      // Adds the case's name to each failure reported in this round, those from replaceIn
      // included. The checks below are EXPECTs, so one failing case does not keep the later ones
      // from running.
      SCOPED_TRACE(c.name);
      // The index keeps the copies of one call apart, for example "minimal-0" and "minimal-1".
      // Counting restarts at 0 with each call, so two calls in one test need different plants, or
      // the second would meet folders that are already spoiled.
      const std::string dir = tempDir() + "/" + plant + "-" + std::to_string(i);
      scenario::stageRun(source, dir, c.plugins);
      // Must follow the staging, as the folder has to exist before it can be entered, and must
      // precede spoil(), whose paths are relative.
      fs::current_path(dir);
      c.spoil();
      // The scheduler is given its folder as an argument, so the test process need not stand in
      // it, and the next case starts from the same place as this one.
      fs::current_path(tempDir());

      const scenario::RunOutcome outcome = scenario::runScheduler(dir);
      // Compares the whole status text, so any further member or white space would count as a
      // failure. The error log is printed with it to show what the run really complained about.
      EXPECT_EQ("{\"status\":-1}", outcome.status) << outcome.errorLog;
      // On POSIX a parent sees only the low eight bits of an exit value, so -1 arrives as 255.
      EXPECT_EQ(255, outcome.exitCode);
      // Status and exit code are the same for every fault; this check is what tells the intended
      // failure from some other one, such as a broken staging.
      EXPECT_TRUE(scenario::hasErrorLine(outcome.errorLog, c.errorFragments))
          << "no ERROR line names all of the fault's fragments:\n" << outcome.errorLog;
      // Matters most for faults found late in the chain, such as a feedback report, where a plan
      // has already been made when the run fails.
      EXPECT_FALSE(fs::exists(dir + "/output/result.json")) << "a result file after a failed run";
    }
  }
};

TEST_F(BadInputRun, FailsTheRunNamingTheFileAndKey) {
  // Module indexes in the fragments count the chain from 0. The solver sits at index 3, so a fault
  // inside it is reported under modules.3, while a step inserted right behind it is reported under
  // modules.4.
  const std::vector<Case> cases = {
      {"malformed conf.json", [] { writeFile("conf.json", R"({"modules": [{"confLoader": {})"); },
       {"conf.json", "Line 1, Column"}},
      {"unknown module name", [] { replaceIn("conf.json", "\"solver4Rule\"", "\"solver4Rules\""); },
       {"conf.json.modules.3 solver4Rules miss register"}},
      {"split helper committing pieces without making them effective",
       [] {
         // Swaps the solver's empty settings for filled ones in the same place of the chain, so
         // the key stays modules.3. The neighbouring raw literals join into one JSON text without
         // line breaks.
         replaceIn("conf.json", R"({"solver4Rule": {}})",
                   R"({"solver4Rule": {"assignHelper": {"withSplit": {"postProcessors": [)"
                   R"({"makeEffective": {"justSetAssign": true}}]}}}})");
       },
       {"conf.json.modules.3.assignHelper.postProcessors.0.makeEffective.justSetAssign should be false"}},
      {"helper without split making a split effective",
       [] {
         // The counterpart of the case before: here makeEffective is left empty, and the expected
         // message shows that the missing justSetAssign does not pass as true. Neither expected
         // key contains the "withSplit" or "withoutSplit" level.
         replaceIn("conf.json", R"({"solver4Rule": {}})",
                   R"({"solver4Rule": {"assignHelper": {"withoutSplit": {"postProcessors": [)"
                   R"({"makeEffective": {}}]}}}})");
       },
       {"conf.json.modules.3.assignHelper.postProcessors.0.makeEffective.justSetAssign should be true"}},
      {"missing operation file", [] { fs::remove("input/operation.json"); },
       {"input/operation.json", "Can not open file"}},
      {"operation naming an unknown work order", [] { replaceIn("input/operation.json", "\"WO-2\"", "\"WO-9\""); },
       {"input/operation.json", "workOrderId", "WO-9"}},
      {"operation naming an unknown resource",
       [] { replaceIn("input/operation.json", "\"resourceId\": \"WELDER\"", "\"resourceId\": \"WELDR\""); },
       {"input/operation.json", "operationOnResource", "resourceId", "WELDR", "WO-1-WELD"}},
      {"routing cycle",
       [] { replaceIn("input/operation.json", "\"prevOperationId\": \"WO-1-CUT\"",
                      "\"prevOperationId\": \"WO-1-CUT\", \"nextOperationId\": \"WO-1-CUT\""); },
       {"input/operation.json", "prevOperationId/nextOperationId", "fulfillments has circle"}},
      {"operation without a work order",
       [] { replaceIn("input/operation.json", R"("workOrderId": "WO-2", "planUnitId": "WO-2-U1", )", ""); },
       {"input/operation.json", "[2].workOrderId", "WO-2-CUT"}},
      {"parent naming no operation",
       [] { replaceIn("input/operation.json", R"("operationId": "WO-2-WELD",)",
                      R"("operationId": "WO-2-WELD", "parentId": "WO-9",)"); },
       {"input/operation.json", "[3].parentId [WO-9]", "WO-2-WELD"}},
      {"parent that is no text",
       [] { replaceIn("input/operation.json", R"("operationId": "WO-2-WELD",)",
                      R"("operationId": "WO-2-WELD", "parentId": 7,)"); },
       {"input/operation.json", "[3].parentId should be a text", "WO-2-WELD"}},
      {"fixed piece naming no operation",
       [] { replaceIn("input/resource.json", R"("fixedSchedules": [])",
                      R"("fixedSchedules": [{"processSchedule": {"operationId": "WO-9-CUT", "occupyTime": )"
                      R"([{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 09:00:00"}]}}])"); },
       {"input/resource.json", "[SAW] fixedSchedules.[0].processSchedule.operationId [WO-9-CUT]"}},
      {"two fixed pieces of one kind for one operation on one resource",
       [] { replaceIn("input/resource.json", R"("fixedSchedules": [])",
                      R"("fixedSchedules": [)"
                      R"({"processSchedule": {"operationId": "WO-1-CUT", "occupyTime": )"
                      R"([{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 09:00:00"}]}},)"
                      R"({"processSchedule": {"operationId": "WO-1-CUT", "occupyTime": )"
                      R"([{"timeBegin": "2026-01-05 10:00:00", "timeEnd": "2026-01-05 11:00:00"}]}}])"); },
       {"input/resource.json", "[SAW] fixedSchedules.[1].processSchedule.operationId [WO-1-CUT]",
        "second processSchedule"}},
      {"main resource that takes no process",
       [] {
         // Leaves the resource with a valid list that lacks the one kind its operation needs. The
         // fault shows only when resource and operation are looked at together, hence both SAW and
         // WO-1-CUT in the fragments.
         replaceIn("input/resource.json", R"("subTaskTypes": ["processSchedule"])",
                   R"("subTaskTypes": ["setupSchedule"])");
       },
       {"input/resource.json", "resource [SAW] subTaskTypes lacks processSchedule", "WO-1-CUT"}},
      {"data loader listed twice",
       [] { replaceIn("conf.json", R"({"dataLoader": {"inputFolder": "./input"}},)",
                      R"({"dataLoader": {"inputFolder": "./input"}}, {"dataLoader": {"inputFolder": "./input"}},)"); },
       {"conf.json modules", "\"dataLoader\" runs a second time"}},
      // Values that parse but no plan can honour.
      {"horizon that ends before it begins",
       [] { replaceIn("conf.json", "\"endTime\": \"2026-01-31 00:00:00\"", "\"endTime\": \"2026-01-01 00:00:00\""); },
       {"conf.json", "modules.0.endTime [2026-01-01 00:00:00] lies before beginTime [2026-01-05 00:00:00]"}},
      {"negative fixed duration",
       [] { replaceIn("input/operation.json", "\"fixedDur\": \"02:00:00\"", "\"fixedDur\": \"-02:00:00\""); },
       {"input/operation.json", "fixedDur [-02:00:00] must not be negative"}},
      {"negative minimum gap",
       [] { replaceIn("input/operation.json", "\"prevOperationId\": \"WO-1-CUT\"",
                      "\"prevOperationId\": \"WO-1-CUT\", \"minTimeConstraint\": \"-00:00:01\""); },
       {"input/operation.json", "minTimeConstraint [-00:00:01] must not be negative"}},
      {"negative transport duration",
       [] {
         // Writes the file whole instead of using replaceIn, which would fail if the plant did not
         // already hold a text to replace.
         writeFile("input/transportationDuration.json",
                   R"([{"prevResourceId": "SAW", "nextResourceId": "WELDER", "dur": "-01:00:00"}])");
       },
       {"input/transportationDuration.json", "dur [-01:00:00] must not be negative"}},
      {"negative changeover",
       [] {
         // The line breaks inside this raw literal end up in the file, where JSON takes them as
         // white space. The duration belongs to "next", which is why the expected key is next.dur.
         writeFile("input/switchDurForProduct.json", R"([{"resourceGroupId": "*", "resourceId": "*",
             "prev": {"series": "*", "productId": "BRACKET"},
             "next": {"series": "*", "productId": "BRACKET", "dur": "-01:00:00"}}])");
       },
       {"input/switchDurForProduct.json", "next.dur [-01:00:00] must not be negative"}},
      {"negative work order quantity",
       [] { replaceIn("input/workorder.json", "\"id\": \"WO-2\",", "\"id\": \"WO-2\", \"quantity\": -1,"); },
       {"input/workorder.json", "quantity [-1] must not be negative"}},
      {"local search without its scores",
       [] { replaceIn("conf.json", R"({"solver4Rule": {}},)", R"({"solver4Rule": {}}, {"localOptimizer": {}},)"); },
       {"conf.json", "modules.4", "evaluationFunctions", "should be a object array"}},
      {"local search naming an unknown optimiser",
       [] {
         // "evaluationFunctions" is given as an empty list on purpose: without it the run would
         // stop at the complaint the previous case expects and never reach the optimiser's name.
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"localOptimizer": {"evaluationFunctions": [],)"
                   R"( "optimizers": [{"optimizerForNothing": {}}]}},)");
       },
       {"conf.json", "modules.4.optimizers.0 optimizerForNothing miss register"}},
      {"inventory-limit optimiser without the plug-in of its score",
       [] {
         // Same chain as the next case; the difference is the plug-in list. With qebR alone the
         // score evaluationFunctionForInventoryLimit is not registered, so the step fails on the
         // name.
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"localOptimizer": {"evaluationFunctions": [],)"
                   R"( "optimizers": [{"optimizerForInventoryLimit": {}}]}},)");
       },
       {"conf.json", "modules.4.optimizers.0 evaluationFunctionForInventoryLimit miss register"},
       {"qebR"}},
      {"inventory-limit optimiser without the limits its score reads",
       [] {
         // With the default plug-ins the score is found and the run gets one step further than in
         // the case before, to the file the score reads, which the plant lacks.
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"localOptimizer": {"evaluationFunctions": [],)"
                   R"( "optimizers": [{"optimizerForInventoryLimit": {}}]}},)");
       },
       {"conf.json", "Can not open file [input/inventoryLimit.json]"}},
      {"outsourcing naming an unknown resource order",
       [] {
         // The unknown name sits in a list inside the step's settings, so the expected key goes
         // down to the list position, strategies.0, and not just to the step.
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"outsourceDetectModule": {"sortStrategyForResource": )"
                   R"({"strategies": [{"fastest": {}}]}}},)");
       },
       {"conf.json", "modules.4.sortStrategyForResource.strategies.0 fastest miss register"}},
      {"work-in-process reduction given its tags as a text",
       [] {
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"reduceInventoryModule": {"operationTags": "中空"}},)");
       },
       {"conf.json.modules.4.operationTags should be a list"}},
      {"resource minimisation given its chain as a number",
       [] {
         // A value of the wrong type is reported by its key. The next case leaves the member out
         // altogether and expects another message, one that names the module, the missing member
         // and a resource.
         replaceIn("conf.json", R"({"solver4Rule": {}},)",
                   R"({"solver4Rule": {}}, {"resourceMinimizationModule": {"chainedModules": 5}},)");
       },
       {"conf.json.modules.4.chainedModules should be a object"}},
      {"resource minimisation without its chain",
       [] { replaceIn("conf.json", R"({"solver4Rule": {}},)", R"({"solver4Rule": {}}, {"resourceMinimizationModule": {}},)"); },
       {"resourceMinimizationModule", "\"chainedModules\" is missing", "[SAW]"}},
      {"work order given twice",
       [] {
         // Puts a second WO-1 in front of WO-2, so the records become WO-1, WO-1, WO-2 and the
         // repeated id stands at [1], the index in the message. Its empty "planUnits" keeps the id
         // as the only clash.
         replaceIn("input/workorder.json", R"({"id": "WO-2",)",
                   R"({"id": "WO-1", "productId": "BRACKET", "planUnits": []}, {"id": "WO-2",)");
       },
       {"filename:", "input/workorder.json [1].id Work aps::Order ID WO-1 Has More Than One!"}},
      {"file nested ten thousand deep",
       [] { writeFile("input/operation.json", std::string(10000, '[') + std::string(10000, ']')); },
       {"input/operation.json", "Exceeded stackLimit"}},
      {"text after the first JSON value",
       [] {
         // The first list takes columns 1 to 50 and a blank takes column 51, so the second "["
         // stands in column 52, the place the message must name. Changing the ids in this text
         // moves that column.
         writeFile("input/operationsNeedSchedule.json",
                   R"(["WO-1-CUT", "WO-1-WELD", "WO-2-CUT", "WO-2-WELD"] ["WO-1-CUT"])");
       },
       {"input/operationsNeedSchedule.json", "Line 1, Column 52"}},
  };
  expectEachFailsTheRun("minimal", cases);
}

// The settings of the continuous work-order-type step of the TorVen plug-in,
// in the solver's assign helper.
TEST_F(BadInputRun, TheWorkOrderTypeStepFailsTheRunNamingItsKey) {
  // Must match the text in the plant's conf.json character for character, blanks included, because
  // replaceIn searches for it as plain text.
  const std::string types = R"("workOrderTypes": [["A", "B", "C"]])";
  // Both indexes in workOrderTypes.1.3 count from 0: sequence 1 is A, B, C, B and its entry 3 is
  // the second B. C also stands in sequence 0, yet B is the type named, so repeats count within
  // one sequence. In the loop case A before B is accepted first, and sequence 1, B before A, is
  // the one refused for closing the loop.
  const std::vector<Case> cases = {
      {"negative tolerance",
       [] { replaceIn("conf.json", R"("toleranceDur": "00:30:00")", R"("toleranceDur": "-00:30:00")"); },
       {"conf.json", "modules.3", "toleranceDur [-00:30:00] must not be negative"}},
      {"type repeated next to itself",
       [&] { replaceIn("conf.json", types, R"("workOrderTypes": [["A", "A", "C"]])"); },
       {"conf.json", "modules.3", "workOrderTypes.0.1 [A] repeats a type of its sequence"}},
      {"type repeated later in its sequence",
       [&] { replaceIn("conf.json", types, R"("workOrderTypes": [["C"], ["A", "B", "C", "B"]])"); },
       {"conf.json", "modules.3", "workOrderTypes.1.3 [B] repeats a type of its sequence"}},
      {"two sequences that route a customer order's types in a loop",
       [&] { replaceIn("conf.json", types, R"("workOrderTypes": [["A", "B"], ["B", "A"]])"); },
       {"conf.json: continuousScheduleForWorkOrderType.workOrderTypes.1 [B, A] closes a routing loop: "
        "OP1 (A) -> OP2 (B) -> OP1"}},
  };
  expectEachFailsTheRun("continuous-types-rollback", cases);
}

// A chain without "confLoader" leaves the context without an operation
// order: the step that plans is named with the missing "confLoader".
TEST_F(BadInputRun, AChainWithoutConfLoaderNamesTheStepThatNeedsIt) {
  // Cuts the step out as text, from its opening brace up to the brace of "dataLoader", so the
  // comma between them goes too and the list stays valid JSON. This relies on "confLoader"
  // standing directly before "dataLoader": a step between them would be removed as well.
  const auto withoutConfLoader = [] {
    std::string text = readFile("conf.json");
    const std::size_t begin = text.find(R"({"confLoader")");
    const std::size_t end = text.find(R"({"dataLoader")");
    // Both positions are checked before they are used: std::string::erase throws when its start is
    // npos, and an end of npos would silently cut off the rest of the chain.
    ASSERT_NE(std::string::npos, begin);
    ASSERT_NE(std::string::npos, end);
    writeFile("conf.json", text.erase(begin, end - begin));
  };
  // Everything the message says after the module's name. Joined to that name it forms a single
  // fragment, so the named step and the reason must stand next to each other in the log.
  const std::string lacks =
      ": the chain lacks \"confLoader\" before this module: the context has no scheduling parameter "
      "(\"sortStrategyForOperation\") to plan with";
  expectEachFailsTheRun("minimal", {{"before solver4Rule", withoutConfLoader, {"module solver4Rule" + lacks}}});
  // The same cut works on this plant, as it looks for nothing but the two loader steps. Here the
  // step that needs the parameter is another module, so the name in the message changes with it.
  expectEachFailsTheRun("glass-line-lunmar",
                        {{"before LunMarProcessModule", withoutConfLoader, {"module LunMarProcessModule" + lacks}}});
}

// Combination records that would name a routing of their own, an unknown
// operation, linked operations or no quantity, read by the group detection
// after the first solve or by the combination pre-processing before it,
// and a furnace rule whose plug-in is not there.
TEST_F(BadInputRun, TheCombinationPlantFailsTheRunNamingTheFileAndKey) {
  const std::string groupFile = "input/groupOperations.json";
  // Common tail of the refusals for parentId and nextOperationId. The cases put the key and the
  // offending id in front of it, and expect the same words from both readers of the group file.
  const std::string routing = "is refused: a combination takes the routing links of its operations";
  // Builds a spoil function that adds members to the combination. onCombination with "parentId":
  // "K-TEMPER" turns "quantity": 200, into "quantity": 200, "parentId": "K-TEMPER", so `members`
  // must come without a comma at its end.
  const auto onCombination = [groupFile](const std::string& members) {
    // Captures by value because the function runs long after this call has returned, when the
    // reference `members` would no longer point to a living string.
    return [groupFile, members] { replaceIn(groupFile, R"("quantity": 200,)", R"("quantity": 200, )" + members + ","); };
  };
  // The group file read by the combination pre-processing before the solve.
  const auto readBeforeTheSolve = [] {
    // Inserts the reading step in front of the solver and keeps the solver itself. The file is
    // named without its "input/" folder here, while the messages show the full groupFile path.
    replaceIn("conf.json", R"({"solver4Rule": {}},)",
              R"({"preProcess4CombinationProduction": {"combinationOperationsFileName": "groupOperations.json"}},)"
              R"( {"solver4Rule": {}},)");
  };
  // Two edits in one spoil function: the chain is changed to read the group file early, then the
  // combination gets the faulty members. Without the first edit the fault would be met after the
  // solve instead.
  const auto preProcessed = [groupFile, readBeforeTheSolve](const std::string& members) {
    return [groupFile, members, readBeforeTheSolve] {
      readBeforeTheSolve();
      replaceIn(groupFile, R"("quantity": 200,)", R"("quantity": 200, )" + members + ",");
    };
  };
  const std::vector<Case> cases = {
      {"combination naming itself as its parent", onCombination(R"("parentId": "K-TEMPER")"),
       {groupFile, "[0].parentId [K-TEMPER] " + routing}},
      {"combination naming an operation as its parent", onCombination(R"("parentId": "WO-1-CUT")"),
       {groupFile, "[0].parentId [WO-1-CUT] " + routing}},
      {"combination naming a successor", onCombination(R"("nextOperationId": "WO-3-COAT")"),
       {groupFile, "[0].nextOperationId [WO-3-COAT] " + routing}},
      {"combination before the solve naming itself as its successor",
       preProcessed(R"("nextOperationId": "K-TEMPER")"), {groupFile, "[0].nextOperationId [K-TEMPER] " + routing}},
      {"combination before the solve naming no operation as its parent", preProcessed(R"("parentId": "WO-9")"),
       {groupFile, "[0].parentId [WO-9] " + routing}},
      {"combination naming an operation the run does not know",
       [groupFile] { replaceIn(groupFile, R"("WO-1-TEMPER")", R"("WO-9-TEMPER")"); },
       {groupFile, "[0].operations [WO-9-TEMPER] of combination [K-TEMPER] is no top-level operation of the backlog"}},
      {"combination before the solve of an operation and its successor",
       [groupFile, readBeforeTheSolve] {
         // WO-1-CUT takes the place of WO-2-TEMPER, so the combination holds WO-1-CUT and
         // WO-1-TEMPER, which follows it in the routing. Run as one, the combination would have to
         // wait for itself.
         readBeforeTheSolve();
         replaceIn(groupFile, R"("WO-2-TEMPER")", R"("WO-1-CUT")");
       },
       {groupFile, "[0].operations [WO-1-CUT] of combination [K-TEMPER] leads in the routing to its operation "
                   "[WO-1-TEMPER]"}},
      {"combination before the solve making nothing",
       [groupFile, readBeforeTheSolve] {
         // Zero is the boundary value: the quantity has to be more than 0, where other quantities
         // in these tests are refused only when negative.
         readBeforeTheSolve();
         replaceIn(groupFile, R"("quantity": 200,)", R"("quantity": 0,)");
       },
       {groupFile, "[0].quantity [0] of combination [K-TEMPER] must be more than 0"}},
      {"combination before the solve of an operation with frozen work",
       [readBeforeTheSolve] {
         readBeforeTheSolve();
         // Puts a new record at the head of the operation list: a piece of WO-1-TEMPER, tied to it
         // by parentId. The combination names the parent, so the frozen work has to be found
         // through the child. The edit needs the file to open its list with "[" and a line break.
         replaceIn("input/operation.json", "[\n",
                   R"([{"operationId": "WO-1-TEMPER-F", "parentId": "WO-1-TEMPER", "operationCode": "temper",)"
                   R"( "workOrderId": "WO-1", "planUnitId": "WO-1-U1", "quantity": 40, "operationOnResource":)"
                   R"( [{"resourceId": "FURNACE", "processDuration": {"fixedDur": "02:00:00"}}]},)"
                   "\n");
         // Fixes that piece from 08:00 to 10:00, the two hours its fixedDur gives. The long search
         // text also requires an empty "fixedSchedules", so no fixed work already there is
         // overwritten.
         replaceIn("input/resource.json", R"("maxBatchSize": 1, "subTaskTypes": ["processSchedule"], "fixedSchedules": [])",
                   R"("maxBatchSize": 1, "subTaskTypes": ["processSchedule"], "fixedSchedules": [{"processSchedule":)"
                   R"( {"operationId": "WO-1-TEMPER-F", "occupyTime": [{"timeBegin": "2026-01-05 08:00:00",)"
                   R"( "timeEnd": "2026-01-05 10:00:00"}]}}])");
       },
       {groupFile, "[0].operations [WO-1-TEMPER] of combination [K-TEMPER] holds frozen work on a resource's fixed "
                   "timeline"}},
      {"furnace rule of a plug-in that is not installed",
       [] {
         // The rule itself is well formed; it fails because this record installs only torVen,
         // which does not register specAmount. The message has to name the resource as well, since
         // the index alone says little to a planner.
         replaceIn("input/resource.json", R"("maxBatchSize": 1,)",
                   R"("maxBatchSize": 1, "furnaceAssembly": [{"specAmount": {"name": "hooks", "value": 5}}],)");
       },
       {"input/resource.json", "furnaceResources.[0].furnaceAssembly.0 specAmount miss register",
        "(resource:[FURNACE])"},
       {"torVen"}},
  };
  expectEachFailsTheRun("combination-production", cases);
}

// The customer line's own files: the rest changes, the heads matched to a
// filler, and the customer's rule file.
TEST_F(BadInputRun, TheCustomerLineFailsTheRunNamingTheFileAndKey) {
  // The value "-00:00:01" is one second below zero and its hours and minutes are both zero, so the
  // sign is lost if it is taken from the hours as a number. The other cases negate a value the
  // plant already holds.
  const std::vector<Case> cases = {
      {"negative rest change", [] { replaceIn("input/modifyCipOrSwitch.json", "\"00:10:00\"", "\"-00:00:01\""); },
       {"input/modifyCipOrSwitch.json", "[0].dur [-00:00:01] must not be negative"}},
      {"negative head duration",
       [] { replaceIn("input/resourceMatchingProduction.json", "\"dur\": \"00:06:00\"", "\"dur\": \"-00:06:00\""); },
       {"input/resourceMatchingProduction.json", "taskDurationEffective.dur [-00:06:00] must not be negative"}},
      {"negative head quantity",
       [] { replaceIn("input/resourceMatchingProduction.json", "\"quantity\": 1", "\"quantity\": -1"); },
       {"input/resourceMatchingProduction.json", "taskDurationEffective.quantity [-1] must not be negative"}},
      {"negative consolidation duration",
       [] { replaceIn("input/rules.json", "\"dur\": \"02:00:00\"", "\"dur\": \"-02:00:00\""); },
       {"input/rules.json", "dur [-02:00:00] must not be negative"}},
  };
  expectEachFailsTheRun("quexal-line", cases);
}

// The shop floor's reports, read by the feedback module after the plan:
// one that cannot be applied as it stands fails the run.
TEST_F(BadInputRun, AFeedbackReportThatCannotBeAppliedFailsTheRun) {
  // Builds a spoil function for a single report. `plant` is an optional further change to the
  // input and does nothing by default; `report` holds the remaining members as JSON text, without
  // a comma at either end.
  const auto reportingOn = [](const std::string& operation, const std::string& resource, const std::string& report,
                              const std::function<void()>& plant = [] {}) {
    // Copies all four parameters. They are references, and the default `plant` is a temporary that
    // is gone once the call is over, so capturing by reference would leave the function with
    // dangling ones.
    return [=] {
      plant();
      // Placed behind the solver so that the reports meet a finished plan; the expected messages
      // speak of pieces that plan holds or lacks.
      replaceIn("conf.json", R"({"solver4Rule": {}},)", R"({"solver4Rule": {}}, {"feedbackModule": {}},)");
      // The list has one element, so the messages of all cases built this way point to
      // feedback.json.[0].
      writeFile("input/feedback.json", "[{\"operationId\": \"" + operation + "\", \"resourceId\": \"" + resource +
                                           "\", " + report + "}]");
    };
  };
  const auto reporting = [&](const std::string& report) { return reportingOn("WO-1-CUT", "SAW", report); };
  // Takes day and time without year and month: window("05 07:00:00", "05 09:00:00") reports
  // WO-1-CUT on SAW as finished from 2026-01-05 07:00:00 to 2026-01-05 09:00:00.
  const auto window = [&](const std::string& begin, const std::string& end) {
    return reporting(R"("status": "finished", "processBeginTime": "2026-01-)" + begin +
                     R"(", "processEndTime": "2026-01-)" + end + "\"");
  };
  // WO-1-WELD waits for WO-1-CUT, which the backlog leaves out: it is not
  // planned.
  const auto weldLeftUnplanned = [] { writeFile("input/operationsNeedSchedule.json", R"(["WO-1-WELD", "WO-2-CUT"])"); };
  // WO-1-CUT-1, an input piece of WO-1-CUT that nothing fixes, is given back
  // to WO-1-CUT by the solver.
  const auto cutInTwoPieces = [] {
    // The search text is the end of an operation record, so the new piece becomes a record of its
    // own behind it. It is not fixed on any resource, which is what lets the solver give it back
    // to WO-1-CUT.
    replaceIn("input/operation.json", R"("01:30:00"}}]})",
              R"("01:30:00"}}]},)"
              R"( {"operationId": "WO-1-CUT-1", "parentId": "WO-1-CUT", "operationCode": "cut", "workOrderId": "WO-1",)"
              R"( "planUnitId": "WO-1-U1", "quantity": 4,)"
              R"( "operationOnResource": [{"resourceId": "SAW", "processDuration": {"fixedDur": "01:00:00"}}]})");
  };
  // Two reports in overlapping windows on SAW: the later one cannot hold
  // its window.
  const auto overlapping = [] {
    replaceIn("conf.json", R"({"solver4Rule": {}},)", R"({"solver4Rule": {}}, {"feedbackModule": {}},)");
    // WO-2-CUT_0 claims 09:00 to 10:00 and WO-1-CUT_0 claims 08:00 to 10:00. The report refused is
    // [0], although it is listed first: the earlier beginning takes the resource, not the earlier
    // place in the file.
    writeFile("input/feedback.json", R"([
        {"operationId": "WO-2-CUT_0", "resourceId": "SAW", "status": "finished",
         "processBeginTime": "2026-01-05 09:00:00", "processEndTime": "2026-01-05 10:00:00"},
        {"operationId": "WO-1-CUT_0", "resourceId": "SAW", "status": "finished",
         "processBeginTime": "2026-01-05 08:00:00", "processEndTime": "2026-01-05 10:00:00"}])");
  };
  // The report names WO-1-CUT while the message names WO-1-CUT_0, the planned piece it was applied
  // to. The four window cases share these fragments.
  const std::vector<std::string> outsideWorkingTime = {"input/feedback.json.[0] operation WO-1-CUT_0 on resource SAW",
                                                       "outside the working time of SAW"};
  // The two cases on the unplanned WO-1-WELD differ in their status and expect different messages:
  // "processing" with a quantity looks for a piece to split and finds none, "finished" is refused
  // on the operationId. The progress of 1.5 appears in the log with six decimals, as 1.500000.
  const std::vector<Case> cases = {
      {"a window before the resource's calendar opens", window("05 07:00:00", "05 09:00:00"), outsideWorkingTime},
      {"a window in the night between two shifts", window("06 02:00:00", "06 04:00:00"), outsideWorkingTime},
      {"a window across the end of a shift", window("05 16:00:00", "05 18:00:00"), outsideWorkingTime},
      {"a window after the last shift", window("08 09:00:00", "08 10:00:00"), outsideWorkingTime},
      {"two reports in one window on one resource", overlapping,
       {"input/feedback.json.[0] operation WO-2-CUT_0 on resource SAW",
        "[2026-01-05 09:00:00,2026-01-05 10:00:00] cannot be held", "taken on SAW by WO-1-CUT_0"}},
      {"a progress above one", reporting(R"("status": "processing", "operationProcess": 1.5)"),
       {"input/feedback.json.[0] operation WO-1-CUT_0 on resource SAW", "Feedback prosss value is:1.500000"}},
      {"a negative quantity", reporting(R"("status": "processing", "quantity": -5)"),
       {"input/feedback.json.[0].quantity [-5] must not be negative"}},
      {"part of an operation the plan left unplanned reported in process",
       reportingOn("WO-1-WELD", "WELDER", R"("status": "processing", "quantity": 4, "currentTime": "2026-01-05 10:00:00")",
                   weldLeftUnplanned),
       {"input/feedback.json.[0] operation WO-1-WELD on resource WELDER", "the plan holds no piece of it"}},
      {"an operation the plan left unplanned reported finished",
       reportingOn("WO-1-WELD", "WELDER", R"("status": "finished", "processEndTime": "2026-01-05 12:00:00")",
                   weldLeftUnplanned),
       {"input/feedback.json.[0].operationId [WO-1-WELD] is not planned"}},
      {"an input piece given back to its operation",
       reportingOn("WO-1-CUT-1", "SAW", R"("status": "processing", "quantity": 2, "currentTime": "2026-01-05 10:00:00")",
                   cutInTwoPieces),
       {"input/feedback.json.[0].operationId [WO-1-CUT-1] was given back to WO-1-CUT", "report on WO-1-CUT"}},
  };
  expectEachFailsTheRun("minimal", cases);
}

// A list element of an input file naming a class that no register holds (a
// misspelt spec class, here "numSpecs" for "numSpec"): dropped, the record
// would be planned without it.
TEST_F(BadInputRun, AClassNoRegisterHoldsInAnyInputFileFailsTheRun) {
  // Has no comma at its end, so each use adds one when it inserts the text in front of further
  // members.
  const std::string misspelt = R"("spec": [{"numSpecs": {"name": "单挂点挂钩数量", "key": "capacity", "value": 1}}])";
  expectEachFailsTheRun(
      "minimal",
      {
          {"a work order's spec",
           [&] { replaceIn("input/workorder.json", R"({"id": "WO-2",)", R"({"id": "WO-2", )" + misspelt + ","); },
           {"input/workorder.json.[1].spec.0 numSpecs miss register"}},
          {"a product's spec",
           [&] {
             replaceIn("input/product.json", R"("productId": "BRACKET",)",
                       R"("productId": "BRACKET", )" + misspelt + ",");
           },
           {"input/product.json.[0].spec.0 numSpecs miss register"}},
          {"a candidate's specs",
           [] {
             // A candidate calls its list "specs", where work orders and products call it "spec",
             // and the expected key follows that. The first candidate on WELDER belongs to the
             // second operation, hence [1].
             replaceIn("input/operation.json", R"("resourceId": "WELDER",)",
                       R"("resourceId": "WELDER", "specs": [{"numSpecs": {"name": "w", "value": 1}}],)");
           },
           {"input/operation.json.[1].operationOnResource.[0].specs.0 numSpecs miss register"}},
      });
  // A second call in the same test, with its own plant, because this group file belongs to the
  // combination plant. The different plant name keeps its folders apart from those of the first
  // call.
  expectEachFailsTheRun(
      "combination-production",
      {
          {"a combination's specs",
           [] {
             replaceIn("input/groupOperations.json", R"("quantity": 200,)",
                       R"("quantity": 200, "specs": [{"numSpecs": {"name": "w", "value": 1}}],)");
           },
           {"input/groupOperations.json.[0].specs.0 numSpecs miss register"}},
      });
}

}  // namespace
