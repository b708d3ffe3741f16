#pragma once

#include <string>

namespace libkestrel {

// A plain append-only text buffer, cheaper than a string stream where only
// strings are appended.
struct FastStringStream {
  std::string str;
};

FastStringStream& operator<<(FastStringStream& stream, const std::string& text);

}  // namespace libkestrel
