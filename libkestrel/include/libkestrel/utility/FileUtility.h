#pragma once

#include <string>

namespace Json {
class Value;
}

namespace libkestrel {
namespace utility {

// Replaces `path` by its absolute form (against the current directory),
// shortened at the end of the stem when the file name would exceed 254 bytes
// or the whole path 4095 bytes; the extension is kept whole.
void adjustFileName(std::string& path);

// Removes the file or whole directory tree at `path` when it exists. True
// unless the removal failed (then logged at ERROR).
bool removeIfExist(const std::string& path);

// Writes `content`, converted to UTF-8, to `file`, creating missing parent
// directories. Throws std::runtime_error naming the path when the directory
// cannot be made or the file cannot be written.
void writeFileForUTF8(const std::string& file, const std::string& content);
// Writes the value's compact JSON text.
void writeFileForUTF8(const std::string& file, const Json::Value& value);

// Reads a whole UTF-8 file, converted to the locale's encoding. Throws
// std::runtime_error naming the path when it is missing or cannot be read.
std::string readUTF8File(std::string file);

// Conversions between the encoding of the process's locale and UTF-8;
// invalid sequences are dropped. Instantiated for T = std::string.
template <class T>
T toUtf(const std::string& text);
template <class T>
std::string fromUtf(const T& text);

}  // namespace utility
}  // namespace libkestrel
