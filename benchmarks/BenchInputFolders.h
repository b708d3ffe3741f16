#pragma once

#include <fstream>
#include <map>
#include <string>

#include <boost/filesystem.hpp>

namespace bench {

inline void writeText(const boost::filesystem::path& path, const std::string& text) {
  std::ofstream out(path.string(), std::ios::binary);
  out << text;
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
};

}  // namespace bench
