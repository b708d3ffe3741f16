/*
 * Decides whether a changeover pattern accepts a value, with `other` as the value that "!" and "="
 * compare against. Both overloads test the three wildcards first, so a pattern spelled like a
 * wildcard is not taken literally.
 */
#include "kernel/calculator/ISwitchingTimeCalculator.h"

#include <json/value.h>

#include "kernel/utility/JsonValueOrder.h"

namespace aps {

// Initialised from top to bottom, so these strings must stay above the set and the JSON twins that
// copy them.
const std::string SWITCH_MATCH_ALL = "*";
const std::string SWITCH_MATCH_OTHER = "!";
const std::string SWITCH_MATCH_EQUAL = "=";
const std::set<std::string> WILDCARDS = {SWITCH_MATCH_ALL, SWITCH_MATCH_OTHER, SWITCH_MATCH_EQUAL};
const Json::Value SWITCH_MATCH_ALL_JV(SWITCH_MATCH_ALL);
const Json::Value SWITCH_MATCH_OTHER_JV(SWITCH_MATCH_OTHER);
const Json::Value SWITCH_MATCH_EQUAL_JV(SWITCH_MATCH_EQUAL);

ISwitchingTimeCalculator::~ISwitchingTimeCalculator() = default;

bool ISwitchingTimeCalculator::match(const std::string& pattern, const std::string& value, const std::string& other) {
  if (pattern == SWITCH_MATCH_ALL) return true;
  if (pattern == SWITCH_MATCH_OTHER) return value != other;
  if (pattern == SWITCH_MATCH_EQUAL) return value == other;
  return value == pattern;
}

bool ISwitchingTimeCalculator::match(const Json::Value& pattern, const Json::Value& value, const Json::Value& other) {
  if (pattern == SWITCH_MATCH_ALL_JV) return true;
  if (pattern == SWITCH_MATCH_OTHER_JV) return !sameValue(value, other);
  if (pattern == SWITCH_MATCH_EQUAL_JV) return sameValue(value, other);
  // Numbers compare by value: a pattern 5 accepts 5.0.
  return sameValue(value, pattern);
}

}  // namespace aps
