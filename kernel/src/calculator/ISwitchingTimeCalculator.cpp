#include "kernel/calculator/ISwitchingTimeCalculator.h"

#include <json/value.h>

namespace aps {

const std::string SWITCH_MATCH_ALL = "*";
const std::string SWITCH_MATCH_OTHER = "!";
const std::string SWITCH_MATCH_EQUAL = "=";
const std::set<std::string> WILDCARDS = {SWITCH_MATCH_ALL, SWITCH_MATCH_OTHER, SWITCH_MATCH_EQUAL};
const Json::Value SWITCH_MATCH_ALL_JV(SWITCH_MATCH_ALL);
const Json::Value SWITCH_MATCH_OTHER_JV(SWITCH_MATCH_OTHER);
const Json::Value SWITCH_MATCH_EQUAL_JV(SWITCH_MATCH_EQUAL);

namespace {

bool isNumber(const Json::Value& v) {
  return v.type() == Json::intValue || v.type() == Json::uintValue || v.type() == Json::realValue;
}

// The JSON library's equality also compares the storage kind, so a 1 read
// from one file and a 1 built as unsigned elsewhere would differ; numbers
// are compared by value instead.
bool sameValue(const Json::Value& a, const Json::Value& b) {
  if (!isNumber(a) || !isNumber(b)) return a == b;
  if (a.type() == Json::realValue || b.type() == Json::realValue) return a.asDouble() == b.asDouble();
  if (a.type() == b.type()) return a == b;
  const Json::Value& signedOne = a.type() == Json::intValue ? a : b;
  const Json::Value& unsignedOne = a.type() == Json::intValue ? b : a;
  return signedOne.asLargestInt() >= 0 &&
         static_cast<Json::LargestUInt>(signedOne.asLargestInt()) == unsignedOne.asLargestUInt();
}

}  // namespace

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
  return sameValue(value, pattern);
}

}  // namespace aps
