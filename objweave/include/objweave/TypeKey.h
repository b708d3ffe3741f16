#pragma once

#include <string>
#include <typeinfo>

namespace objweave {

// Registries keyed by a value type (string converters, foreign tables) use the
// type's run-time type name, without the leading '*' some ABIs put on names of
// types with internal linkage, so every library of the process agrees on it.
inline std::string typeNameWithoutStar(const std::type_info& info) {
  const char* name = info.name();
  return std::string(*name == '*' ? name + 1 : name);
}

// Made once per type: registries look a type up for every value they convert.
template <class T>
const std::string& typeKey() {
  static const std::string key = typeNameWithoutStar(typeid(T));
  return key;
}

}  // namespace objweave
