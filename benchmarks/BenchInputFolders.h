#pragma once

#include <fstream>
#include <map>
#include <string>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>
#include <json/value.h>
#include <json/writer.h>

#include "objweave/JsonFile.h"

namespace bench {

inline void writeText(const boost::filesystem::path& path, const std::string& text) {
  std::ofstream out(path.string(), std::ios::binary);
  out << text;
}

// `day` days after `first`, at `hour`, as the input files write a time
// ("2026-01-05 06:00:00"). Formatted here, not by the program's libraries:
// the plant generator of scripts/same-output links none of them.
inline std::string inputTime(const boost::gregorian::date& first, int day, int hour) {
  const std::string text = boost::posix_time::to_iso_extended_string(
      boost::posix_time::ptime(first + boost::gregorian::days(day), boost::posix_time::hours(hour)));
  return text.substr(0, 10) + " " + text.substr(11);
}

// A main-resource candidate of an operation record, `minutes` (under an
// hour) per unit.
inline std::string mainCandidate(const std::string& resourceId, int minutes) {
  return R"({"resourceId":")" + resourceId +
         R"(","resourceType":"mainResource","processDuration":{"taskDurationEffective":{"dur":"00:)" +
         (minutes < 10 ? "0" : "") + std::to_string(minutes) + R"(:00","quantity":1}}})";
}

// Reads a JSON input file, lets `edit` change it and writes it back compact:
// how a benchmark gives a generated plant what its strategies read.
inline void rewriteInput(const boost::filesystem::path& file, void (*edit)(Json::Value&)) {
  Json::Value value = objweave::JsonFile::read(file.string()).value;
  edit(value);
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  writeText(file, Json::writeString(compact, value));
}

// Input folders of generated plants by size, written once per process (the
// benchmarks measure reading and planning, not writing) and removed at exit.
template <class Key>
struct InputFolders {
  ~InputFolders() {
    boost::system::error_code ignored;
    for (const auto& entry : byKey) boost::filesystem::remove_all(entry.second, ignored);
  }
  std::map<Key, std::string> byKey;

  // The folder for `key`: made the first time under the temporary
  // directory, named after `prefix`, and filled by `write(dir)`.
  template <class Write>
  const std::string& folderFor(const Key& key, const std::string& prefix, Write write) {
    std::string& folder = byKey[key];
    if (!folder.empty()) return folder;
    const boost::filesystem::path dir =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path(prefix + "-%%%%%%%%");
    boost::filesystem::create_directories(dir);
    write(dir);
    folder = dir.string();
    return folder;
  }
};

}  // namespace bench
