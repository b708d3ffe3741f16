#pragma once

#include <functional>
#include <string>

namespace Json {
class Value;
}

namespace aps {

class CompactJsonWriter;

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
  // Writes a JSON document in the same form as it is made, piece by piece,
  // so a large one never exists whole in memory. When `write` throws, the
  // half-written file is removed before the exception goes on: a file that
  // is there is complete.
  void dump(std::string const& fileName, const std::function<void(CompactJsonWriter&)>& write) const;

 private:
  std::string target(std::string const& fileName) const;

  std::string directory_;
};

}  // namespace aps
