#include "CensusRun.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>

#include <boost/filesystem.hpp>

#include "InputCensus.h"
#include "ModuleTable.h"
#include "PlanChecker.h"
#include "PlantGenerator.h"
#include "SettingsDraws.h"

namespace fs = boost::filesystem;

namespace soak {

namespace {

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string folderName(const std::string& label) {
  std::string name;
  for (char c : label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return name;
}

// Runs the key census program in `plant` (classes that read their input
// folder when they are made find one) over the run folders `runs`.
KeysRead runKeyCensus(const CensusSetup& census, const std::string& plant, const std::string& plugins,
                      const std::vector<std::string>& runs, const std::string& folder) {
  std::string command = "cd " + shellQuoted(plant) + " && " + shellQuoted(census.keyCensus) + " " + shellQuoted(plugins);
  for (const std::string& run : runs) command += " " + shellQuoted(run);
  const std::string keys = folder + "/keys.txt";
  command += " >" + shellQuoted(keys) + " 2>" + shellQuoted(folder + "/key-census-errors.txt");
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("the key census program failed; see " + folder + "/key-census-errors.txt");
  }
  std::ifstream text(keys);
  return readKeysRead(text);
}

// The keys read: the key census program over every class and the rows'
// chains on `plant`, each staged in a folder of its own below `folder`,
// and the solver's chain on the plant with each file the classes' default
// settings name and the plant lacks, once as an empty list and once as an
// empty object (whichever its reader takes has its records probed).
KeysRead keysRead(const SoakSetup& setup, const CensusSetup& census, const std::vector<SoakRow>& rows,
                  const std::string& plant, const std::string& folder) {
  const fs::path plugins = fs::path(folder) / "plugins";
  fs::create_directories(plugins);
  for (const std::string& plugin : setup.plugins) {
    fs::create_symlink(plugin, plugins / fs::path(plugin).filename());
  }
  const std::set<std::string> files = runKeyCensus(census, plant, plugins.string(), {}, folder).files;
  const Json::Value plantConf = plancheck::readJsonFile(plant + "/conf.json");
  std::vector<std::string> runs;
  for (const SoakRow& row : rows) {
    if (row.rolling) continue;
    const std::string dir = folder + "/" + folderName(row.label);
    scenario::stageRun(plant, dir, {});
    scenario::writeJson(dir + "/conf.json", rowConf(plantConf, "Positive", row));
    // The reports come from a plan; an empty file has the reader probe
    // their records.
    if (row.afterFeedback) scenario::writeJson(dir + "/input/feedback.json", Json::Value(Json::arrayValue));
    runs.push_back(dir);
  }
  SoakRow solver;
  solver.steps = Json::Value(Json::arrayValue);
  solver.steps.append(Json::Value(Json::objectValue));
  solver.steps[0]["solver4Rule"] = Json::Value(Json::objectValue);
  for (const std::string& file : files) {
    if (fs::exists(plant + "/input/" + file)) continue;
    for (const Json::ValueType shape : {Json::arrayValue, Json::objectValue}) {
      const std::string dir = folder + "/file-" + folderName(file) + (shape == Json::arrayValue ? "-list" : "-object");
      scenario::stageRun(plant, dir, {});
      scenario::writeJson(dir + "/conf.json", rowConf(plantConf, "Positive", solver));
      scenario::writeJson(dir + "/input/" + file, Json::Value(shape));
      runs.push_back(dir);
    }
  }
  return runKeyCensus(census, plant, plugins.string(), runs, folder);
}

// The root a file that a row's draws add to the input is read under: the
// file a rule loader of `conf` names is read as the rule file, whatever its
// name.
std::string readerRootOf(const Json::Value& conf, const std::string& file) {
  for (const Json::Value& module : conf["modules"]) {
    for (const std::string& key : module.getMemberNames()) {
      const Json::Value& name = module[key]["fileName"];
      if (key == "ruleLoader" && name.isString() && name.asString() == file) return "rules.json";
    }
  }
  return file;
}

// The documents of one plant: its input files under their names, its own
// conf.json and every row's in both directions under "conf.json", and the
// reports the rows after feedback read under "feedback.json". A row
// whose run draws settings for `seed` is staged as the soak stages it, so
// its conf.json carries the drawn settings and the input files a drawn
// setting names come along (under the root of the file their reader takes).
std::vector<std::pair<std::string, Json::Value>> documentsOf(const SoakSetup& setup, const std::string& plant,
                                                             unsigned seed, const std::vector<SoakRow>& rows) {
  std::vector<std::pair<std::string, Json::Value>> documents;
  const Json::Value conf = plancheck::readJsonFile(plant + "/conf.json");
  documents.emplace_back("conf.json", conf);
  std::set<std::string> plantFiles;
  for (fs::directory_iterator it(plant + "/input"), end; it != end; ++it) {
    if (it->path().extension() != ".json") continue;
    plantFiles.insert(it->path().filename().string());
    documents.emplace_back(it->path().filename().string(), plancheck::readJsonFile(it->path().string()));
  }
  // The cancellation list the soak hands to the chains that cancel.
  if (fs::exists(plant + "/cancellations.json")) {
    documents.emplace_back("operationsNeedCancelled.json", plancheck::readJsonFile(plant + "/cancellations.json"));
  }
  // The reports the rows after feedback read, made as the soak makes them
  // (the keys a report holds are the same in either direction).
  if (std::any_of(rows.begin(), rows.end(), [](const SoakRow& row) { return row.afterFeedback; })) {
    const std::string dir = plant + "-solver";
    fs::remove_all(dir);
    const Json::Value reports = reportsOnSolverPlan(setup, plant, dir, "Positive");
    if (!reports.isNull()) documents.emplace_back("feedback.json", reports);
    fs::remove_all(dir);
  }
  // One staged copy of the input serves every row: the files a row's draws
  // add are read and removed before the next row draws.
  const std::string staged = plant + "-row";
  fs::remove_all(staged);
  fs::create_directories(staged + "/input");
  for (const std::string& name : plantFiles) fs::copy_file(plant + "/input/" + name, staged + "/input/" + name);
  for (const SoakRow& row : rows) {
    for (const char* direction : {"Positive", "Reverse"}) {
      scenario::writeJson(staged + "/conf.json", rowConf(conf, direction, row));
      const bool drew = !drawSettings(row, seed, staged).text.empty();
      const Json::Value drawnConf = drew ? plancheck::readJsonFile(staged + "/conf.json") : rowConf(conf, direction, row);
      documents.emplace_back("conf.json", drawnConf);
      std::vector<fs::path> added;
      for (fs::directory_iterator it(staged + "/input"), end; it != end; ++it) {
        if (!plantFiles.count(it->path().filename().string())) added.push_back(it->path());
      }
      for (const fs::path& file : added) {
        if (drew && file.extension() == ".json") {
          documents.emplace_back(readerRootOf(drawnConf, file.filename().string()),
                                 plancheck::readJsonFile(file.string()));
        }
        fs::remove_all(file);
      }
    }
  }
  fs::remove_all(staged);
  return documents;
}

}  // namespace

unsigned takeInputCensus(const SoakSetup& setup, const CensusSetup& census, const std::vector<SoakRow>& rows,
                         unsigned first, unsigned last, std::ostream& out) {
  const std::string folder = setup.workFolder + "/census";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::map<std::string, std::string> undrawn = readUndrawnKeys(census.undrawnKeys);
  plancheck::PlantOptions options;
  options.operations = plantSize(setup, first);
  // The glass line only adds orders and resources: its plants hold every
  // key the soak's plants do.
  options.glassLine = true;
  const std::string fixture = folder + "/fixture";
  plancheck::generatePlant(first, fixture, options);
  InputCensus taken(keysRead(setup, census, rows, fixture, folder + "/runs"));
  const std::string plant = folder + "/plant";
  for (unsigned seed = first; seed <= last; ++seed) {
    fs::remove_all(plant);
    options.operations = plantSize(setup, seed);
    plancheck::generatePlant(seed, plant, options);
    taken.addPlant(documentsOf(setup, plant, seed, rows));
    if (seed == last) break;  // the last seed may be the largest unsigned
  }
  const unsigned missing = taken.report(out, undrawn);
  fs::remove_all(folder);
  return missing;
}

}  // namespace soak
