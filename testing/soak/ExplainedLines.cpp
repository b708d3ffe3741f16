/*
 * Parses the list of accepted soak lines into entries and looks them up by row, direction and
 * category. `read` keeps the entries in file order and `find` scans them in that order, so the
 * first match decides.
 */
#include "ExplainedLines.h"

#include <fstream>
#include <stdexcept>

namespace soak {

namespace {

// Drops "\r" as well, so a file with Windows line ends parses the same.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

ExplainedLines ExplainedLines::read(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  ExplainedLines lines;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> fields;
    std::size_t from = 0;
    // Only the first three bars split, so the fourth field keeps later ones: "* | * | late | a |
    // b" gives the why "a | b".
    for (int i = 0; i < 3; ++i) {
      const std::size_t bar = text.find('|', from);
      if (bar == std::string::npos) break;
      fields.push_back(trimmed(text.substr(from, bar - from)));
      from = bar + 1;
    }
    fields.push_back(trimmed(text.substr(from)));
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty() || fields[2].empty() || fields[3].empty()) {
      throw std::runtime_error(path + ":" + std::to_string(number) +
                               ": an entry is \"row | direction | category | why\"");
    }
    lines.entries_.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return lines;
}

// The category has no wildcard. The pointer refers into `entries_` and is valid only while this
// object lives.
const ExplainedLines::Entry* ExplainedLines::find(const std::string& row, const std::string& direction,
                                                  const std::string& category) const {
  for (const Entry& entry : entries_) {
    if ((entry.row == "*" || entry.row == row) && (entry.direction == "*" || entry.direction == direction) && entry.category == category) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace soak
