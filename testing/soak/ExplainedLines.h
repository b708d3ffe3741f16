#pragma once

#include <string>
#include <vector>

namespace soak {

// The soak lines that are no fault, read from a text file: one entry a
// line, "row | direction | category | why", where the row may be "*" for
// every row, the direction "*" for both, and "why" says which rule of the
// planner the line follows.
// Blank lines and lines starting with "#" are skipped.
class ExplainedLines {
 public:
  struct Entry {
    std::string row;
    std::string direction;
    std::string category;
    std::string why;
  };

  // Throws std::runtime_error naming the file and line of an entry that
  // does not have its four fields, or a file that cannot be read.
  static ExplainedLines read(const std::string& path);

  // The entry that explains the line, or null.
  const Entry* find(const std::string& row, const std::string& direction, const std::string& category) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace soak
