#pragma once

#include <string>

#include "libkestrel/module/ModuleData.h"

namespace algorithm {

// A nested run's dumps go into a folder of their own under the module's: the
// data's dump directory gets `suffix` ("/name/") for the life of the scope
// and comes back however the scope ends. Without a dump directory the suffix
// stands alone, relative to the working directory, never at the file
// system's root.
class DumpFolderSuffix {
 public:
  DumpFolderSuffix(libkestrel::ModuleData& data, const std::string& suffix) : data_(data), saved_(data.dumpDir) {
    data.dumpDir = appended(saved_, suffix);
  }
  // `folder` with `suffix` after it, by the rule above.
  static std::string appended(const std::string& folder, const std::string& suffix) {
    return folder.empty() ? suffix.substr(suffix.find_first_not_of('/')) : folder + suffix;
  }
  ~DumpFolderSuffix() { data_.dumpDir = saved_; }
  DumpFolderSuffix(const DumpFolderSuffix&) = delete;
  DumpFolderSuffix& operator=(const DumpFolderSuffix&) = delete;

 private:
  libkestrel::ModuleData& data_;
  const std::string saved_;
};

}  // namespace algorithm
