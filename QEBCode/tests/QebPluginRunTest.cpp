// The plug-in as planners meet it: the built scheduler in a working folder of
// its own with "plugins/libqebR.so" and no other plug-in, and the chain
// program, which opens the plug-in the same way and shows what a chain
// leaves in its context. Each run is a child process, so the names the
// plug-in registers never reach this test binary's registers.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "PlanChecker.h"
#include "testsupport/Json.h"
#include "testsupport/Lines.h"
#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace {

// Kept as JSON text because the replanning test parses it and runs once per name, in this order.
const char kModules[] = "[\"autoAdjustThatOperationsOverDeliveryByDueDate\", "
                        "\"autoAdjustThatOperationsSatisfyDeliveryByLatestEnd\"]";

std::string compact(const Json::Value& json) {
  // An empty indentation makes the writer put the whole document on one line.
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, json);
}

// Every split piece of the result as "<parent> <resource> <begin>-<end>",
// one map entry per parent, pieces in result order.
std::map<std::string, std::string> piecesOf(const Json::Value& result) {
  std::map<std::string, std::string> pieces;
  for (const Json::Value& order : result["operations"]) {
    for (const Json::Value& unit : order["planUnits"]) {
      for (const Json::Value& record : unit["operations"]) {
        // Records without a parent are not split pieces and would have no key to be filed under.
        if (!record.isMember("parentId")) continue;
        for (const Json::Value& schedule : record["schedules"]) {
          if (schedule["type"].asString() != "processSchedule") continue;
          for (const Json::Value& slot : schedule["occupyTime"]) {
            // Appends one entry per occupied slot, each closed by ";", so a parent with several
            // pieces or slots yields a list that can be cut apart again. Only the first resource
            // of a schedule is named. A sample value is "SAW 2026-01-05 08:00:00-2026-01-05
            // 10:00:00;".
            pieces[record["parentId"].asString()] += schedule["resourceIds"][0].asString() + " " +
                                                     slot["timeBegin"].asString() + "-" + slot["timeEnd"].asString() +
                                                     ";";
          }
        }
      }
    }
  }
  return pieces;
}

// Helpers for laying out a plant, installing the plug-in, writing the chain and running a program.
// Their paths are relative, so they act on the current folder. A test that runs the scheduler more
// than once has to call clearOutputs in between, or it may read the results of the run before.
class QebPluginRun : public testsupport::TempDirTest {
 protected:
  struct Outcome {
    // Stays -1 when the shell could not be started or did not exit normally, so a comparison with
    // 0 fails in those cases too.
    int exitCode = -1;
    std::string out;
  };

  static void installPlugin() {
    // Copying a file does not create its folder, so the folder comes first. An existing folder is
    // accepted.
    fs::create_directories("plugins");
    fs::copy_file(APS_QEB_PLUGIN, "plugins/libqebR.so", fs::copy_options::overwrite_existing);
  }

  static void clearOutputs() {
    for (const char* path : {"output", "log.txt", "error_log.txt", "status.txt", "stdout.txt", "dump"}) {
      // Paths that do not exist are passed over, so this can also run before the first run. Input,
      // plug-in and conf.json are left in place.
      fs::remove_all(path);
    }
  }

  static Outcome run(const std::string& program) {
    // The program text goes through the shell, so arguments with special characters need their own
    // quotes.
    const int raw = std::system((program + " >stdout.txt 2>stderr.txt").c_str());
    Outcome outcome;
    if (raw != -1 && WIFEXITED(raw)) outcome.exitCode = WEXITSTATUS(raw);
    // All of standard output comes before all of standard error, so the order of lines between the
    // two streams is not kept.
    outcome.out = readFile("stdout.txt") + readFile("stderr.txt");
    return outcome;
  }

  // The example plant with the hanging-point rule on its furnace ("value":
  // hooks per load) and one hook needed by every lot.
  static void copyExamplePlant(double hooks) {
    // The trailing "/." copies the folder's contents, not the folder itself, into the current one.
    // The check after it needs a function that returns void.
    const std::string copy = std::string("cp -r '") + APS_EXAMPLE_PLANT + "/.' .";
    ASSERT_EQ(0, std::system(copy.c_str())) << copy;
    Json::Value resources = plancheck::readJsonFile("input/resource.json");
    // Elements are taken by reference, so the rule is added inside the document that is written
    // back below.
    for (Json::Value& furnace : resources["furnaceResources"]) {
      Json::Value rule;
      rule["specAmount"]["name"] = "hooks";
      rule["specAmount"]["value"] = hooks;
      furnace["furnaceAssembly"].append(rule);
    }
    writeFile("input/resource.json", compact(resources));
    Json::Value orders = plancheck::readJsonFile("input/workorder.json");
    for (Json::Value& order : orders) {
      Json::Value spec;
      // Key and name together form the amount key the rule looks up by default, so the rule above
      // needs no amountKey. No flag is added, so every lot counts for itself: a limit of 2 admits
      // two lots per load.
      spec["numSpec"]["name"] = "单挂点挂钩数量";
      spec["numSpec"]["key"] = "capacity";
      spec["numSpec"]["value"] = 1;
      order["spec"].append(spec);
    }
    writeFile("input/workorder.json", compact(orders));
  }

  // The plant's own chain with `module` (a name, or nothing) after the solver.
  static void writeChain(const std::string& module, const std::string& settings = "{}") {
    // Read from the example plant, not from the working folder, so a second call starts from the
    // plain chain and does not keep the module of the first.
    Json::Value conf = plancheck::readJsonFile(std::string(APS_EXAMPLE_PLANT) + "/conf.json");
    Json::Value modules(Json::arrayValue);
    for (const Json::Value& element : conf["modules"]) {
      modules.append(element);
      // The module has to follow the solver because it moves operations in a plan that already
      // exists. An empty name leaves the chain as it is.
      if (element.isMember("solver4Rule") && !module.empty()) {
        Json::Value added;
        Json::Reader().parse("{\"" + module + "\": " + settings + "}", added);
        modules.append(added);
      }
    }
    conf["modules"] = modules;
    writeFile("conf.json", compact(conf));
  }
};

TEST_F(QebPluginRun, TheSchedulerLoadsThePluginAndEitherNameReplansTheExamplePlantToACheckedPlan) {
  copyExamplePlant(2);
  installPlugin();
  Json::Value names;
  Json::Reader().parse(kModules, names);
  std::vector<std::string> results;
  for (const Json::Value& name : names) {
    SCOPED_TRACE(name.asString());
    // Without this, the second name could be judged by the files the first one left.
    clearOutputs();
    writeChain(name.asString());
    const Outcome outcome = run(APS_SCHEDULER);
    ASSERT_EQ(0, outcome.exitCode) << outcome.out << readFile("error_log.txt");
    EXPECT_EQ(R"({"status":1})", readFile("status.txt"));

    // The plug-in's groups come last, after the libraries' own, whole and
    // in order: the other lines of the same names are the libraries'.
    std::vector<std::string> groupLines;
    for (const std::string& line : testsupport::linesOf(outcome.out)) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      if (line.rfind("开始执行注册类:", 0) == 0 || line.rfind("结束执行注册类:", 0) == 0) groupLines.push_back(line);
    }
    // Fewer than four lines would put the iterator below before the start of the vector, so the
    // test must stop here.
    ASSERT_LE(4u, groupLines.size());
    EXPECT_EQ((std::vector<std::string>{"开始执行注册类:BatchLimitRule", "结束执行注册类:BatchLimitRule",
                                        "开始执行注册类:Module", "结束执行注册类:Module"}),
              std::vector<std::string>(groupLines.end() - 4, groupLines.end()))
        << outcome.out;

    const std::string log = readFile("log.txt");
    EXPECT_NE(std::string::npos, log.find(name.asString())) << "the module's own name starts its run";
    EXPECT_NE(std::string::npos, log.find("INFO  - 贴最晚结束时间倒排失败工序:")) << log;
    EXPECT_NE(std::string::npos, log.find("INFO  - 贴最晚结束时间倒排成功工序:WO-")) << "something moved\n" << log;
    EXPECT_EQ(std::string::npos, readFile("error_log.txt").find("ERROR")) << readFile("error_log.txt");

    const Json::Value result = plancheck::readJsonFile("output/result.json");
    const plancheck::PlanInput input = plancheck::readPlanInput("input");
    // Each broken rule becomes a failure of its own, and an empty list passes.
    for (const std::string& violation : plancheck::checkPlan(result, input)) ADD_FAILURE() << violation;
    // No furnace load needs more than its two hooks.
    std::map<std::string, int> loads;
    // Lots in one load share furnace, begin and end, so their piece texts are equal. Counting
    // equal texts across all parents gives the lots per load, and with one hook per lot also the
    // hooks used.
    for (const auto& entry : piecesOf(result)) {
      std::size_t at = 0;
      // Every piece ends with ";", so the text between two marks is one piece and the search fails
      // exactly after the last one.
      for (std::size_t end; (end = entry.second.find(';', at)) != std::string::npos; at = end + 1) {
        const std::string piece = entry.second.substr(at, end - at);
        if (piece.rfind("FURNACE ", 0) == 0) ++loads[piece];
      }
    }
    ASSERT_FALSE(loads.empty());
    // The largest load must be exactly 2: a 3 would break the hook limit, and a 1 would mean that
    // no load was shared, so the limit was not put to use.
    int largest = 0;
    for (const auto& load : loads) largest = std::max(largest, load.second);
    EXPECT_EQ(2, largest) << "loads form, but of two lots at most";
    results.push_back(readFile("output/result.json"));
  }
  // Both entries exist here, since a run that fails an assertion leaves the test before this line.
  // The result files are compared as whole texts.
  EXPECT_TRUE(results[0] == results[1]) << "both names plan alike";
}

TEST_F(QebPluginRun, ReplansSuccessorsFirstAndUndoesAMoveThatWouldStartEarlier) {
  // CUT feeds WELD; LATE can go on the fast SAW or the slow SAW2, which only
  // works before dawn: placed forwards on the SAW, backwards the module
  // prefers SAW2 (higher priority) and would start it before it began.
  fs::create_directories("input");
  // Forwards, the shortest duration wins, so LATE takes the SAW with one hour over SAW2 with four.
  // The module sorts by highest priority instead and tries SAW2 with 5 before the SAW with 1.
  writeFile("conf.json", R"({"modules": [
    {"confLoader": {"scheduleDirection": "Positive", "operationAssignStrategy": "EarliestAvailable",
      "resourceSelectionStrategy": [{"processDurMinimize": {}}],
      "beginTime": "2026-01-05 00:00:00", "endTime": "2026-01-31 00:00:00",
      "inputFolder": "./input", "outputFolder": "./output"}},
    {"dataLoader": {"inputFolder": "./input"}},
    {"ruleLoader": {}},
    {"solver4Rule": {}},
    {"autoAdjustThatOperationsSatisfyDeliveryByLatestEnd": {
      "sortStrategyForResource": {"strategies": [{"highestPriority": {}}]}}},
    {"resultDumper": {"resultFile": "result.json"}}]})");
  // LATE belongs to another work order and has no neighbours, so its move can be refused without
  // touching CUT and WELD.
  writeFile("input/operation.json", R"([
    {"operationId": "CUT", "operationCode": "cut", "workOrderId": "WO-1", "planUnitId": "WO-1-U1", "quantity": 1,
     "nextOperationId": "WELD",
     "operationOnResource": [{"resourceId": "SAW", "processDuration": {"fixedDur": "02:00:00"}}]},
    {"operationId": "WELD", "operationCode": "weld", "workOrderId": "WO-1", "planUnitId": "WO-1-U1", "quantity": 1,
     "prevOperationId": "CUT",
     "operationOnResource": [{"resourceId": "WELDER", "processDuration": {"fixedDur": "03:00:00"}}]},
    {"operationId": "LATE", "operationCode": "cut", "workOrderId": "WO-2", "planUnitId": "WO-2-U1", "quantity": 1,
     "operationOnResource": [
       {"resourceId": "SAW", "priority": 1, "processDuration": {"fixedDur": "01:00:00"}},
       {"resourceId": "SAW2", "priority": 5, "processDuration": {"fixedDur": "04:00:00"}}]}])");
  writeFile("input/operationsNeedSchedule.json", R"(["CUT", "WELD", "LATE"])");
  writeFile("input/product.json", R"([{"productId": "BRACKET", "type": "FinishedProduct"}])");
  writeFile("input/rules.json", "[]");
  writeFile("input/workorder.json", R"([
    {"id": "WO-1", "productId": "BRACKET", "planUnits": [{"planUnitId": "WO-1-U1"}]},
    {"id": "WO-2", "productId": "BRACKET", "planUnits": [{"planUnitId": "WO-2-U1"}]}])");
  // The second day's end, 17:00 on the 6th, is the latest moment SAW and WELDER can work, and the
  // backward positions expected below are counted from it.
  const char kDays[] = R"([
       {"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 17:00:00"},
       {"timeBegin": "2026-01-06 08:00:00", "timeEnd": "2026-01-06 17:00:00"}])";
  // SAW2 is open only from 00:00 to 06:00 on the 5th. Four hours there begin at 02:00 at the
  // latest, earlier than the 10:00 at which LATE starts forwards, so that move has to be undone.
  writeFile("input/resource.json", std::string(R"({"singleResources": [
    {"resourceId": "SAW", "resourceCode": "SAW", "subTaskTypes": ["processSchedule"], "fixedSchedules": [],
     "availableTimes": )") + kDays + R"(},
    {"resourceId": "WELDER", "resourceCode": "WELDER", "subTaskTypes": ["processSchedule"], "fixedSchedules": [],
     "availableTimes": )" + kDays + R"(},
    {"resourceId": "SAW2", "resourceCode": "SAW2", "subTaskTypes": ["processSchedule"], "fixedSchedules": [],
     "availableTimes": [{"timeBegin": "2026-01-05 00:00:00", "timeEnd": "2026-01-05 06:00:00"}]}]})");
  installPlugin();

  // The forward plan alone, for what an undone move must give back.
  const std::string withModule = readFile("conf.json");
  Json::Value forward = testsupport::parseJson(withModule);
  Json::Value modules(Json::arrayValue);
  for (const Json::Value& element : forward["modules"]) {
    // Drops only the module and keeps every other setting, so the two runs differ in nothing but
    // the backward step.
    if (!element.isMember("autoAdjustThatOperationsSatisfyDeliveryByLatestEnd")) modules.append(element);
  }
  forward["modules"] = modules;
  writeFile("conf.json", compact(forward));
  ASSERT_EQ(0, run(APS_SCHEDULER).exitCode) << readFile("error_log.txt");
  const std::map<std::string, std::string> before = piecesOf(plancheck::readJsonFile("output/result.json"));
  // These two positions are the premise of the test: if LATE did not start at 10:00 on the SAW,
  // the comparison after the second run would not show an undone move.
  ASSERT_EQ("SAW 2026-01-05 08:00:00-2026-01-05 10:00:00;", before.at("CUT"));
  ASSERT_EQ("SAW 2026-01-05 10:00:00-2026-01-05 11:00:00;", before.at("LATE"));

  clearOutputs();
  writeFile("conf.json", withModule);
  const Outcome outcome = run(APS_SCHEDULER);
  ASSERT_EQ(0, outcome.exitCode) << outcome.out << readFile("error_log.txt");
  const std::map<std::string, std::string> after = piecesOf(plancheck::readJsonFile("output/result.json"));
  EXPECT_EQ(before.at("LATE"), after.at("LATE")) << "the refused move is undone exactly";
  // Three hours back from 17:00 is 14:00. CUT then needs its two hours before that, 12:00 to
  // 14:00.
  EXPECT_EQ("WELDER 2026-01-06 14:00:00-2026-01-06 17:00:00;", after.at("WELD")) << "to its latest end";
  EXPECT_EQ("SAW 2026-01-06 12:00:00-2026-01-06 14:00:00;", after.at("CUT")) << "right before its successor";

  const std::vector<std::string> log = testsupport::linesOf(readFile("log.txt"));
  std::vector<std::string> told;
  for (const std::string& line : log) {
    for (const char* prefix : {"贴最晚结束时间倒排失败工序:", "贴最晚结束时间倒排成功工序:"}) {
      const std::size_t at = line.find(prefix);
      // Keeps the message from its prefix up to the last " [", which drops the log's own text on
      // both sides and leaves the operation list with its commas.
      if (at != std::string::npos) told.push_back(line.substr(at, line.rfind(" [") - at));
    }
  }
  // The order inside the second message matters: CUT can only be placed against WELD's new start,
  // so WELD has to be moved first.
  EXPECT_EQ((std::vector<std::string>{"贴最晚结束时间倒排失败工序:LATE,", "贴最晚结束时间倒排成功工序:WELD,CUT,"}), told)
      << "the successor first";
  const plancheck::PlanInput input = plancheck::readPlanInput("input");
  for (const std::string& violation : plancheck::checkPlan(plancheck::readJsonFile("output/result.json"), input)) {
    ADD_FAILURE() << violation;
  }
}

// WO-1: A (15, made in loads of 5 on RA) feeds B ("EE", an hour's gap),
// which feeds C; a third of C is frozen on S1 three days on. Backwards, B
// and A move toward C's frozen piece, B in loads of its own, whole or on a
// resource the module prefers; what moves and what is put back keeps every
// piece's link to the pieces of its neighbours.
TEST_F(QebPluginRun, ABackwardMoveStandsOnlyWhereEveryPieceKeepsItsLinks) {
  struct Case {
    const char* name;
    // Replaces each DUR in the operation texts. With 12 minutes per unit a load of 5 takes one
    // hour and all 15 take three; with the fixed hour, every load takes one hour whatever its
    // size.
    const char* duration;    // "processDuration" of every candidate
    const char* bResources;  // B's "operationOnResource"
    // Begins with a comma, because it is appended after the last member of C.
    const char* cBounds;     // extra members of C
    // With 1, RA is open only on the 5th from 08:00 to 16:00, so A cannot follow B to a later day.
    int aDays = 5;           // RA works from the 5th on this many days
  };
  const std::vector<Case> cases = {
      {"B in loads, C held back", R"({"fixedDur": "01:00:00"})",
       R"([{"resourceId": "RB", "maxMadeBatch": 5, "processDuration": DUR}])",
       R"(, "earliestBeginTime": "2026-01-06 12:00:00")"},
      {"B in loads or whole", R"({"taskDurationEffective": {"dur": "00:12:00", "quantity": 1}})",
       R"([{"resourceId": "RB", "maxMadeBatch": 5, "processDuration": DUR},
           {"resourceId": "RB2", "priority": 5, "maxMadeBatch": 15, "processDuration": DUR}])",
       ""},
      {"B in loads", R"({"taskDurationEffective": {"dur": "00:12:00", "quantity": 1}})",
       R"([{"resourceId": "RB", "maxMadeBatch": 5, "processDuration": DUR}])", ""},
      {"B whole", R"({"taskDurationEffective": {"dur": "00:12:00", "quantity": 1}})",
       R"([{"resourceId": "RB2", "processDuration": DUR}])", ""},
      {"A kept to its first day", R"({"taskDurationEffective": {"dur": "00:12:00", "quantity": 1}})",
       R"([{"resourceId": "RB", "maxMadeBatch": 5, "processDuration": DUR},
           {"resourceId": "RB2", "priority": 5, "maxMadeBatch": 15, "processDuration": DUR}])",
       "", 1},
  };
  const auto replace = [](std::string text, const std::string& what, const std::string& with) {
    // Repeats until the text is no longer found, so the replacement must not contain it. The
    // search is case-sensitive and leaves "processDuration" alone.
    for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.replace(at, what.size(), with);
    return text;
  };
  installPlugin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearOutputs();
    // Each case writes its own plant, so the input of the one before goes as well as its outputs.
    fs::remove_all("input");
    fs::create_directories("input");
    writeFile("conf.json", R"({"modules": [
      {"confLoader": {"scheduleDirection": "Positive", "operationAssignStrategy": "EarliestAvailable",
        "resourceSelectionStrategy": [{"processDurMinimize": {}}],
        "beginTime": "2026-01-05 00:00:00", "endTime": "2026-01-10 00:00:00",
        "inputFolder": "./input", "outputFolder": "./output"}},
      {"dataLoader": {"inputFolder": "./input"}},
      {"ruleLoader": {}},
      {"solver4Rule": {}},
      {"autoAdjustThatOperationsOverDeliveryByDueDate": {
        "sortStrategyForResource": {"strategies": [{"highestPriority": {}}]}}},
      {"resultDumper": {"resultFile": "result.json"}}]})");
    // B's resources are joined in before the replacement, so the DUR inside them is filled in too.
    // C-F is the frozen third of C: 5 of its 15 units, tied to it by parentId.
    writeFile("input/operation.json", replace(std::string(R"([
      {"operationId": "A", "operationCode": "a", "workOrderId": "WO-1", "planUnitId": "WO-1-U1", "quantity": 15,
       "nextOperationId": "B",
       "operationOnResource": [{"resourceId": "RA", "maxMadeBatch": 5, "processDuration": DUR}]},
      {"operationId": "B", "operationCode": "b", "workOrderId": "WO-1", "planUnitId": "WO-1-U1", "quantity": 15,
       "prevOperationId": "A", "nextOperationId": "C", "connType": "EE", "minTimeConstraint": "01:00:00",
       "operationOnResource": )") + c.bResources + R"(},
      {"operationId": "C", "operationCode": "c", "workOrderId": "WO-1", "planUnitId": "WO-1-U1", "quantity": 15,
       "prevOperationId": "B", "operationOnResource": [{"resourceId": "S1", "processDuration": DUR}])" +
                                                  c.cBounds + R"(},
      {"operationId": "C-F", "operationCode": "c", "workOrderId": "WO-1", "planUnitId": "WO-1-U1", "quantity": 5,
       "parentId": "C", "operationOnResource": [{"resourceId": "S1", "processDuration": DUR}]}])",
                                              "DUR", c.duration));
    // C-F is left out because its place is already fixed in S1's fixedSchedules.
    writeFile("input/operationsNeedSchedule.json", R"(["A", "B", "C"])");
    writeFile("input/product.json", R"([{"productId": "P", "type": "FinishedProduct"}])");
    writeFile("input/rules.json", "[]");
    writeFile("input/workorder.json",
              R"([{"id": "WO-1", "productId": "P", "planUnits": [{"planUnitId": "WO-1-U1"}]}])");
    // Lists one slot from 08:00 to 16:00 per day, starting on the 5th: a count of 2 gives the 5th
    // and 6th. The month's day is written with a leading 0, so a count above 5 would not form a
    // valid date.
    const auto days = [](int count) {
      std::string list = "[";
      for (int day = 5; day < 5 + count; ++day) {
        list += std::string(day == 5 ? "" : ", ") + "{\"timeBegin\": \"2026-01-0" + std::to_string(day) +
                " 08:00:00\", \"timeEnd\": \"2026-01-0" + std::to_string(day) + " 16:00:00\"}";
      }
      return list + "]";
    };
    // The fixed argument is JSON text pasted between the brackets, so an empty string gives an
    // empty list.
    const auto resource = [&](const std::string& id, const std::string& fixed, int count = 5) {
      return "{\"resourceId\": \"" + id + "\", \"resourceCode\": \"" + id +
             "\", \"subTaskTypes\": [\"processSchedule\"], \"fixedSchedules\": "
             "[" +
             fixed + "], \"availableTimes\": " + days(count) + "}";
    };
    // The frozen piece lasts from 08:00 to 09:00 on the 8th, one hour, which matches 5 units at 12
    // minutes as well as the fixed hour.
    writeFile("input/resource.json", "{\"singleResources\": [" + resource("RA", "", c.aDays) + ", " +
                                         resource("RB", "") + ", " + resource("RB2", "") + ", " +
                                         resource("S1",
                                                  R"({"processSchedule": {"operationId": "C-F", "occupyTime":
                      [{"timeBegin": "2026-01-08 08:00:00", "timeEnd": "2026-01-08 09:00:00"}]}})") +
                                         "]}");
    const Outcome outcome = run(APS_SCHEDULER);
    ASSERT_EQ(0, outcome.exitCode) << outcome.out << readFile("error_log.txt");
    const Json::Value result = plancheck::readJsonFile("output/result.json");
    // No positions are expected here. Whether a move was kept or put back, the finished plan must
    // satisfy the checker.
    for (const std::string& violation : plancheck::checkPlan(result, plancheck::readPlanInput("input"))) {
      ADD_FAILURE() << violation;
    }
  }
}

TEST_F(QebPluginRun, AChainGivesTheSelectionStrategyItsDirectionBackAfterTheModule) {
  copyExamplePlant(3);
  writeChain("autoAdjustThatOperationsOverDeliveryByDueDate");
  // The chain program receives the plug-in's path as an argument, so no copy under plugins is
  // needed. The quotes protect the path from the shell.
  const Outcome outcome = run(std::string(APS_QEB_CHAIN_PROGRAM) + " '" + APS_QEB_PLUGIN + "'");
  ASSERT_EQ(0, outcome.exitCode) << outcome.out;
  std::vector<std::string> directions;
  for (const std::string& line : testsupport::linesOf(outcome.out)) {
    if (line.rfind("direction after ", 0) == 0) directions.push_back(line);
  }
  // The whole list is compared, so it also shows that the module ran between solver and dumper. A
  // direction left reversed would appear on its line or on the dumper's.
  EXPECT_EQ((std::vector<std::string>{"direction after confLoader: Positive", "direction after dataLoader: Positive",
                                      "direction after ruleLoader: Positive", "direction after solver4Rule: Positive",
                                      "direction after autoAdjustThatOperationsOverDeliveryByDueDate: Positive",
                                      "direction after resultDumper: Positive"}),
            directions)
      << outcome.out;
}

}  // namespace
