/*
 * Quotes fields for delimited text and splits ids at '#' into columns.
 */
#include "kernel/utility/DelimitedText.h"

namespace aps {
namespace delimited {

std::string field(const std::string& text, const std::string& separator) {
  // Any single character of the separator forces quoting; a"b becomes "a""b".
  if (text.find_first_of(separator + "\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::vector<std::string> hashParts(const std::string& id) {
  // Starts with one part, so an empty id gives one empty part.
  std::vector<std::string> parts(1);
  for (const char c : id) {
    if (c == '#') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::vector<std::string> originalCodes(const std::string& id) {
  const std::vector<std::string> parts = hashParts(id);
  if (parts.size() == 4) return {parts[0], parts[1], parts[2], parts[3], "", ""};
  // Two parts fill the last two of six columns; other counts give none.
  if (parts.size() == 2) return {"", "", "", "", parts[0], parts[1]};
  return {};
}

}  // namespace delimited
}  // namespace aps
