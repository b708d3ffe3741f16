// Writes the generated plants that scripts/same-output runs through two
// builds of the scheduler: one folder per plant ("conf.json" and "input/"),
// each the chain of one module that improves or checks a plan, at 10^3 and
// 10^4 operations, plus the whole chain on synthetic plants of 10^4
// operations over 10, 50 and 200 resources. Everything is derived from the
// plant's name, so two runs of this program write the same bytes.
//
// The plants come from the benchmarks' generators: the synthetic plant
// (SyntheticPlant.h: ten-step routings, shifts, changeovers, alternates)
// and the job shop (JobShopPlant.h: all jobs in one work order). Each run
// of a plant takes seconds; where the larger size would take minutes the
// plant is smaller, and its entry says so. The capacity counters have no
// plant: no module of a run loads a counter file.
//
// Usage: same_output_plants <folder> [plant...]   (no plant: every one)
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "BenchInputFolders.h"
#include "JobShopPlant.h"
#include "SyntheticPlant.h"
#include "objweave/JsonFile.h"

namespace {

namespace fs = boost::filesystem;

Json::Value parsed(const std::string& text) {
  Json::Value value;
  std::string errors;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    throw std::runtime_error("bad JSON in a plant's settings: " + errors + text);
  }
  return value;
}

// Lets `edit` change the module list of the folder's "conf.json".
void editModules(const fs::path& dir, const std::function<void(Json::Value& modules)>& edit) {
  const objweave::JsonFile conf = objweave::JsonFile::read((dir / "conf.json").string());
  if (!conf.parsed()) throw std::runtime_error("can not read the plant's conf.json: " + conf.messages);
  Json::Value written = conf.value;
  edit(written["modules"]);
  bench::writeText(dir / "conf.json", written.toStyledString());
}

// Puts `settings` (`{"name": {...}}`) in the place of the module `name`.
void replaceModule(const fs::path& dir, const char* name, const std::string& settings) {
  editModules(dir, [&](Json::Value& modules) {
    for (Json::Value& module : modules) {
      if (module.isMember(name)) module = parsed(settings);
    }
  });
}

// Puts `settings` right before the result writer.
void insertBeforeWriter(const fs::path& dir, const std::string& settings) {
  editModules(dir, [&](Json::Value& modules) {
    Json::Value list(Json::arrayValue);
    for (const Json::Value& module : modules) {
      if (module.isMember("resultDumper")) list.append(parsed(settings));
      list.append(module);
    }
    modules = list;
  });
}

// Changes the settings of the module `name` in place.
void editModule(const fs::path& dir, const char* name, const std::function<void(Json::Value& settings)>& edit) {
  editModules(dir, [&](Json::Value& modules) {
    for (Json::Value& module : modules) {
      if (module.isMember(name)) edit(module[name]);
    }
  });
}

// Work orders due on the first morning, every half hour from 06:00 to
// 13:30 in turn.
void dueOnTheFirstMorning(Json::Value& orders) {
  for (Json::ArrayIndex w = 0; w < orders.size(); ++w) {
    const unsigned minutes = 6 * 60 + (w % 16) * 30;
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "2026-01-05 %02u:%02u:00", minutes / 60, minutes % 60);
    orders[w]["dueDate"] = stamp;
  }
}

// Every product semi-finished.
void unfinished(Json::Value& products) {
  for (Json::Value& product : products) product["type"] = "SemiFinishedProduct";
}

struct Plant {
  std::string name;
  std::function<void(const fs::path&)> write;
};

std::vector<Plant> plants() {
  std::vector<Plant> list;
  const auto synthetic = [](int operations, int resources) {
    return [=](const fs::path& dir) { bench::SyntheticPlant::write(dir, operations, resources); };
  };

  // The whole chain ("solver4Rule") alone.
  list.push_back({"chain-1000-50", synthetic(1000, 50)});
  for (int resources : {10, 50, 200}) {
    list.push_back({"chain-10000-" + std::to_string(resources), synthetic(10000, resources)});
  }

  // "alwaysReSortOperations" with rules whose ranks change as operations
  // are placed, and with one that leaves operations unranked until their
  // predecessors are placed.
  for (int operations : {1000, 10000}) {
    list.push_back({"resort-slack-" + std::to_string(operations), [=](const fs::path& dir) {
                      bench::SyntheticPlant::write(dir, operations, 10);
                      editModule(dir, "confLoader", [](Json::Value& settings) {
                        settings["operatorSortStrategy"] = parsed(
                            R"([{"minSlakeTimeForWorkOrder":{}},{"leftCountForOperation":{}},{"dueDateForWorkOrder":{}}])");
                      });
                      editModule(dir, "solver4Rule", [](Json::Value& settings) { settings["alwaysReSortOperations"] = true; });
                    }});
    list.push_back({"resort-leftdur-" + std::to_string(operations), [=](const fs::path& dir) {
                      bench::SyntheticPlant::write(dir, operations, 10);
                      editModule(dir, "confLoader", [](Json::Value& settings) {
                        settings["operatorSortStrategy"] =
                            parsed(R"([{"leftDurForWorkOrder":{}},{"prevBeginTime":{}},{"dueDateForWorkOrder":{}}])");
                      });
                      editModule(dir, "solver4Rule", [](Json::Value& settings) { settings["alwaysReSortOperations"] = true; });
                    }});
  }
  // "leftProcessDurForOperation" with every job in one work order: the
  // re-sorting grows with the work order, so the job shops stay small (30
  // jobs on 20 machines take seconds).
  for (int jobs : {10, 30}) {
    list.push_back({"resort-one-order-" + std::to_string(jobs) + "x20", [=](const fs::path& dir) {
                      bench::JobShopPlant::write(dir, jobs, 20, 7);
                      editModule(dir, "confLoader", [](Json::Value& settings) {
                        settings["operatorSortStrategy"] = parsed(R"([{"leftProcessDurForOperation":{}}])");
                      });
                    }});
  }

  // "localOptimizer" after "solver4Rule" with the optimisers the program
  // registers and their scores.
  for (int operations : {1000, 10000}) {
    list.push_back({"local-search-" + std::to_string(operations), [=](const fs::path& dir) {
                      bench::SyntheticPlant::write(dir, operations, 50);
                      insertBeforeWriter(dir, R"({"localOptimizer": {
  "optimizers": [{"optimizerForWaitingMaterial": {}}, {"optimizerForHasGapWithPrevOperation": {}},
                 {"optimizerForSwitchTask": {}}, {"optimizerForDueDate": {"kpiForDay": true}}],
  "evaluationFunctions": [{"evaluationFunctionForDueDate": {}}, {"evaluationFunctionForSwitchTask": {}},
                          {"evaluationFunctionForWaitingMaterial": {}},
                          {"evaluationFunctionForHasGapWithPrevOperation": {}}],
  "stopCountWithoutBatterSolutions": 3}})");
                    }});
  }

  // A search where most work orders are late, so that the due-date scores
  // differ and the optimisers try moves (here every trial is rolled back).
  for (int operations : {1000, 10000}) {
    list.push_back({"local-search-late-" + std::to_string(operations), [=](const fs::path& dir) {
                      bench::SyntheticPlant::write(dir, operations, 50);
                      bench::rewriteInput(dir / "input" / "workorder.json", dueOnTheFirstMorning);
                      insertBeforeWriter(dir, R"({"localOptimizer": {
  "optimizers": [{"optimizerForDueDate": {}}, {"optimizerForSwitchTask": {}}],
  "evaluationFunctions": [{"evaluationFunctionForDueDate": {}}, {"evaluationFunctionForSwitchTask": {}}],
  "stopCountWithoutBatterSolutions": 3}})");
                    }});
  }

  // The inventory-limit optimiser, scored by the TorVen plug-in from
  // "input/inventoryLimit.json": at most one lot on each of the first ten
  // resources in every shift of the first week, the products unfinished.
  // The score finds no excess on these plans, so the search scores every
  // operation once and ends without a trial.
  for (int operations : {1000, 10000}) {
    list.push_back({"local-search-inventory-limit-" + std::to_string(operations), [=](const fs::path& dir) {
                      bench::SyntheticPlant::write(dir, operations, 50);
                      bench::rewriteInput(dir / "input" / "product.json", unfinished);
                      std::string windows;
                      for (int day = 5; day < 10; ++day) {
                        for (int shift : {6, 14}) {
                          char window[160];
                          std::snprintf(window, sizeof(window),
                                        R"(%s{"maxInventory": 1, "timeBegin": "2026-01-%02d %02d:00:00", )"
                                        R"("timeEnd": "2026-01-%02d %02d:00:00"})",
                                        windows.empty() ? "" : ", ", day, shift, day, shift + 8);
                          windows += window;
                        }
                      }
                      std::string resources;
                      for (int r = 0; r < 10; ++r) resources += (r ? ", \"R" : "\"R") + std::to_string(r) + "\"";
                      bench::writeText(dir / "input" / "inventoryLimit.json",
                                       "[{\"resources\": [" + resources + "], \"inventoryLimits\": [" + windows + "]}]");
                      insertBeforeWriter(dir, R"({"localOptimizer": {
  "optimizers": [{"optimizerForInventoryLimit": {}}],
  "evaluationFunctions": [{"evaluationFunctionForInventoryLimit": {}}],
  "stopCountWithoutBatterSolutions": 3}})");
                    }});
  }

  // "greedySolver" after "solver4Rule": a small population and few rounds.
  list.push_back({"greedy-1000", [](const fs::path& dir) {
                    bench::SyntheticPlant::write(dir, 1000, 50);
                    insertBeforeWriter(dir,
                                       R"({"greedySolver": {"solutionCount": 8, "iteratorCount": 2, "intersectCountForNode": 2}})");
                  }});
  list.push_back({"greedy-10000", [](const fs::path& dir) {
                    bench::SyntheticPlant::write(dir, 10000, 50);
                    insertBeforeWriter(dir,
                                       R"({"greedySolver": {"solutionCount": 4, "iteratorCount": 1, "intersectCountForNode": 2}})");
                  }});
  list.push_back({"greedy-jobshop-15x15", [](const fs::path& dir) {
                    bench::JobShopPlant::write(dir, 15, 15, 1);
                    insertBeforeWriter(dir,
                                       R"({"greedySolver": {"solutionCount": 20, "iteratorCount": 2, "intersectCountForNode": 10,
  "target": "resourceUtilizationMaxinize"}})");
                  }});

  // "resourceLedSchedulingSolver" in the place of "solver4Rule", with and
  // without predecessors placed along.
  for (int operations : {1000, 10000}) {
    for (bool withPrev : {false, true}) {
      list.push_back({"resource-led-" + std::to_string(operations) + (withPrev ? "-prev" : ""), [=](const fs::path& dir) {
                        bench::SyntheticPlant::write(dir, operations, 50);
                        replaceModule(dir, "solver4Rule",
                                      std::string(R"({"resourceLedSchedulingSolver": {"resourceGroup": "G")") +
                                          (withPrev ? R"(, "schedulingStrategy": ["schedulingWithPrev"])" : "") + "}}");
                      }});
    }
  }
  // Over 10 resources only at 10^3: 10^4 operations take minutes.
  list.push_back({"resource-led-1000-10", [](const fs::path& dir) {
                    bench::SyntheticPlant::write(dir, 1000, 10);
                    replaceModule(dir, "solver4Rule", R"({"resourceLedSchedulingSolver": {"resourceGroup": "G"}})");
                  }});

  // "solverForQuexal" in the place of "solver4Rule", with one empty Quexal
  // rule set.
  for (int operations : {1000, 10000}) {
    list.push_back({"quexal-" + std::to_string(operations), [=](const fs::path& dir) {
                      bench::SyntheticPlant::write(dir, operations, 50);
                      bench::writeText(dir / "input" / "rules.json", R"([{"rulesForQuexal": {}}])");
                      replaceModule(dir, "solver4Rule", R"({"solverForQuexal": {}})");
                    }});
  }

  // "minGapProcessor" as a placement step of "solver4Rule".
  for (int operations : {1000, 10000}) {
    list.push_back({"min-gap-" + std::to_string(operations), [=](const fs::path& dir) {
                      bench::SyntheticPlant::write(dir, operations, 50);
                      editModule(dir, "solver4Rule", [](Json::Value& settings) {
                        settings["assignHelper"]["withSplit"]["postProcessors"] =
                            parsed(R"([{"minGapProcessor": {}}, {"makeEffective": {}}])");
                      });
                    }});
  }

  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: same_output_plants <folder> [plant...]\n";
    return 2;
  }
  const fs::path root(argv[1]);
  const std::vector<std::string> wanted(argv + 2, argv + argc);
  try {
    int written = 0;
    for (const Plant& plant : plants()) {
      if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), plant.name) == wanted.end()) continue;
      const fs::path dir = root / plant.name;
      fs::remove_all(dir);
      fs::create_directories(dir);
      plant.write(dir);
      std::cout << dir.string() << "\n";
      ++written;
    }
    if (written == 0) {
      std::cerr << "same_output_plants: no plant is named so\n";
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << "same_output_plants: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
