#pragma once

#include <string>
#include <vector>

namespace scenario {

// What one run of the built scheduler left in its folder.
struct RunOutcome {
  int exitCode = -1;     // -1 also when the process did not exit normally
  std::string status;    // content of "status.txt"
  std::string log;       // "log.txt"
  std::string errorLog;  // "error_log.txt"
};

// The names of the built plug-ins a run can install: "torVen" and "qebR".
const std::vector<std::string>& builtPlugins();

// Fills `runDir` as a planner's working folder: "conf.json" and "input/"
// copied from `sourceDir`, and the named built plug-ins in "plugins/" (the
// folder is made even when none is named). A name that is not a built
// plug-in throws std::invalid_argument.
void stageRun(const std::string& sourceDir, const std::string& runDir,
              const std::vector<std::string>& plugins = builtPlugins());

// Runs the built scheduler in `runDir` and collects what it wrote there.
RunOutcome runScheduler(const std::string& runDir);

// Whether one line of `log` holds "ERROR" and every one of `fragments`.
bool hasErrorLine(const std::string& log, const std::vector<std::string>& fragments);

// Whole file content; empty when the file cannot be read.
std::string fileText(const std::string& path);

}  // namespace scenario
