// The soak command: the seeded plant generator's plants for a range of
// seeds, each planned in both directions by every row of the register table
// and by one row for each name of the strategy registers that conf.json
// names, and by chains of two to five of the table's modules that each
// plant draws, every run judged by the whole-plan checker. The runs share the
// machine's cores; the table that ends the output holds one line per row,
// direction and kind of fault, with the first seeds that show it. The exit
// status is 1 when a line is not on the list of explained lines.
//
//   soak --seeds FIRST-LAST [--operations N[-M] | --large] [--rows REGEX] [--jobs N]
//        [--timeout SECONDS] [--work FOLDER] [--explained FILE] [--list] [--kept-plants]
//        [--plants-before-key-families]
//   soak --census --seeds FIRST-LAST [--operations N[-M]] [--undrawn FILE]
//
// --census runs no plan: it prints the census of the input (InputCensus),
// one line per key the program reads with the share of the seeds' plants
// that hold it, and exits 1 when a key read is never drawn and not listed
// in the undrawn-keys file.
//
// Without --operations each plant is the generator's small one (ten to
// twenty operations); with it, about N operations, or a size between N and
// M that the seed draws (10 to 50,000). --large is the large row's sizes,
// 5,000 to 20,000 drawn by the seed. Plants of a size given are each told
// on a line of their own as they end: seed, direction, size, seconds.
// --kept-plants draws the plants as the seeds kept as tests drew them,
// without the demand, changeover, resource and cancellation shapes.
// --plants-before-key-families draws today's plants without the further
// keys of the resource and operation records, as the seeds kept as tests
// on today's plants drew them.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>

#include "CensusRun.h"
#include "ChainRows.h"
#include "ExplainedLines.h"
#include "SoakRow.h"
#include "SoakRun.h"
#include "testsupport/RegisterCensus.h"

namespace fs = boost::filesystem;

namespace {

struct Options {
  unsigned first = 0;
  unsigned last = 0;
  bool seedsGiven = false;
  int smallest = 0;  // plant sizes; 0: the generator's small plants
  int largest = 0;
  std::string rows;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  unsigned timeout = 300;
  std::string work;
  std::string explained = APS_SOAK_EXPLAINED;
  bool list = false;
  bool keptPlants = false;
  bool beforeKeyFamilies = false;
  bool census = false;
  std::string undrawn = APS_SOAK_UNDRAWN;
};

// The sizes --large stands for.
constexpr int kLargeSmallest = 5000;
constexpr int kLargeLargest = 20000;

const char* const kUsage =
    "usage: soak --seeds FIRST-LAST [--operations N[-M] | --large] [--rows REGEX] [--jobs N] [--timeout SECONDS]\n"
    "            [--work FOLDER] [--explained FILE] [--list] [--kept-plants] [--plants-before-key-families]\n"
    "       soak --census --seeds FIRST-LAST [--operations N[-M]] [--undrawn FILE]\n";

unsigned number(const std::string& text, const std::string& what) {
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size()) throw std::invalid_argument(what + ": not a number: \"" + text + "\"");
  return static_cast<unsigned>(value);
}

// "N" or "N-M" as the pair (N, N) or (N, M), in the order given.
std::pair<unsigned, unsigned> numberRange(const std::string& text, const std::string& what) {
  const std::size_t dash = text.find('-');
  const unsigned first = number(text.substr(0, dash), what);
  return {first, dash == std::string::npos ? first : number(text.substr(dash + 1), what)};
}

// What the summary says of the plants' sizes.
std::string sizesText(const Options& options) {
  if (options.smallest == 0) return "10 to 20";
  if (options.smallest == options.largest) return "about " + std::to_string(options.smallest);
  return "about " + std::to_string(options.smallest) + " to " + std::to_string(options.largest);
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--seeds") {
      std::tie(options.first, options.last) = numberRange(value(), arg);
      if (options.last < options.first) throw std::invalid_argument("--seeds: the range ends before it begins");
      options.seedsGiven = true;
    } else if (arg == "--operations" || arg == "--large") {
      if (options.smallest != 0) throw std::invalid_argument("--operations and --large: give one of them, once");
      if (arg == "--large") {
        options.smallest = kLargeSmallest;
        options.largest = kLargeLargest;
        continue;
      }
      unsigned smallest = 0, largest = 0;
      std::tie(smallest, largest) = numberRange(value(), arg);
      if (smallest < 10 || largest > 50000 || largest < smallest) {
        throw std::invalid_argument("--operations: sizes from 10 to 50000, the smaller first");
      }
      options.smallest = static_cast<int>(smallest);
      options.largest = static_cast<int>(largest);
    } else if (arg == "--rows") {
      options.rows = value();
    } else if (arg == "--jobs" || arg == "-j") {
      options.jobs = std::max(1u, number(value(), arg));
    } else if (arg == "--timeout") {
      options.timeout = std::max(1u, number(value(), arg));
    } else if (arg == "--work") {
      options.work = value();
    } else if (arg == "--explained") {
      options.explained = value();
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "--kept-plants") {
      options.keptPlants = true;
    } else if (arg == "--plants-before-key-families") {
      options.beforeKeyFamilies = true;
    } else if (arg == "--census") {
      options.census = true;
    } else if (arg == "--undrawn") {
      options.undrawn = value();
    } else {
      throw std::invalid_argument("unknown argument \"" + arg + "\"");
    }
  }
  if (!options.seedsGiven && !options.list) throw std::invalid_argument("--seeds is required");
  return options;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

// The findings of one row, direction and category.
struct Cell {
  std::set<unsigned> seeds;
  std::string firstDescription;
  std::string firstSettings;
  unsigned firstSeed = 0;
};

struct Task {
  unsigned seed;
  std::string direction;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "soak: " << error.what() << "\n" << kUsage;
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  soak::SoakSetup setup;
  setup.scheduler = APS_SCHEDULER;
  setup.plugins = {APS_TORVEN_PLUGIN, APS_QEB_PLUGIN};
  setup.expressionLibrary = APS_EXPR_BRIDGE;
  setup.timeoutSeconds = options.timeout;
  setup.smallest = options.smallest;
  setup.largest = options.largest;
  setup.keptPlants = options.keptPlants;
  setup.beforeKeyFamilies = options.beforeKeyFamilies;
  bool ownWork = false;
  if (options.work.empty()) {
    const fs::path base = fs::temp_directory_path() / fs::unique_path("soak-%%%%%%%%");
    options.work = base.string();
    ownWork = true;
  }
  fs::create_directories(options.work);
  setup.workFolder = fs::canonical(options.work).string();

  soak::ExplainedLines explained;
  std::vector<soak::SoakRow> rows;
  std::vector<std::string> unrowed;
  try {
    explained = soak::ExplainedLines::read(options.explained);
    // The census program writes its files in the working folder.
    fs::current_path(setup.workFolder);
    const testsupport::RegisterCensus census = testsupport::takeRegisterCensus(APS_REGISTER_CENSUS, setup.plugins);
    if (census.empty()) throw std::runtime_error("the register census is empty");
    fs::remove_all("plugins");
    fs::remove("census.txt");
    fs::remove("census-errors.txt");
    rows = soak::soakRows(census);
    const std::vector<soak::SoakRow> chains = soak::chainRows();
    rows.insert(rows.end(), chains.begin(), chains.end());
    unrowed = soak::registersWithoutRows(census);
    if (!options.rows.empty()) {
      const std::regex pattern(options.rows, std::regex::ECMAScript | std::regex::icase);
      rows.erase(std::remove_if(rows.begin(), rows.end(),
                                [&](const soak::SoakRow& row) { return !std::regex_search(row.label, pattern); }),
                 rows.end());
    }
  } catch (const std::exception& error) {
    std::cerr << "soak: " << error.what() << "\n";
    return 2;
  }
  if (options.census) {
    soak::CensusSetup census;
    census.keyCensus = APS_KEY_CENSUS;
    census.undrawnKeys = options.undrawn;
    unsigned missing = 0;
    try {
      missing = soak::takeInputCensus(setup, census, rows, options.first, options.last, std::cout);
    } catch (const std::exception& error) {
      std::cerr << "soak: " << error.what() << "\n";
      return 2;
    }
    if (ownWork) fs::remove_all(setup.workFolder);
    return missing == 0 ? 0 : 1;
  }
  if (options.list) {
    for (const soak::SoakRow& row : rows) std::cout << row.label << "\n";
    std::cout << "registers without rows: " << joined(unrowed, ", ") << "\n";
    if (ownWork) fs::remove_all(setup.workFolder);
    return 0;
  }

  std::vector<Task> tasks;
  for (unsigned seed = options.first; seed <= options.last; ++seed) {
    for (const char* direction : {"Positive", "Reverse"}) tasks.push_back({seed, direction});
    if (seed == options.last) break;  // the last seed may be the largest unsigned
  }
  std::atomic<std::size_t> next(0);
  std::mutex lock;
  std::vector<soak::Finding> findings;
  unsigned runs = 0;
  unsigned refused = 0;
  unsigned skipped = 0;
  std::size_t done = 0;
  auto work = [&] {
    for (std::size_t index = next++; index < tasks.size(); index = next++) {
      const auto plantStarted = std::chrono::steady_clock::now();
      const soak::PlantOutcome outcome = soak::soakPlant(setup, rows, tasks[index].seed, tasks[index].direction);
      const long plantSeconds = static_cast<long>(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - plantStarted).count());
      const std::lock_guard<std::mutex> guard(lock);
      findings.insert(findings.end(), outcome.findings.begin(), outcome.findings.end());
      runs += outcome.runs;
      refused += outcome.refused;
      skipped += outcome.skipped;
      ++done;
      if (options.smallest != 0) {
        std::cerr << "[" << done << "/" << tasks.size() << "] seed " << tasks[index].seed << " "
                  << tasks[index].direction << ": " << soak::plantSize(setup, tasks[index].seed) << " operations, "
                  << outcome.runs << " runs in " << plantSeconds << " s, " << outcome.findings.size()
                  << " findings\n" << std::flush;
        continue;
      }
      std::cerr << "\r[" << done << "/" << tasks.size() << "] seed " << tasks[index].seed << " "
                << tasks[index].direction << ": " << findings.size() << " findings so far   " << std::flush;
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < std::min<std::size_t>(options.jobs, tasks.size()); ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  std::cerr << "\n";

  // Rows in the order of the table, the base row and the plant first.
  std::map<std::string, std::size_t> order = {{"plant", 0}, {"solver4Rule", 1}};
  for (const soak::SoakRow& row : rows) order.emplace(row.label, order.size());
  typedef std::tuple<std::size_t, std::string, std::string, std::string> Key;  // order, row, direction, category
  std::map<Key, Cell> cells;
  for (const soak::Finding& finding : findings) {
    Cell& cell = cells[Key(order.count(finding.row) ? order[finding.row] : order.size(), finding.row,
                           finding.direction, finding.category)];
    if (cell.seeds.empty() || finding.seed < cell.firstSeed) {
      cell.firstSeed = finding.seed;
      cell.firstDescription = finding.description;
      cell.firstSettings = finding.settings;
    }
    cell.seeds.insert(finding.seed);
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "soak: seeds " << options.first << "-" << options.last << ", plants of "
            << sizesText(options) << " operations, " << rows.size()
            << " rows x 2 directions, " << runs << " runs in " << static_cast<long>(seconds) << " s on "
            << workers.size() << " workers; " << refused << " runs refused, naming what they refuse";
  if (skipped) std::cout << "; " << skipped << " runs after feedback not made (the reports row did not hold)";
  std::cout << "\n";
  std::cout << "registers without rows (conf.json does not name them bare): " << joined(unrowed, ", ") << "\n";
  std::cout << "row | direction | category | seeds | first seeds | first seed's line | explained\n";
  unsigned unexplained = 0;
  for (const auto& entry : cells) {
    const std::string& row = std::get<1>(entry.first);
    const std::string& direction = std::get<2>(entry.first);
    const std::string& category = std::get<3>(entry.first);
    const Cell& cell = entry.second;
    std::vector<std::string> first;
    for (unsigned seed : cell.seeds) {
      if (first.size() == 5) break;
      first.push_back(std::to_string(seed));
    }
    std::string line = cell.firstDescription;
    if (line.size() > 240) line = line.substr(0, 237) + "...";
    const soak::ExplainedLines::Entry* why = explained.find(row, direction, category);
    if (!why) ++unexplained;
    std::cout << row << " | " << direction << " | " << category << " | " << cell.seeds.size() << " | "
              << joined(first, " ") << " | " << line << " | " << (why ? why->why : "NO") << "\n";
    if (!cell.firstSettings.empty()) {
      std::cout << "  settings drawn on seed " << cell.firstSeed << ": " << cell.firstSettings << "\n";
    }
  }
  std::cout << cells.size() << " lines, " << unexplained << " not explained";
  if (!cells.empty()) std::cout << "; the runs that show them are kept in " << setup.workFolder << "/faults";
  std::cout << "\n";
  if (cells.empty() && ownWork) fs::remove_all(setup.workFolder);
  return unexplained == 0 ? 0 : 1;
}
