/*
 * Files a checker line under a short category by its opening words, then by fragments further in.
 * The first match wins, and a line that nothing matches is named after its own first two words.
 */
#include "ViolationCategory.h"

#include <sstream>

namespace soak {

namespace {

// With position 0, rfind tries only the start of the text and does not scan it.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string categoryOf(const std::string& violation) {
  const std::string& line = violation;
  // A resource line with none of these fragments does not return here: "resource R9: a check"
  // falls through to "other: resource R9:".
  if (startsWith(line, "resource ")) {
    if (holds(line, " is not in resource.json")) return "unknown resource";
    if (holds(line, ": batch ")) return "batch";
    if (holds(line, " lies outside its available times")) return "calendar";
    if (holds(line, " pieces at ") || holds(line, " (SUM_LIMIT)")) return "capacity";
    if (holds(line, " overlaps ")) return "overlap";
  }
  if (startsWith(line, "routing ")) return "routing";
  if (startsWith(line, "changeover on ")) {
    return holds(line, " beside linked line ") ? "changeover beside a linked line" : "changeover";
  }
  if (startsWith(line, "frozen ")) return "frozen";
  if (startsWith(line, "piece ") && holds(line, ", before the release of ")) return "before its release";
  if (startsWith(line, "feedback ")) return "feedback";
  if (startsWith(line, "kpi ")) return "kpi";
  if (startsWith(line, "record ")) return "record quantity";
  if (startsWith(line, "backlog operation ")) {
    if (holds(line, " is not in the result")) return "backlog missing";
    if (holds(line, ", more than its ")) return "backlog over-placed";
    // Takes every remaining backlog wording, so a new one never shows up as "other: ".
    return "backlog unplaced without reason";
  }
  std::istringstream words(line);
  std::string first;
  std::string second;
  words >> first >> second;
  return "other: " + first + (second.empty() ? "" : " " + second);
}

}  // namespace soak
