#pragma once

namespace Json {
class Value;
}

namespace aps {

// Equality and order of JSON values as product specs and switch-over
// patterns compare them. The JSON library compares the storage kind first,
// so a 5 read from one file and a 5.0 or an unsigned 5 built elsewhere would
// differ; here numbers compare by value, whatever their kind. Every other
// pair compares as the JSON library does (kind first, then value), with the
// numbers as one kind between null and text.
//
// lessValue is a strict weak order whose equivalence is sameValue: neither
// is less than the other exactly when the two are the same value.
bool sameValue(const Json::Value& a, const Json::Value& b);
bool lessValue(const Json::Value& a, const Json::Value& b);

}  // namespace aps
