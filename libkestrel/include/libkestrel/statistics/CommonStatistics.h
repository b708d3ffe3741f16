#pragma once

#include <string>

#include <boost/noncopyable.hpp>

namespace Json {
class Value;
}
namespace boost {
namespace filesystem {
class path;
}
}  // namespace boost

namespace libkestrel {

// Root of every statistic a module run keeps. It decides the one way any
// statistic leaves the process: rendered as a JSON value, then written as
// blank-indented styled text. Statistics are write-only by design, so
// building one back from JSON is refused.
class CommonStatistics : private boost::noncopyable {
 public:
  virtual ~CommonStatistics();

  virtual Json::Value toJsonValue4Bind() = 0;

  // Always throws: statistics are never read back.
  virtual void fromJsonValue4Bind(const Json::Value& value);

  std::string dumpAsJsonString();

  // Writes `value` into `path` (made absolute and fitted to the file
  // system's limits, parents created). Returns the path actually written.
  // Throws when the file cannot be written; the message names both paths.
  static std::string dumpToFile(const boost::filesystem::path& path, const Json::Value& value);

  std::string dumpToFile(const boost::filesystem::path& path);
};

}  // namespace libkestrel
