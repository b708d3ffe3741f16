#include "libkestrel/utility/AutoCreateDirFileStream.h"

namespace libkestrel {

AutoCreateDirFileStream::AutoCreateDirFileStream(const std::string& path)
    : DirCreator(path, false), std::ofstream(path.c_str(), std::ios::out) {}

}  // namespace libkestrel
