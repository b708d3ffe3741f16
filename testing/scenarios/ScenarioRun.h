#pragma once

#include <string>

namespace scenario {

// What one run of the built scheduler left in its folder.
struct RunOutcome {
  int exitCode = -1;     // -1 also when the process did not exit normally
  std::string status;    // content of "status.txt"
  std::string log;       // "log.txt"
  std::string errorLog;  // "error_log.txt"
};

// Fills `runDir` as a planner's working folder: "conf.json" and "input/"
// copied from `sourceDir`, and the built plug-ins in "plugins/".
void stageRun(const std::string& sourceDir, const std::string& runDir);

// Runs the built scheduler in `runDir` and collects what it wrote there.
RunOutcome runScheduler(const std::string& runDir);

// Whole file content; empty when the file cannot be read.
std::string fileText(const std::string& path);

}  // namespace scenario
