#pragma once

#include <string>

namespace Json {
class Value;
}
namespace boost {
namespace filesystem {
class path;
}
}  // namespace boost

namespace libkestrel {

// Styled text of a value, indented by one blank per level.
std::string Json2Str(Json::Value const& value);

// Parses JSON text (comments allowed). Logs and throws std::runtime_error with
// the parser's messages on bad input.
Json::Value Str2Json(std::string const& text);

// Parses a JSON file. Logs and throws std::runtime_error whose text starts
// with the path on a missing, unreadable or malformed file.
Json::Value File2Json(boost::filesystem::path const& path);

}  // namespace libkestrel
