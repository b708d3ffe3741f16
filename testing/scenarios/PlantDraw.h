#pragma once

#include <cstdio>
#include <random>
#include <string>

#include <json/value.h>

namespace plancheck {

// Writes one file of a generated plant, indented, or throws naming it.
void writePlantFile(const std::string& path, const Json::Value& value);

// Draws from the engine's raw output, which the standard fixes for every
// platform (the distributions it offers are not). Each family of shapes of
// the plant generator draws from an engine of its own, so that a new family
// leaves what the others give a seed as it was.
class Draw {
 public:
  explicit Draw(unsigned seed) : engine_(seed) {}
  int below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::mt19937 engine_;
};

// "2026-01-05 00:00:00" plus `day` days and `minutes` minutes: the generated
// plants' horizon begins on that day.
inline std::string instant(int day, int minutes) {
  char text[64];
  std::snprintf(text, sizeof text, "2026-01-%02d %02d:%02d:00", 5 + day, minutes / 60, minutes % 60);
  return text;
}

// A spec of a record's spec list: {kind: {"key", "name", "value"}}, the
// name the same as the key.
inline Json::Value spec(const char* kind, const char* key, const Json::Value& value) {
  Json::Value out;
  out[kind]["key"] = key;
  out[kind]["name"] = key;
  out[kind]["value"] = value;
  return out;
}

inline std::string duration(int minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:00", minutes / 60, minutes % 60);
  return text;
}

}  // namespace plancheck
