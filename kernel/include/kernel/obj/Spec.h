#pragma once

#include <iosfwd>
#include <limits>
#include <string>
#include <vector>

#include <json/value.h>

#include "kernel/obj/SpecKey.h"

namespace aps {

// A specification value carried by a product, order, work order, operation,
// resource or candidate resource. The value is kept as the JSON it was read
// as; the registered kinds differ only in how they print it ("numSpec" as a
// fixed six-decimal number, "strSpec" and "spec" as plain text).
//
// Printing never fails: a value that has no plain text form (a list or an
// object) prints as compact JSON, and a "numSpec" whose value is not a number
// prints as its text, so one odd input value cannot abort an output written
// at the end of a run.
class Spec : public SpecKey {
 public:
  Json::Value value;

  // "name" required, "key" and "value" keep their current values when absent.
  void setBind(objweave::Binder* binder, bool encode);

  virtual std::string getValueStr() const;

  // How far this value lies from the other's: numbers of one JSON type
  // subtract as doubles, texts compare (negative, zero or positive). Values
  // of different JSON types (an integer and a real too) or of other kinds
  // have no distance and give the lowest double, which no real distance
  // reaches. Inline so that every library that ranks by specs has its copy.
  double sub(const Spec* other) const;

  // The text form of a spec value used in outputs.
  static std::string valueText(const Json::Value& value);
};

inline double Spec::sub(const Spec* other) const {
  if (other && value.type() == other->value.type()) {
    if (value.isNumeric()) return value.asDouble() - other->value.asDouble();
    if (value.isString()) return static_cast<double>(value.asString().compare(other->value.asString()));
  }
  return std::numeric_limits<double>::lowest();
}

template <class T>
class SpecT : public Spec {
 public:
  std::string getValueStr() const override;
};

template <>
std::string SpecT<double>::getValueStr() const;
template <>
std::string SpecT<std::string>::getValueStr() const;

extern template class SpecT<double>;
extern template class SpecT<std::string>;

// Writes one field per name, each preceded by ",": the value of the first
// spec of that name, or nothing when no spec has it, so the number of fields
// never depends on the data.
void formatSpecs(const std::vector<std::string>& names, const std::vector<Spec*>& specs, std::ostream& out);

}  // namespace aps
