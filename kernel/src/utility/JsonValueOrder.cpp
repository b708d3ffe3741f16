#include "kernel/utility/JsonValueOrder.h"

#include <json/value.h>

namespace aps {

namespace {

bool isNumber(const Json::Value& v) {
  return v.type() == Json::intValue || v.type() == Json::uintValue || v.type() == Json::realValue;
}

// -1, 0 or 1 as a lies below, at or above b; both numbers. A real on either
// side compares as doubles; a signed and an unsigned integer compare exactly
// (a negative signed one lies below every unsigned one).
int compareNumbers(const Json::Value& a, const Json::Value& b) {
  if (a.type() == Json::realValue || b.type() == Json::realValue) {
    const double x = a.asDouble();
    const double y = b.asDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  if (a.type() == b.type()) return a < b ? -1 : (b < a ? 1 : 0);
  if (a.type() == Json::intValue) {
    if (a.asLargestInt() < 0) return -1;
    const Json::LargestUInt x = static_cast<Json::LargestUInt>(a.asLargestInt());
    const Json::LargestUInt y = b.asLargestUInt();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  return -compareNumbers(b, a);
}

}  // namespace

bool sameValue(const Json::Value& a, const Json::Value& b) {
  if (!isNumber(a) || !isNumber(b)) return a == b;
  return compareNumbers(a, b) == 0;
}

bool lessValue(const Json::Value& a, const Json::Value& b) {
  if (!isNumber(a) || !isNumber(b)) return a < b;
  return compareNumbers(a, b) < 0;
}

}  // namespace aps
