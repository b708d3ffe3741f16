/*
 * Scans the log once, each matching entry header replacing the line kept before it.
 */
#include "RunLog.h"

#include <regex>
#include <sstream>

namespace soak {

std::string endingErrorLine(const std::string& log) {
  // Static, so the costly regex is compiled only on the first call.
  static const std::regex kErrorEntry(R"(^\d+ \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  ERROR - )");
  std::string last = "no ERROR line";
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, kErrorEntry)) last = line;
  }
  return last;
}

}  // namespace soak
