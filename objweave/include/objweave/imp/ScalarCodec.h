#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/EnumHelper.h"
#include "objweave/ParseErrorException.h"
#include "objweave/imp/ValueCodec.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include <cctype>
#include <sstream>
#include <string>

namespace objweave {
namespace detail {

// Numbers in configuration files are sometimes quoted. Leading blanks are
// skipped and reading stops at the first character that cannot continue the
// number ("3.9" is 3 for an integer), but a text that does not start with a
// number, overflows, or gives a negative value to an unsigned member is an
// error: a silent 0 would hide a broken setting.
template <class N>
N parseNumericText(const std::string& text, const char* typeName) {
  std::stringstream stream(text);
  N value = N();
  stream >> value;
  bool ok = !stream.fail();
  if (ok && std::is_unsigned<N>::value) {
    std::size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    ok = first == text.size() || text[first] != '-';
  }
  if (!ok) throw ParseErrorException("cant not parse [" + text + "] as " + typeName);
  return value;
}

// A text value is copied straight from the JSON value's own bytes into the
// string that keeps it; asString would build a string only to move it over.
// Anything else reads as asString converts it, or fails as it does.
inline void assignText(const Json::Value& in, std::string& out) {
  const char* begin = nullptr;
  const char* end = nullptr;
  if (in.getString(&begin, &end)) {
    out.assign(begin, static_cast<std::size_t>(end - begin));
  } else {
    out = in.asString();
  }
}

template <>
struct ValueCodec<Json::Value> {
  static void write(const Json::Value& value, Json::Value& out, JsonEncodeBinder*) { out = value; }
  static void read(const Json::Value& in, Json::Value& value, JsonDecodeBinder*) { value = in; }
};

template <>
struct ValueCodec<bool> {
  static void write(bool value, Json::Value& out, JsonEncodeBinder*) { out = Json::Value(value); }
  static void read(const Json::Value& in, bool& value, JsonDecodeBinder*) {
    if (in.isString()) {
      const std::string text = in.asString();
      value = text == "TRUE" || text == "true";
    } else {
      value = in.asBool();
    }
  }
};

#define OBJWEAVE_NUMERIC_CODEC(Type, JsonType, asConversion)                              \
  template <>                                                                              \
  struct ValueCodec<Type> {                                                                \
    static void write(Type value, Json::Value& out, JsonEncodeBinder*) {                   \
      out = Json::Value(static_cast<JsonType>(value));                                     \
    }                                                                                      \
    static void read(const Json::Value& in, Type& value, JsonDecodeBinder*) {              \
      value = in.isString() ? parseNumericText<Type>(in.asString(), #Type)                 \
                            : static_cast<Type>(in.asConversion());                        \
    }                                                                                      \
  };

OBJWEAVE_NUMERIC_CODEC(int, Json::Int, asInt)
OBJWEAVE_NUMERIC_CODEC(unsigned int, Json::UInt, asUInt)
OBJWEAVE_NUMERIC_CODEC(unsigned long, Json::UInt64, asUInt64)
OBJWEAVE_NUMERIC_CODEC(float, double, asFloat)
OBJWEAVE_NUMERIC_CODEC(double, double, asDouble)

#undef OBJWEAVE_NUMERIC_CODEC

template <>
struct ValueCodec<std::string> {
  static void write(const std::string& value, Json::Value& out, JsonEncodeBinder*) { out = Json::Value(value); }
  static void read(const Json::Value& in, std::string& value, JsonDecodeBinder*) { assignText(in, value); }
};

// A shared string bound with a default: reading writes the text into the
// string the member already points to, so every holder sees the new text.
template <>
struct ValueCodec<boost::shared_ptr<std::string>> {
  static void write(const boost::shared_ptr<std::string>& value, Json::Value& out, JsonEncodeBinder*) {
    out = Json::Value(value ? *value : std::string());
  }
  static void read(const Json::Value& in, boost::shared_ptr<std::string>& value, JsonDecodeBinder*) {
    if (value) {
      assignText(in, *value);
      return;
    }
    boost::shared_ptr<std::string> fresh = boost::make_shared<std::string>();
    assignText(in, *fresh);
    value = fresh;
  }
};

template <class E>
struct ValueCodec<EnumHelper<E>> {
  static void write(const EnumHelper<E>& value, Json::Value& out, JsonEncodeBinder*) {
    out = Json::Value(value.toStr4Bind());
  }
  static void read(const Json::Value& in, EnumHelper<E>& value, JsonDecodeBinder*) { value.fromStr4Bind(in.asString()); }
};

}  // namespace detail
}  // namespace objweave
