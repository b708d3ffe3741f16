#pragma once

#include <string>

namespace Json {
class Value;
}

namespace aps {

// Writes texts and JSON values to files under one output directory, creating
// missing directories. A file that cannot be written is an error (naming the
// path), never a silently missing result.
class DataDumper {
 public:
  explicit DataDumper(std::string const& directory);

  const std::string& directory() const { return directory_; }

  // Writes `text` as it is to directory/fileName (an absolute fileName is used as is).
  void dump(std::string const& text, std::string const& fileName) const;
  // Writes `value` on one line: UTF-8 unescaped, two decimals for floating-point numbers.
  void dump(Json::Value const& value, std::string const& fileName) const;

 private:
  std::string target(std::string const& fileName) const;

  std::string directory_;
};

}  // namespace aps
