#pragma once

#include <fstream>
#include <map>
#include <string>

#include <boost/filesystem.hpp>
#include <json/value.h>
#include <json/writer.h>

#include "objweave/JsonFile.h"

namespace bench {

inline void writeText(const boost::filesystem::path& path, const std::string& text) {
  std::ofstream out(path.string(), std::ios::binary);
  out << text;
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
