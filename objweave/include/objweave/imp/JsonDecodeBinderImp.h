#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/ClassRegisterBase.h"
#include "objweave/JsonDecodeBinder.h"
#include "objweave/KeyRecorder.h"
#include "objweave/imp/ValueCodec.h"

#include <json/value.h>
#include <json/writer.h>

#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace objweave {
namespace detail {

// On a failed list or vector read, records that the read itself created
// behind raw pointers are destroyed: nobody else has seen them yet.
template <class Container>
struct OwnedRecordsGuard {
  explicit OwnedRecordsGuard(Container&) {}
  void release() {}
};

template <template <class...> class Container, class R, class Allocator>
struct OwnedRecordsGuard<Container<R*, Allocator>> {
  explicit OwnedRecordsGuard(Container<R*, Allocator>& records) : m_records(&records) {}
  ~OwnedRecordsGuard() {
    if (!m_records) return;
    for (R* record : *m_records) delete record;
    m_records->clear();
  }
  void release() { m_records = nullptr; }
  Container<R*, Allocator>* m_records;
};

// The element kinds of a dynamic-type list: the object a factory made is
// handed to the list at once, so it is never lost.
template <class E>
struct DynamicElement;

template <class T>
struct DynamicElement<T*> {
  using ObjectType = T;
  static void append(std::vector<T*>& out, T* created) {
    std::unique_ptr<T> guard(created);
    out.push_back(created);
    guard.release();
  }
};

template <class T>
struct DynamicElement<boost::shared_ptr<T>> {
  using ObjectType = T;
  static void append(std::vector<boost::shared_ptr<T>>& out, T* created) {
    out.push_back(boost::shared_ptr<T>(created));
  }
};

inline const Json::Value* findObjectMember(const Json::Value& object, std::string_view key) {
  return object.find(key.data(), key.data() + key.size());
}

// What a dynamic-type member decodes from: the value found, or `def` where
// that is absent or null and a default is given, else null.
inline const Json::Value& foundOrDefault(const Json::Value* found, const Json::Value* def) {
  if (found && !found->isNull()) return *found;
  return def ? *def : Json::Value::nullSingleton();
}

// The value under `key` of the object a foreign key is read from; looking
// into anything but an object (or null) fails under the key.
inline const Json::Value* foreignKeyMember(const Json::Value& object, std::string_view key) {
  try {
    return findObjectMember(object, key);
  } catch (const std::exception& error) {
    throw ParseErrorException(std::string(key), error.what());
  }
}

// The identifier value found under `key`; null when it is absent and the
// default has been applied. A missing key without a default is "not found".
template <class M>
const Json::Value* foreignKeyValue(const Json::Value* found, std::string_view key, M& member, const M* def) {
  if (!found) {
    if (!def) throw ParseErrorException(std::string(key), "not found");
    member = *def;
  }
  return found;
}

// The dynamic-type lists report their two own errors under the key (or with
// no node for the keyless form).
inline ParseErrorException dynamicListError(const std::string_view* key, const char* reason) {
  return key ? ParseErrorException(std::string(*key), reason) : ParseErrorException(reason);
}

template <class E>
void decodeDynamicList(JsonDecodeBinder& decoder, const Json::Value& list, const std::string_view* key,
                       std::vector<E>& out) {
  if (!list.isArray()) throw dynamicListError(key, "should be a object array");
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const Json::Value& element = list[i];
    if (!element.isObject()) throw dynamicListError(key, "should be a object");
    try {
      typename DynamicElement<E>::ObjectType* created = nullptr;
      decoder.bindDynamicType(element, created);
      DynamicElement<E>::append(out, created);
    } catch (const ClassMissRegException& missing) {
      if (!decoder.refusesUnknownClasses()) {
        if (decoder.isLenient()) continue;
        throw;
      }
      ClassMissRegException refused(missing);
      refused.addParentNodeName(std::to_string(i));
      throw refused;
    } catch (const ParseErrorException& error) {
      ParseErrorException wrapped(error);
      wrapped.addParentNodeName(std::to_string(i));
      throw wrapped;
    }
  }
}

}  // namespace detail

template <class T>
void JsonDecodeBinder::SetBindMemberFunctionCaller::call(const Json::Value& jsonValue, T* object,
                                                         JsonDecodeBinder* decoder) {
  Binder binder(decoder, const_cast<Json::Value*>(&jsonValue));
  try {
    object->setBind(&binder, true);
  } catch (const std::exception&) {
    // The first key looked up in a number, a text or a list fails under that
    // key with the JSON library's words; the fault is the record's value.
    if (binder.lookedUpInNonObject()) throw ParseErrorException("should be a object");
    throw;
  }
  if (decoder->isLenient() || !jsonValue.isObject()) return;
  for (const std::string& name : jsonValue.getMemberNames()) {
    if (binder.getVisitedKeys().count(name) == 0) throw ParseErrorException("unknown json key:[" + name + "]");
  }
}

template <class T>
void JsonDecodeBinder::RunTimeBinderCaller::call(const Json::Value& jsonValue, T* destination,
                                                 JsonDecodeBinder* decoder) {
  if (!jsonValue.isString()) {
    std::ostringstream text;
    text << jsonValue;
    throw ParseErrorException("error: jv=" + text.str());
  }
  *destination = decoder->getStringConverterManager().fromString<T>(jsonValue.asString());
}

namespace detail {

// Visits an array's elements in order in one pass. jsoncpp keeps an array as
// a tree by index, so reading element i by index is a lookup, and a list
// of 10^5 ids paid it 10^5 times. An array built by hand may lack indexes
// below its size; those read as null, as indexing them does.
template <class Visit>
void forEachElement(const Json::Value& array, Visit&& visit) {
  static const Json::Value null;
  const Json::ArrayIndex size = array.size();
  Json::Value::const_iterator it = array.begin();
  const Json::Value::const_iterator end = array.end();
  for (Json::ArrayIndex i = 0; i < size; ++i) {
    if (it != end && it.index() == i) {
      visit(*it, i);
      ++it;
    } else {
      visit(null, i);
    }
  }
}

}  // namespace detail

template <class E>
void JsonDecodeBinder::decode(const Json::Value& jsonValue, std::list<E>* out) {
  if (!jsonValue.isArray()) throw ParseErrorException("should be a list");
  out->clear();
  detail::OwnedRecordsGuard<std::list<E>> guard(*out);
  detail::forEachElement(jsonValue, [&](const Json::Value& item, Json::ArrayIndex i) {
    E element{};
    decodeElement(item, i, element);
    out->push_back(std::move(element));
  });
  guard.release();
}

template <class E>
void JsonDecodeBinder::decodeElement(const Json::Value& jsonValue, Json::ArrayIndex i, E& element) {
  const KeyRecorder::Node node("[]");
  try {
    detail::ValueCodec<E>::read(jsonValue, element, this);
  } catch (const ParseErrorException& error) {
    ParseErrorException wrapped(error);
    wrapped.addParentNodeName("[" + std::to_string(i) + "]");
    throw wrapped;
  }
}

template <class E>
void JsonDecodeBinder::decode(const Json::Value& jsonValue, std::vector<E>* out) {
  if (!jsonValue.isArray()) throw ParseErrorException("should be a list");
  // Filled to its reserve, so adding an element never throws; records made
  // behind raw pointers stay owned by the guard until the member holds them.
  std::vector<E> decoded;
  decoded.reserve(jsonValue.size());
  detail::OwnedRecordsGuard<std::vector<E>> guard(decoded);
  detail::forEachElement(jsonValue, [&](const Json::Value& item, Json::ArrayIndex i) {
    E element{};
    decodeElement(item, i, element);
    decoded.push_back(std::move(element));
  });
  guard.release();
  out->swap(decoded);
}

template <class K, class V>
void JsonDecodeBinder::decode(const Json::Value& jsonValue, std::map<K, V>* out) {
  // An empty map is written as null: reading null adds nothing.
  if (jsonValue.isNull()) return;
  if (!jsonValue.isObject()) throw ParseErrorException("shoulbe be a object");
  const KeyRecorder::Node node("*");
  for (const std::string& name : jsonValue.getMemberNames()) {
    try {
      K key{};
      detail::ValueCodec<K>::read(Json::Value(detail::keyTextOfMemberName(name)), key, this);
      V value{};
      detail::ValueCodec<V>::read(jsonValue[name], value, this);
      (*out)[key] = std::move(value);
    } catch (const ParseErrorException& error) {
      ParseErrorException wrapped(error);
      wrapped.addParentNodeName(name);
      throw wrapped;
    }
  }
}

template <class T>
void JsonDecodeBinder::bindDynamicType(const Json::Value& value, T*& out) {
  // A value that is neither an object nor null has no member names: the JSON
  // library refuses it with its own error, which the binder puts under the key.
  const std::vector<std::string> names = value.getMemberNames();
  if (names.size() != 1) throw ParseErrorException("DynamicType object must have a unique key as it's type");
  if (!getClassRegister()) throw ParseErrorException("no class register");
  out = getClassRegister()->template createObj<T>(names.front(), value[names.front()], this);
}

template <class T>
void JsonDecodeBinder::bindDynamicTypeWithoutKey(const Json::Value& value, std::vector<boost::shared_ptr<T>>& out,
                                                 const Json::Value* def) {
  detail::decodeDynamicList(*this, detail::foundOrDefault(&value, def), nullptr, out);
}

template <class T>
void JsonDecodeBinder::bindForeginKey(const Json::Value& object, std::string_view key, T& member,
                                      const typename NonDeduced<T>::type* def) {
  bindFoundForeginKey(detail::foreignKeyMember(object, key), key, member, def);
}

template <class X>
void JsonDecodeBinder::bindForeginKey(const Json::Value& object, std::string_view key, std::vector<X*>& member,
                                      const typename NonDeduced<std::vector<X*>>::type* def) {
  bindFoundForeginKey(detail::foreignKeyMember(object, key), key, member, def);
}

template <class T>
void JsonDecodeBinder::bindFoundForeginKey(const Json::Value* found, std::string_view key, T& member,
                                           const typename NonDeduced<T>::type* def) {
  found = detail::foreignKeyValue(found, key, member, def);
  if (!found) return;
  bindUnderNode(key, [&] {
    member = getForeignObj<T>(found->asString());
  });
}

template <class X>
void JsonDecodeBinder::bindFoundForeginKey(const Json::Value* found, std::string_view key, std::vector<X*>& member,
                                           const typename NonDeduced<std::vector<X*>>::type* def) {
  found = detail::foreignKeyValue(found, key, member, def);
  if (!found) return;
  bindUnderNode(key, [&] {
    if (!found->isArray()) throw ParseErrorException("should be a list");
    for (Json::ArrayIndex i = 0; i < found->size(); ++i) member.push_back(getForeignObj<X*>((*found)[i].asString()));
  });
}

}  // namespace objweave
