#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <utility>

namespace libkestrel {

// Indentation written in front of each line of a text dump. A nested level is
// the parent's text widened by as many fill characters as the caller chooses
// (the operation dumps widen by what they printed on the line).
struct StringIndent {
  std::string indent;
  char fill = ' ';

  StringIndent() = default;
  StringIndent(std::string text, char fillChar) : indent(std::move(text)), fill(fillChar) {}
  // One level deeper than `parent` by `width` fill characters.
  StringIndent(const StringIndent& parent, std::size_t width)
      : indent(parent.indent + std::string(width, parent.fill)), fill(parent.fill) {}
  StringIndent(const StringIndent&) = default;
  StringIndent& operator=(const StringIndent&) = default;
};

// Writes the indentation text only.
std::ostream& operator<<(std::ostream& os, const StringIndent& indent);

}  // namespace libkestrel
