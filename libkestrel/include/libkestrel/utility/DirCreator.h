#pragma once

#include <string>

namespace libkestrel {

// Creates the missing directories of a path when constructed: of the path's
// parent for a file path, of the path itself when `path_is_floder` is true.
// An existing path of any kind is left alone. A failure is logged with the
// path and rethrown, so nothing is written into a directory that is not there.
class DirCreator {
 public:
  DirCreator(const std::string& path, bool path_is_floder);
};

}  // namespace libkestrel
