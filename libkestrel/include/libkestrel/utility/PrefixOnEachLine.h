#pragma once

#include <string>

namespace libkestrel {

// `text` with `prefix` in front of every line, empty lines included; nothing
// is added after a trailing line feed.
std::string PrefixOnEachLine(const std::string& prefix, const std::string& text);

}  // namespace libkestrel
