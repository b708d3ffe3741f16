#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/imp/ValueCodec.h"

#include <json/value.h>

#include <list>
#include <set>
#include <vector>

namespace objweave {
namespace detail {

// A vector is read completely before it replaces the member's content, so a
// failed read leaves the member as it was.
template <class E>
struct ValueCodec<std::vector<E>> {
  static void write(std::vector<E>& value, Json::Value& out, JsonEncodeBinder* encoder) {
    out = Json::Value();
    encoder->encode(value, &out);
  }
  static void read(const Json::Value& in, std::vector<E>& value, JsonDecodeBinder* decoder) {
    decoder->decode(in, &value);
  }
};

// A set adds what it reads to what it holds; duplicates collapse.
template <class E>
struct ValueCodec<std::set<E>> {
  static void write(const std::set<E>& value, Json::Value& out, JsonEncodeBinder* encoder) {
    out = Json::Value(Json::arrayValue);
    for (const E& element : value) {
      Json::Value written;
      ValueCodec<E>::write(element, written, encoder);
      out.append(written);
    }
  }
  static void read(const Json::Value& in, std::set<E>& value, JsonDecodeBinder* decoder) {
    std::list<E> elements;
    decoder->decode(in, &elements);
    value.insert(elements.begin(), elements.end());
  }
};

}  // namespace detail
}  // namespace objweave
