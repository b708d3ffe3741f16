#include "SoakRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <boost/filesystem.hpp>

#include "ChainRows.h"
#include "ModuleTable.h"
#include "NextDayInput.h"
#include "PlanChecker.h"
#include "PlantGenerator.h"
#include "RunLog.h"
#include "ScenarioRun.h"
#include "SettingsDraws.h"
#include "ViolationCategory.h"

namespace fs = boost::filesystem;

namespace soak {

namespace {

// How one child process ended.
struct ProcessEnd {
  bool timedOut = false;
  int signal = 0;     // killed by this signal (0: exited)
  int exitCode = -1;  // when it exited
};

// Runs the scheduler in `dir` with its output in "stdout.txt" and
// "stderr.txt"; an alarm set before the program starts (it survives the
// exec) ends a run that takes longer than `seconds`.
ProcessEnd runIn(const std::string& scheduler, const std::string& dir, unsigned seconds) {
  const std::string out = dir + "/stdout.txt";
  const std::string err = dir + "/stderr.txt";
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
  if (child == 0) {
    // Only async-signal-safe calls until the exec.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFile < 0 || errFile < 0) _exit(126);
    dup2(outFile, 1);
    dup2(errFile, 2);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) dup2(nothing, 0);
    signal(SIGALRM, SIG_DFL);
    alarm(seconds);
    execl(scheduler.c_str(), scheduler.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int raw = 0;
  while (waitpid(child, &raw, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("waitpid failed: ") + std::strerror(errno));
  }
  ProcessEnd end;
  if (WIFSIGNALED(raw)) {
    end.signal = WTERMSIG(raw);
    end.timedOut = end.signal == SIGALRM;
  } else if (WIFEXITED(raw)) {
    end.exitCode = WEXITSTATUS(raw);
  }
  return end;
}

std::string lastLine(const std::string& text) {
  std::string last;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) last = line;
  }
  return last;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether one ERROR line of `log` holds every one of `fragments`, in any case.
bool namesAll(const std::string& log, const std::vector<std::string>& fragments) {
  std::vector<std::string> lowered;
  for (const std::string& fragment : fragments) lowered.push_back(lower(fragment));
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("ERROR") == std::string::npos) continue;
    const std::string low = lower(line);
    bool all = true;
    for (const std::string& fragment : lowered) all = all && low.find(fragment) != std::string::npos;
    if (all) return true;
  }
  return false;
}

// Whether `line` ("frozen <id> ...") is about a frozen operation that one
// of `ids` names: the operation itself or one of its pieces ("<id>_<n>").
bool namesFrozen(const std::set<std::string>& ids, const std::string& line) {
  std::istringstream words(line);
  std::string frozen;
  std::string id;
  words >> frozen >> id;
  for (const std::string& named : ids) {
    if (named == id || named.rfind(id + "_", 0) == 0) return true;
  }
  return false;
}

std::set<std::string> placedIn(const Json::Value& result, const plancheck::PlanInput& input) {
  std::set<std::string> placed;
  const std::map<std::string, plancheck::OperationOutcome> outcomes = plancheck::outcomesOf(result);
  for (const Json::Value& id : input.backlog) {
    const auto found = outcomes.find(id.asString());
    if (found != outcomes.end() && found->second.hasPieces) placed.insert(id.asString());
  }
  return placed;
}

std::string safeName(const std::string& label) {
  std::string name;
  for (char c : label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return name;
}

// The plan the rows after feedback are reported on: "solver4Rule" alone.
SoakRow solverRow() {
  SoakRow base;
  base.label = "solver4Rule";
  base.name = "solver4Rule";
  base.steps.append(Json::Value(Json::objectValue));
  base.steps[0]["solver4Rule"] = Json::Value(Json::objectValue);
  base.refusals = {{"solver4Rule", "$direction"}};
  return base;
}

// Stages one row's chain on `plant` in `dir`.
void stage(const SoakSetup& setup, const std::string& plant, const std::string& dir, const std::string& direction,
           const SoakRow& row) {
  scenario::stageRun(plant, dir, {});
  scenario::writeJson(dir + "/conf.json", rowConf(plancheck::readJsonFile(dir + "/conf.json"), direction, row));
  for (const std::string& plugin : setup.plugins) {
    fs::create_symlink(plugin, fs::path(dir) / "plugins" / fs::path(plugin).filename());
  }
  if (!setup.expressionLibrary.empty()) fs::create_symlink(setup.expressionLibrary, fs::path(dir) / "exprBridge.so");
}

class PlantSoak {
 public:
  PlantSoak(const SoakSetup& setup, unsigned seed, const std::string& direction)
      : setup_(setup), seed_(seed), direction_(direction),
        folder_(setup.workFolder + "/seed-" + std::to_string(seed) + "-" + direction) {}

  // The rows that plan glass lines run on the seed's plant with a glass
  // line drawn in, the others on the plant without it; plants as kept seeds
  // drew them have none.
  PlantOutcome run(const std::vector<SoakRow>& rows) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::vector<SoakRow> plain;
    std::vector<SoakRow> glass;
    const bool glassPlants = !setup_.keptPlants && !setup_.beforeKeyFamilies;
    for (const SoakRow& row : rows) {
      const bool onGlass = plansGlassLine(row.chainModules != 0 ? drawnChain(row, seed_) : row);
      (glassPlants && onGlass ? glass : plain).push_back(row);
    }
    if (!plain.empty() || glass.empty()) runOn(plain, false);
    if (!glass.empty()) runOn(glass, true);
    fs::remove_all(folder_);
    return outcome_;
  }

 private:
  // Draws the plant (with the glass line or without) and runs `rows` on it.
  void runOn(const std::vector<SoakRow>& rows, bool glassLine) {
    glassLine_ = glassLine;
    const std::string plant = folder_ + (glassLine ? "/plant-glass" : "/plant");
    try {
      plancheck::PlantOptions options = setup_.keptPlants ? plancheck::keptSeedOptions() : plancheck::PlantOptions();
      options.operations = plantSize(setup_, seed_);
      if (setup_.beforeKeyFamilies) {
        options.resourceKeys = false;
        options.operationKeys = false;
      }
      options.glassLine = glassLine;
      plancheck::generatePlant(seed_, plant, options);
    } catch (const std::exception& error) {
      add("plant", "generator failed", error.what());
      return;
    }
    const SoakRow base = solverRow();
    std::set<std::string> placedBefore;
    bool baseHolds = false;
    Json::Value baseResult;
    try {
      input_ = plancheck::readPlanInput(plant + "/input");
      // The generated conf.json plans forwards; every run here plans in
      // this soak's direction.
      input_.direction = direction_;
      baseHolds = runRow(base, plant, input_, nullptr, &placedBefore, &baseResult);
      solverPlan_ = baseResult;
    } catch (const std::exception& error) {
      add("solver4Rule", "soak error", error.what());
    }
    // The reports on the solver's plan; the rows after feedback run where
    // "feedbackModule" alone holds on them, so that each of their lines
    // belongs to the module after it.
    plancheck::PlanInput reported = input_;
    bool reportsHold = false;
    const bool anyAfterFeedback =
        std::any_of(rows.begin(), rows.end(), [](const SoakRow& row) { return row.afterFeedback; });
    if (anyAfterFeedback && baseHolds) {
      const auto own =
          std::find_if(rows.begin(), rows.end(), [](const SoakRow& row) { return row.label == kReportsRow; });
      const SoakRow reports = own != rows.end() ? *own : reportsRow();
      try {
        reported.feedback = plancheck::feedbackFromPlan(baseResult, input_);
        reportsHold = runRow(reports, plant, reported, &placedBefore, nullptr, nullptr);
      } catch (const std::exception& error) {
        add(reports.label, "soak error", error.what());
      }
    }
    for (const SoakRow& row : rows) {
      if (row.label == kReportsRow) {
        if (!baseHolds) ++outcome_.skipped;
        continue;
      }
      if (row.rolling) {
        if (!baseHolds) {
          ++outcome_.skipped;
          continue;
        }
        try {
          rollDays(row, plant, baseResult);
        } catch (const std::exception& error) {
          add(row.label, "soak error", error.what());
        }
        continue;
      }
      if (row.chainModules != 0) {
        try {
          runChain(row, plant, baseHolds ? &placedBefore : nullptr);
        } catch (const std::exception& error) {
          add(row.label, "soak error", error.what());
        }
        continue;
      }
      if (row.afterFeedback && !reportsHold) {
        ++outcome_.skipped;
        continue;
      }
      try {
        runRow(row, plant, row.afterFeedback ? reported : input_,
               row.afterSolver && row.keepsPlaced && baseHolds ? &placedBefore : nullptr, nullptr, nullptr);
      } catch (const std::exception& error) {
        add(row.label, "soak error", error.what());
      }
    }
  }

  void add(const std::string& row, const std::string& category, const std::string& description) {
    Finding finding;
    finding.row = row;
    finding.direction = direction_;
    finding.category = category;
    // the solver's own run and the reports are made on either plant
    finding.description = glassLine_ ? "(plant with the glass line) " + description : description;
    finding.seed = seed_;
    finding.settings = settings_;
    outcome_.findings.push_back(finding);
  }

  // The rolling row: day 1 is the solver's plan of `plant`; each next day
  // is cut from the day before into a plant folder of its own, planned by
  // the row's steps and judged with its reports, cancellation file and cut.
  void rollDays(const SoakRow& row, const std::string& plant, const Json::Value& firstDay) {
    static const char* const cuts[] = {"2026-01-05 12:00:00", "2026-01-06 12:00:00"};
    std::string day = plant;
    Json::Value result = firstDay;
    for (unsigned d = 0; d < 2; ++d) {
      const std::string next = folder_ + "/rolling-day" + std::to_string(d + 2);
      plancheck::NextDay cut =
          plancheck::cutIntoNextDay(day, result, cuts[d], seed_ * 10 + d, "D" + std::to_string(d + 2), next);
      cut.input.direction = direction_;
      Json::Value planned;
      if (!runRow(row, next, cut.input, nullptr, nullptr, &planned)) return;
      day = next;
      result = planned;
    }
  }

  // The chain `row` draws on this plant: its steps after the solver keep
  // what the plan before them holds, the solver's alone (`placedBefore`,
  // null when that plan showed a fault) or that of the chain's steps up to
  // the solver, run first as a chain of its own under the row's label; a
  // fault of that run ends the chain there.
  void runChain(const SoakRow& row, const std::string& plant, const std::set<std::string>* placedBefore) {
    const SoakRow chain = drawnChain(row, seed_);
    if (!chain.afterSolver || !chain.keepsPlaced) {
      runRow(chain, plant, input_, nullptr, nullptr, nullptr);
      return;
    }
    if (chain.prefix.size() == 1 && chain.prefix[0].isMember("solver4Rule")) {
      runRow(chain, plant, input_, placedBefore, nullptr, nullptr);
      return;
    }
    SoakRow start = chain;
    start.label = row.label;
    start.steps = chain.prefix;
    start.chain = chainText(chain.prefix);
    start.afterSolver = false;
    std::set<std::string> placedByStart;
    if (!runRow(start, plant, input_, nullptr, &placedByStart, nullptr)) return;
    const std::string own = placedBy_;
    placedBy_ = start.chain;
    runRow(chain, plant, input_, &placedByStart, nullptr, nullptr);
    placedBy_ = own;
  }

  // Runs `row` and judges it against `input` (its feedback file, when the
  // row runs after feedback, goes into the run's input folder); `placed`
  // and `result` (when not null) receive what the plan places and the plan.
  // Returns whether the run ended with a plan and no fault.
  bool runRow(const SoakRow& row, const std::string& plant, const plancheck::PlanInput& input,
              const std::set<std::string>* placedBefore, std::set<std::string>* placed, Json::Value* result) {
    const std::string dir = folder_ + "/" + safeName(row.label);
    stage(setup_, plant, dir, direction_, row);
    if (row.afterFeedback) scenario::writeJson(dir + "/input/feedback.json", input.feedback);
    // A chain that cancels reads the plant's cancellation list, and is
    // judged by it.
    plancheck::PlanInput judged = input;
    const bool cancels = std::any_of(row.steps.begin(), row.steps.end(), [](const Json::Value& step) {
      return step.isObject() && step.isMember("planCancellationModule");
    });
    if (cancels && fs::exists(plant + "/cancellations.json")) {
      judged.cancelled = plancheck::readJsonFile(plant + "/cancellations.json");
      scenario::writeJson(dir + "/input/operationsNeedCancelled.json", judged.cancelled);
    }
    const DrawnSettings drawn = drawSettings(row, seed_, dir, solverPlan_);
    settings_ = drawn.text;
    ++outcome_.runs;
    const std::size_t before = outcome_.findings.size();
    const bool holds = judge(row, dir, judged, drawn.mayLeavePlacedWork ? nullptr : placedBefore, placed, result);
    // a chain's line shows the chain, whose conf.json the kept folder holds
    for (std::size_t i = before; i < outcome_.findings.size() && !row.chain.empty(); ++i) {
      outcome_.findings[i].description = "[" + row.chain + "] " + outcome_.findings[i].description;
    }
    if (outcome_.findings.size() == before) {
      fs::remove_all(dir);
    } else {
      const fs::path kept = fs::path(setup_.workFolder) / "faults" /
                            (safeName(row.label) + "-" + direction_ + "-" + std::to_string(seed_));
      fs::remove_all(kept);
      fs::create_directories(kept.parent_path());
      fs::rename(dir, kept);
    }
    settings_.clear();
    return holds;
  }

  bool judge(const SoakRow& row, const std::string& dir, const plancheck::PlanInput& input,
             const std::set<std::string>* placedBefore, std::set<std::string>* placed, Json::Value* plan) {
    const ProcessEnd end = runIn(setup_.scheduler, dir, setup_.timeoutSeconds);
    const std::string stderrText = scenario::fileText(dir + "/stderr.txt");
    if (end.timedOut) {
      add(row.label, "timeout", "still running after " + std::to_string(setup_.timeoutSeconds) + " s");
      return false;
    }
    if (end.signal != 0) {
      add(row.label, std::string("died (") + strsignal(end.signal) + ")", lastLine(stderrText));
      return false;
    }
    const std::string status = scenario::fileText(dir + "/status.txt");
    const std::string errorLog = scenario::fileText(dir + "/error_log.txt");
    if (status != "{\"status\":1}") {
      if (status != "{\"status\":-1}") {
        add(row.label, "no status", "status.txt holds \"" + status + "\", exit code " +
                                        std::to_string(end.exitCode) + "; " + lastLine(stderrText));
        return false;
      }
      bool named = false;
      for (std::vector<std::string> fragments : row.refusals) {
        for (std::string& fragment : fragments) {
          if (fragment == "$direction") fragment = direction_;
        }
        named = named || namesAll(errorLog, fragments);
      }
      const std::string ending = endingErrorLine(errorLog);
      if (refusesDrawnSetting(settings_, ending)) {
        add(row.label, "refused a drawn setting", ending);
      } else if (named) {
        ++outcome_.refused;
      } else {
        add(row.label, "refused without naming it", ending);
      }
      return false;
    }
    if (end.exitCode != 0) {
      add(row.label, "exit code", "status 1 but exit code " + std::to_string(end.exitCode));
    }
    Json::Value result;
    std::vector<std::string> violations;
    try {
      result = plancheck::readJsonFile(dir + "/output/result.json");
      if (row.writesReplannedOnly) withUnwrittenFromSolverPlan(result);
      violations = plancheck::checkPlan(result, input);
    } catch (const std::exception& error) {
      add(row.label, "result unreadable", error.what());
      return false;
    }
    bool holds = true;
    const std::set<std::string> moved = row.writesReplannedOnly ? plannerMoveIds(dir) : std::set<std::string>();
    for (const std::string& line : violations) {
      const std::string category = categoryOf(line);
      // The planner's moves may take the frozen pieces they name off the
      // fixed timeline.
      if (category == "frozen" && namesFrozen(moved, line)) continue;
      // A row that takes work off on purpose leaves it without a reason, out
      // of the figures and with its successors where they stand, as the
      // register table judges it.
      if (!row.keepsPlaced && (line.find("failure reason") != std::string::npos || category == "kpi" ||
                               line.rfind("forward plan ", 0) == 0)) {
        continue;
      }
      add(row.label, category, line);
      holds = false;
    }
    if (placed) *placed = placedIn(result, input);
    if (plan) *plan = result;
    if (placedBefore) {
      const std::set<std::string> placedAfter = placedIn(result, input);
      std::vector<std::string> lost;
      std::set_difference(placedBefore->begin(), placedBefore->end(), placedAfter.begin(), placedAfter.end(),
                          std::back_inserter(lost));
      if (!lost.empty()) {
        std::string ids;
        for (const std::string& id : lost) ids += (ids.empty() ? "" : ", ") + id;
        add(row.label, "lost placed work", "placed by " + placedBy_ + ", unplaced after the row: " + ids);
        holds = false;
      }
    }
    return holds;
  }

  // A piece written without its schedules (the run did not re-plan it)
  // stands where the solver's plan put it: it takes that plan's schedules.
  void withUnwrittenFromSolverPlan(Json::Value& result) const {
    std::map<std::string, Json::Value> placed;
    for (const Json::Value& order : solverPlan_["operations"]) {
      for (const Json::Value& unit : order["planUnits"]) {
        for (const Json::Value& record : unit["operations"]) {
          if (record.isMember("schedules")) placed[pieceKey(record)] = record["schedules"];
        }
      }
    }
    for (Json::Value& order : result["operations"]) {
      for (Json::Value& unit : order["planUnits"]) {
        for (Json::Value& record : unit["operations"]) {
          if (record.isMember("schedules")) continue;
          const auto found = placed.find(pieceKey(record));
          if (found != placed.end()) record["schedules"] = found->second;
        }
      }
    }
  }

  static std::string pieceKey(const Json::Value& record) {
    return record.get("operationId", "").asString() + "\n" + record.get("parentId", "").asString() + "\n" +
           record.get("index", -1).asString();
  }

  const SoakSetup& setup_;
  const unsigned seed_;
  const std::string direction_;
  const std::string folder_;
  plancheck::PlanInput input_;
  PlantOutcome outcome_;
  std::string settings_;  // what the run in progress drew, for its findings
  Json::Value solverPlan_;  // the plan of "solver4Rule" alone, null when it made none
  std::string placedBy_ = "solver4Rule alone";  // the plan a row's lost work was placed by
  bool glassLine_ = false;                       // the plant holds the glass line
};

}  // namespace

int plantSize(const SoakSetup& setup, unsigned seed) {
  if (setup.largest <= setup.smallest) return setup.smallest;
  // A spread of its own, so that neighbouring seeds differ in size as
  // much as far ones do.
  const unsigned long long mixed = (seed + 1ULL) * 0x9E3779B97F4A7C15ULL;
  const unsigned span = static_cast<unsigned>(setup.largest - setup.smallest) + 1;
  return setup.smallest + static_cast<int>((mixed >> 33) % span);
}

Json::Value reportsOnSolverPlan(const SoakSetup& setup, const std::string& plant, const std::string& dir,
                                const std::string& direction) {
  stage(setup, plant, dir, direction, solverRow());
  const ProcessEnd end = runIn(setup.scheduler, dir, setup.timeoutSeconds);
  if (end.signal != 0 || scenario::fileText(dir + "/status.txt") != "{\"status\":1}") return Json::Value();
  plancheck::PlanInput input = plancheck::readPlanInput(plant + "/input");
  input.direction = direction;
  return plancheck::feedbackFromPlan(plancheck::readJsonFile(dir + "/output/result.json"), input);
}

PlantOutcome soakPlant(const SoakSetup& setup, const std::vector<SoakRow>& rows, unsigned seed,
                       const std::string& direction) {
  return PlantSoak(setup, seed, direction).run(rows);
}

}  // namespace soak
