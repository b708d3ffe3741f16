#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/imp/ValueCodec.h"

#include <json/reader.h>
#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace objweave {
namespace detail {

// The member name a map key is written under: the key's own JSON text, without
// the quotes of a string. The writer escapes quotes, backslashes, control and
// non-ASCII characters inside that text, and the name keeps those escapes.
inline std::string memberNameOfKey(const Json::Value& key) {
  std::string text = key.toStyledString();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (key.isString() && text.size() >= 2) text = text.substr(1, text.size() - 2);
  return text;
}

// Reads back what memberNameOfKey wrote: a name with escapes is unescaped as
// the inside of a JSON string (so a text key with a quote or Chinese text
// survives a write and a read); a name that is no valid string inside is
// taken as it stands.
inline std::string keyTextOfMemberName(const std::string& name) {
  if (name.find('\\') == std::string::npos) return name;
  const std::string quoted = "\"" + name + "\"";
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value parsed;
  std::string errors;
  if (reader->parse(quoted.data(), quoted.data() + quoted.size(), &parsed, &errors) && parsed.isString()) {
    return parsed.asString();
  }
  return name;
}

template <class K, class V>
struct ValueCodec<std::map<K, V>> {
  static void write(std::map<K, V>& value, Json::Value& out, JsonEncodeBinder* encoder) {
    encoder->encode(value, &out);
  }
  static void read(const Json::Value& in, std::map<K, V>& value, JsonDecodeBinder* decoder) {
    decoder->decode(in, &value);
  }
};

template <class K, class V>
struct NullReadsAsEmpty<std::map<K, V>> : std::true_type {};

}  // namespace detail
}  // namespace objweave
