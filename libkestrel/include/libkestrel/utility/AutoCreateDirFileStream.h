#pragma once

#include <fstream>
#include <string>

#include "libkestrel/utility/DirCreator.h"

namespace libkestrel {

// An output file stream that first creates the directories of its path. The
// directory base is constructed first, so a directory that cannot be made
// throws before the file is touched; a file that cannot be opened leaves the
// stream in its fail state for the caller to test, like any std::ofstream.
class AutoCreateDirFileStream : public DirCreator, public std::ofstream {
 public:
  explicit AutoCreateDirFileStream(const std::string& path);
};

}  // namespace libkestrel
