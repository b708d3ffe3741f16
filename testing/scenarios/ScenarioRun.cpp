/*
 * Stages a scratch folder for the built scheduler, runs it there through a shell, and reads back
 * the files it leaves. stageRun must come before runScheduler, because the folder is the only
 * thing that passes from one to the other. A missing output file shows up as empty text in the
 * outcome, not as an error.
 */
#include "ScenarioRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <boost/filesystem.hpp>

namespace fs = boost::filesystem;

namespace scenario {

namespace {

void copyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (fs::is_directory(entry.status())) {
      copyTree(entry.path(), target);
    } else {
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
  }
}

// Quotes a path for the shell: the scratch folders are ours, but a build
// folder may hold blanks.
std::string quoted(const std::string& text) {
  // A quote inside the text closes the string, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

const std::vector<std::string>& builtPlugins() {
  static const std::vector<std::string> names = {"torVen", "qebR"};
  return names;
}

void stageRun(const std::string& sourceDir, const std::string& runDir, const std::vector<std::string>& plugins) {
  // Names are resolved before the disk is touched, so an unknown one throws with runDir unchanged.
  std::vector<std::string> files;
  for (const std::string& name : plugins) {
    if (name == "torVen") {
      files.push_back(APS_TORVEN_PLUGIN);
    } else if (name == "qebR") {
      files.push_back(APS_QEB_PLUGIN);
    } else {
      throw std::invalid_argument("no built plug-in is named " + name);
    }
  }
  fs::create_directories(runDir);
  if (fs::exists(fs::path(sourceDir) / "conf.json")) {
    fs::copy_file(fs::path(sourceDir) / "conf.json", fs::path(runDir) / "conf.json",
                  fs::copy_options::overwrite_existing);
  }
  if (fs::is_directory(fs::path(sourceDir) / "input")) copyTree(fs::path(sourceDir) / "input", fs::path(runDir) / "input");
  fs::create_directories(fs::path(runDir) / "plugins");
  for (const std::string& plugin : files) {
    fs::copy_file(plugin, fs::path(runDir) / "plugins" / fs::path(plugin).filename(),
                  fs::copy_options::overwrite_existing);
  }
}

RunOutcome runScheduler(const std::string& runDir) {
  // The redirections are relative, so they land in runDir, and a failed cd keeps the scheduler
  // from starting.
  const std::string command = "cd " + quoted(runDir) + " && " + quoted(APS_SCHEDULER) + " >stdout.txt 2>stderr.txt";
  const int raw = std::system(command.c_str());
  RunOutcome outcome;
  // system() returns a wait status, not the exit code: 255 arrives as 65280.
  if (raw != -1 && WIFEXITED(raw)) outcome.exitCode = WEXITSTATUS(raw);
  outcome.status = fileText(runDir + "/status.txt");
  outcome.log = fileText(runDir + "/log.txt");
  outcome.errorLog = fileText(runDir + "/error_log.txt");
  return outcome;
}

bool hasErrorLine(const std::string& log, const std::vector<std::string>& fragments) {
  std::string line;
  std::istringstream lines(log);
  while (std::getline(lines, line)) {
    if (line.find("ERROR") == std::string::npos) continue;
    // With no fragments this stays true, so the first ERROR line matches.
    bool all = true;
    for (const std::string& fragment : fragments) all = all && line.find(fragment) != std::string::npos;
    if (all) return true;
  }
  return false;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // Inserting an empty file sets failbit on text, but str() still gives an empty string.
  if (in) text << in.rdbuf();
  return text.str();
}

}  // namespace scenario
