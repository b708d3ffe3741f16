/*
 * Puts a prefix before every line of a text and keeps the line feeds.
 */
#include "libkestrel/utility/PrefixOnEachLine.h"

namespace libkestrel {

std::string PrefixOnEachLine(const std::string& prefix, const std::string& text) {
  std::string result;
  std::string::size_type pos = 0;
  std::string::size_type feed;
  while ((feed = text.find('\n', pos)) != std::string::npos) {
    result += prefix;
    result.append(text, pos, feed + 1 - pos);
    pos = feed + 1;
  }
  // Handles a last line without a feed; "a\n" ends at the feed and gets just one prefix.
  if (pos < text.size()) {
    result += prefix;
    result.append(text, pos, std::string::npos);
  }
  return result;
}

}  // namespace libkestrel
