/*
 * Runs a census program on a freshly filled plugins folder and parses its output into sets of
 * entries keyed by heading. Paths are relative, so the current directory's plugins folder is wiped
 * and the output files land beside it.
 */
#include "testsupport/RegisterCensus.h"

#include <cstdlib>
#include <sstream>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include "testsupport/TempDirTest.h"

namespace fs = boost::filesystem;

namespace testsupport {

namespace {

class FileReader : public TempDirTest {
 public:
  using TempDirTest::readFile;
};

}  // namespace

RegisterCensus takeRegisterCensus(const std::string& censusProgram, const std::vector<std::string>& plugins) {
  fs::remove_all("plugins");
  fs::create_directory("plugins");
  for (const std::string& plugin : plugins) fs::copy_file(plugin, fs::path("plugins") / fs::path(plugin).filename());
  const std::string command = censusProgram + " plugins >census.txt 2>census-errors.txt";
  // A non-zero exit is a non-fatal failure, so whatever was printed is still parsed.
  EXPECT_EQ(0, std::system(command.c_str())) << FileReader::readFile("census-errors.txt");
  std::stringstream lines(FileReader::readFile("census.txt"));
  RegisterCensus census;
  std::string current;
  bool inCensus = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "--- census ---") {
      inCensus = true;
      continue;
    }
    if (!inCensus) continue;  // the plug-ins' own registration lines
    if (line.compare(0, 2, "  ") == 0) {
      census[current].insert(line.substr(2));
      continue;
    }
    // Splits at the last separator, so "a: b: none" has the heading "a: b".
    const std::size_t colon = line.rfind(": ");
    current = line.substr(0, colon);
    // Naming the key creates an empty set, so a heading without indented lines still appears,
    // while "none" adds no key.
    if (line.substr(colon + 2) != "none") census[current];
  }
  EXPECT_TRUE(inCensus) << censusProgram << " printed no census";
  return census;
}

}  // namespace testsupport
