/*
 * Binds a spec's value after its name and key, and turns such values into text. The getValueStr
 * forms share valueText, except that the double one prints convertible values itself; formatSpecs
 * writes values in the order of a list of column names.
 */
#include "kernel/obj/Spec.h"

#include <cstdio>
#include <ostream>

#include <json/writer.h>

#include "objweave/Binder.h"

namespace aps {

void Spec::setBind(objweave::Binder* binder, bool encode) {
  SpecKey::setBind(binder, encode);
  binder->bind("value", value, &value);
}

std::string Spec::getValueStr() const { return valueText(value); }

std::string Spec::valueText(const Json::Value& value) {
  // asString throws on arrays and objects, so those become one-line JSON; null gives an empty
  // string.
  if (!value.isArray() && !value.isObject()) return value.asString();
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

template <>
std::string SpecT<double>::getValueStr() const {
  if (!value.isConvertibleTo(Json::realValue)) return valueText(value);
  // The largest double takes 309 digits, a point and six decimals under %f, so 400 leaves room for
  // sign and terminator.
  char text[400];
  std::snprintf(text, sizeof text, "%f", value.asDouble());
  return text;
}

template <>
std::string SpecT<std::string>::getValueStr() const {
  return valueText(value);
}

template class SpecT<double>;
template class SpecT<std::string>;

void formatSpecs(const std::vector<std::string>& names, const std::vector<Spec*>& specs, std::ostream& out) {
  for (const std::string& name : names) {
    // Written even when no spec matches, so later columns keep their place; with duplicate names
    // the first spec wins.
    out << ',';
    for (const Spec* spec : specs) {
      if (spec && spec->name == name) {
        out << Spec::valueText(spec->value);
        break;
      }
    }
  }
}

}  // namespace aps
