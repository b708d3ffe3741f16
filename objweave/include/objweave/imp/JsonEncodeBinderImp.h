/*
 * Turns vectors, maps and string-converted values into JSON, handing each element, key and mapped
 * value to its ValueCodec along with this same encoder.
 */
#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/JsonEncodeBinder.h"
#include "objweave/imp/MapCodec.h"
#include "objweave/imp/ValueCodec.h"

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

namespace objweave {

inline JsonEncodeBinder::JsonEncodeBinder() : m_binder(new Binder(this, nullptr)) {}

inline JsonEncodeBinder::~JsonEncodeBinder() = default;

template <class T>
void JsonEncodeBinder::RunTimeBinderCaller::call(T& value, JsonEncodeBinder* encoder, Json::Value* destination) {
  *destination = Json::Value(encoder->getStringConverterManager().toString<T>(value));
}

template <class E>
void JsonEncodeBinder::encode(std::vector<E>& value, Json::Value* out) {
  // Without an append the output would not become an array, and the vector decoder refuses null
  // with "should be a list".
  if (value.empty()) {
    *out = Json::Value(Json::arrayValue);
    return;
  }
  for (E& element : value) {
    // Fresh for each element, because encoding a non-empty vector appends to its destination
    // without clearing it.
    Json::Value written;
    detail::ValueCodec<E>::write(element, written, this);
    out->append(written);
  }
}

template <class K, class V>
void JsonEncodeBinder::encode(std::map<K, V>& value, Json::Value* out) {
  // Stays null for an empty map, which the map decoder accepts as no entries.
  Json::Value result;
  for (auto& entry : value) {
    Json::Value key;
    detail::ValueCodec<K>::write(entry.first, key, this);
    Json::Value mapped;
    detail::ValueCodec<V>::write(entry.second, mapped, this);
    // Integer key 7 becomes member "7"; keys yielding the same name overwrite, the last one
    // winning.
    result[detail::memberNameOfKey(key)] = mapped;
  }
  *out = result;
}

}  // namespace objweave
