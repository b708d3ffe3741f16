// Every scenario folder beside this file, run as planners run the program:
// the built scheduler in a scratch folder with the folder's "conf.json" and
// "input/" (or those of its "source", where the folder's own "conf.json"
// takes the source's place) and the built plug-ins its "plugins" names
// (both when it names none). The run happens twice, in two folders, and
// the two result files must be the same bytes, and the same bytes as the
// folder's golden copies where it keeps some; the plan is then judged by
// the whole-plan checker and the folder's "expect.json", which may also say
// how many progress bars the run shows on standard output, and which lines
// a failed run prints and logs.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "PlanChecker.h"
#include "ScenarioRun.h"
#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace {

// Folders holding an "expect.json", in name order; read when the tests are
// listed, so a new folder needs no new code.
std::vector<std::string> scenarioNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(APS_SCENARIO_DIR)) {
    if (fs::is_regular_file(entry.path() / "expect.json")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string testNameOf(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// The progress bars on a run's standard output: rulers, and the stars that
// start lines (a log line on the console may follow a bar's last star).
struct Bars {
  int rulers = 0;
  std::size_t stars = 0;
};

Bars barsIn(const std::string& text) {
  Bars bars;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(begin, end - begin);
    if (line == "|----|----|----|----|----|----|----|----|----|----|") ++bars.rulers;
    bars.stars += std::min(line.size(), line.find_first_not_of('*'));
    begin = end + 1;
  }
  return bars;
}

class Scenario : public testsupport::TempDirTest, public ::testing::WithParamInterface<std::string> {
 protected:
  std::string scenarioDir() const { return std::string(APS_SCENARIO_DIR) + "/" + GetParam(); }
};

TEST_P(Scenario, RunsTwiceToTheSameCheckedPlan) {
  const std::string name = GetParam();
  const Json::Value expect = plancheck::readJsonFile(scenarioDir() + "/expect.json");
  ASSERT_TRUE(expect.isObject()) << name << ": expect.json is not an object";
  const std::string source = expect.isMember("source")
                                 ? std::string(APS_SOURCE_DIR) + "/" + expect["source"].asString()
                                 : scenarioDir();
  const int status = expect.get("status", 1).asInt();
  const std::string resultFile = expect.get("resultFile", "output/result.json").asString();
  std::vector<std::string> plugins = scenario::builtPlugins();
  if (expect.isMember("plugins")) {
    plugins.clear();
    for (const Json::Value& plugin : expect["plugins"]) plugins.push_back(plugin.asString());
  }
  const bool ownConf = source != scenarioDir() && fs::is_regular_file(scenarioDir() + "/conf.json");

  std::vector<std::string> results;
  for (const char* run : {"first", "second"}) {
    const std::string dir = tempDir() + "/" + run;
    scenario::stageRun(source, dir, plugins);
    if (ownConf) {
      fs::copy_file(scenarioDir() + "/conf.json", dir + "/conf.json", fs::copy_options::overwrite_existing);
    }
    const scenario::RunOutcome outcome = scenario::runScheduler(dir);
    ASSERT_EQ("{\"status\":" + std::to_string(status) + "}", outcome.status)
        << name << " (" << run << " run) errors:\n" << outcome.errorLog;
    ASSERT_EQ(status == 1 ? 0 : 255, outcome.exitCode) << name << " (" << run << " run)";
    if (expect.isMember("progressBars") && std::string(run) == "first") {
      // Only the outermost solver run draws: one inside another module's run
      // (a local search trial, a post-processor's re-placement) draws nothing.
      const Bars bars = barsIn(scenario::fileText(dir + "/stdout.txt"));
      EXPECT_EQ(expect["progressBars"].asInt(), bars.rulers) << name << ": progress bars on standard output";
      EXPECT_EQ(51u * static_cast<std::size_t>(bars.rulers), bars.stars) << name << ": every bar fills";
    }
    if (std::string(run) == "first") {
      // Each line whole on standard output; each fragment list on one ERROR
      // line of the error log.
      const std::string out = scenario::fileText(dir + "/stdout.txt");
      for (const Json::Value& line : expect["stdoutLines"]) {
        EXPECT_NE(std::string::npos, ("\n" + out).find("\n" + line.asString() + "\n"))
            << name << ": standard output has no line " << line.asString() << "\n" << out;
      }
      for (const Json::Value& fragments : expect["errorLines"]) {
        std::vector<std::string> parts;
        for (const Json::Value& fragment : fragments) parts.push_back(fragment.asString());
        EXPECT_TRUE(scenario::hasErrorLine(outcome.errorLog, parts))
            << name << ": no ERROR line holds all of " << fragments.toStyledString() << outcome.errorLog;
      }
    }
    if (status != 1) return;
    ASSERT_TRUE(fs::is_regular_file(dir + "/" + resultFile)) << name << ": no " << resultFile;
    results.push_back(scenario::fileText(dir + "/" + resultFile));
  }
  EXPECT_TRUE(results[0] == results[1]) << name << ": two runs of the same input wrote different " << resultFile
                                        << "\nfirst:  " << results[0] << "\nsecond: " << results[1];

  // A folder's "golden/" holds files as an earlier build wrote them, at their
  // places in the run folder: speed work must not move one byte of them.
  std::vector<std::string> goldenFiles;
  std::function<void(const std::string&)> listGolden = [&](const std::string& relative) {
    for (const fs::directory_entry& entry : fs::directory_iterator(scenarioDir() + "/golden" + relative)) {
      const std::string inner = relative + "/" + entry.path().filename().string();
      if (fs::is_directory(entry.path())) {
        listGolden(inner);
      } else {
        goldenFiles.push_back(inner);
      }
    }
  };
  if (fs::is_directory(scenarioDir() + "/golden")) listGolden("");
  for (const std::string& relative : goldenFiles) {
    const std::string written = tempDir() + "/first" + relative;
    ASSERT_TRUE(fs::is_regular_file(written)) << name << ": the run wrote no " << relative;
    EXPECT_TRUE(scenario::fileText(scenarioDir() + "/golden" + relative) == scenario::fileText(written))
        << name << ": " << relative << " differs from its golden copy";
  }

  const Json::Value result = plancheck::readJsonFile(tempDir() + "/first/" + resultFile);
  const plancheck::PlanInput input = plancheck::readPlanInput(tempDir() + "/first/input");
  for (const std::string& violation : plancheck::checkPlan(result, input)) {
    ADD_FAILURE() << name << ": " << violation;
  }

  if (expect.isMember("placed")) {
    int placed = 0;
    std::string notPlaced;
    for (const Json::Value& id : input.backlog) {
      const plancheck::OperationOutcome outcome = plancheck::outcomeOf(result, id.asString());
      if (outcome.hasPieces && !outcome.hasReasons) {
        ++placed;
      } else {
        notPlaced += " " + id.asString();
      }
    }
    EXPECT_EQ(expect["placed"].asInt(), placed) << name << ": backlog operations not fully placed:" << notPlaced;
  }
  const Json::Value& unplaced = expect["unplaced"];
  for (const std::string& id : unplaced.getMemberNames()) {
    const plancheck::OperationOutcome outcome = plancheck::outcomeOf(result, id);
    EXPECT_TRUE(outcome.found) << name << ": " << id << " is not in the result";
    EXPECT_TRUE(outcome.hasReasons) << name << ": " << id << " must stay unplaced with a failure reason";
    for (const Json::Value& type : unplaced[id]) {
      EXPECT_NE(outcome.reasonTypes.end(),
                std::find(outcome.reasonTypes.begin(), outcome.reasonTypes.end(), type.asString()))
          << name << ": " << id << " has no failure reason of type " << type.asString();
    }
  }

  // Each pair runs back to back: the second begins where the first ends, on
  // the same resource.
  for (const Json::Value& pair : expect["backToBack"]) {
    const plancheck::OperationOutcome first = plancheck::outcomeOf(result, pair[0].asString());
    const plancheck::OperationOutcome second = plancheck::outcomeOf(result, pair[1].asString());
    ASSERT_TRUE(first.hasPieces && second.hasPieces) << name << ": " << pair.toStyledString() << " not both placed";
    EXPECT_EQ(plancheck::formatInstant(first.end), plancheck::formatInstant(second.begin))
        << name << ": " << pair[1].asString() << " does not begin where " << pair[0].asString() << " ends";
    EXPECT_EQ(first.resources, second.resources) << name << ": " << pair.toStyledString();
  }

  // A work order ends when the last piece of any of its operations ends.
  auto checkDue = [&](const char* key, bool late) {
    for (const Json::Value& id : expect[key]) {
      const Json::Value* order = nullptr;
      for (const Json::Value& candidate : input.workOrders) {
        if (candidate["id"].asString() == id.asString()) order = &candidate;
      }
      ASSERT_NE(nullptr, order) << name << ": " << key << " names " << id.asString() << ", not in workorder.json";
      const long long due = plancheck::parseInstant((*order)["dueDate"].asString());
      bool any = false;
      long long end = 0;
      for (const Json::Value& operation : input.operations) {
        if (operation["workOrderId"].asString() != id.asString()) continue;
        const plancheck::OperationOutcome outcome = plancheck::outcomeOf(result, operation["operationId"].asString());
        if (!outcome.hasPieces) continue;
        end = any ? std::max(end, outcome.end) : outcome.end;
        any = true;
      }
      ASSERT_TRUE(any) << name << ": work order " << id.asString() << " has nothing placed";
      EXPECT_EQ(late, end > due) << name << ": work order " << id.asString() << " ends "
                                 << plancheck::formatInstant(end) << ", due " << plancheck::formatInstant(due)
                                 << (late ? "; must be late" : "; must be on time");
    }
  };
  checkDue("lateWorkOrders", true);
  checkDue("onTimeWorkOrders", false);
}

INSTANTIATE_TEST_SUITE_P(Folders, Scenario, ::testing::ValuesIn(scenarioNames()), testNameOf);

// Plants whose input is sound: the run logs no ERROR line, whether its
// combinations are placed or not.
class SoundRun : public testsupport::TempDirTest {};

TEST_F(SoundRun, TheCombinationPlantsLogNoError) {
  for (const char* plant : {"combination-production", "combination-unplaceable"}) {
    SCOPED_TRACE(plant);
    const std::string dir = tempDir() + "/" + plant;
    scenario::stageRun(std::string(APS_SCENARIO_DIR) + "/" + plant, dir);
    const scenario::RunOutcome outcome = scenario::runScheduler(dir);
    ASSERT_EQ("{\"status\":1}", outcome.status) << outcome.errorLog;
    EXPECT_FALSE(scenario::hasErrorLine(outcome.errorLog, {})) << outcome.errorLog;
    EXPECT_FALSE(scenario::hasErrorLine(outcome.log, {})) << outcome.log;
  }
}

}  // namespace
