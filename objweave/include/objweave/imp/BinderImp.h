#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/Binder.h"
#include "objweave/JsonDecodeBinder.h"
#include "objweave/JsonEncodeBinder.h"
#include "objweave/imp/ForeignKeyCodec.h"
#include "objweave/imp/ValueCodec.h"

#include <boost/make_shared.hpp>
#include <json/value.h>

#include <cstring>
#include <string>
#include <vector>

namespace objweave {

inline Binder::Binder(BinderImpBase* binderImp, Json::Value* jsonValue)
    : m_binderImp(binderImp),
      m_jsonValue(jsonValue),
      m_encoder(dynamic_cast<JsonEncodeBinder*>(binderImp)),
      m_decoder(dynamic_cast<JsonDecodeBinder*>(binderImp)) {}

// Only a strict decoding reads the visited keys back, to reject the others;
// a lenient one, which reads the large data files, skips the bookkeeping.
inline void Binder::visit(const std::string& key) {
  if (!m_decoder->isLenient()) m_visitedKeys.insert(key);
}

// A decoding never changes the value it reads, so the listed members stay
// valid for the binder's life.
inline void Binder::listMembers() const {
  m_memberCount = -2;
  if (!m_decoder || !m_jsonValue->isObject() || m_jsonValue->size() > static_cast<Json::ArrayIndex>(kListedMembers)) {
    return;
  }
  int count = 0;
  const Json::Value& object = *m_jsonValue;
  for (Json::Value::const_iterator it = object.begin(), end = object.end(); it != end; ++it) {
    Member& member = m_members[count++];
    const char* keyEnd = nullptr;
    member.key = it.memberName(&keyEnd);
    member.length = static_cast<unsigned>(keyEnd - member.key);
    member.value = &*it;
  }
  m_memberCount = count;
}

inline const Json::Value* Binder::findMember(const std::string& key) const {
  if (!m_jsonValue) return nullptr;
  if (m_memberCount == -1) listMembers();
  if (m_memberCount < 0) return m_jsonValue->find(key.data(), key.data() + key.size());
  for (int i = 0; i < m_memberCount; ++i) {
    const Member& member = m_members[i];
    if (member.length == key.size() && std::memcmp(member.key, key.data(), key.size()) == 0) return member.value;
  }
  return nullptr;
}

inline const Json::Value& Binder::jsonOrNull() const {
  static const Json::Value null;
  return m_jsonValue ? *m_jsonValue : null;
}

template <class T>
void Binder::bind(const std::string& key, T& member, const typename NonDeduced<T>::type* def) {
  if (!m_binderImp) return;
  if (auto* encoder = m_encoder) {
    m_writtenKeys.push_back(key);
    Json::Value written;
    detail::ValueCodec<T>::write(member, written, encoder);
    if (m_jsonValue) (*m_jsonValue)[key] = written;
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  bindUnderNode(key, [&] {
    const Json::Value* present = findMember(key);
    if (present && !present->isNull()) {
      detail::ValueCodec<T>::read(*present, member, decoder);
      return;
    }
    if (def) {
      if (def != &member) member = *def;
      return;
    }
    if (present && detail::NullReadsAsEmpty<T>::value) return;
    throw ParseErrorException("not found");
  });
}

template <class T>
void Binder::bind(const std::string& key, boost::shared_ptr<T>& member) {
  if (!m_binderImp) return;
  if (auto* encoder = m_encoder) {
    if (!member) return;
    m_writtenKeys.push_back(key);
    Json::Value written;
    detail::ValueCodec<T>::write(*member, written, encoder);
    if (m_jsonValue) (*m_jsonValue)[key] = written;
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  const Json::Value* present = findMember(key);
  if (!present || present->isNull()) return;
  boost::shared_ptr<T> fresh = boost::make_shared<T>();
  detail::ValueCodec<T>::read(*present, *fresh, decoder);
  member = fresh;
}

template <class E>
void Binder::bind(std::vector<E>& member, const typename NonDeduced<std::vector<E>>::type* def) {
  if (!m_binderImp) return;
  if (auto* encoder = m_encoder) {
    Json::Value written;
    detail::ValueCodec<std::vector<E>>::write(member, written, encoder);
    if (m_jsonValue) *m_jsonValue = written;
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  try {
    if (!m_jsonValue || m_jsonValue->isNull()) {
      if (!def) throw ParseErrorException("not found");
      if (def != &member) member = *def;
      return;
    }
    decoder->decode(*m_jsonValue, &member);
  } catch (const ParseErrorException&) {
    throw;
  } catch (const std::exception& error) {
    throw ParseErrorException(std::string(), error.what());
  }
}

namespace detail {
template <class T>
const T* rawPointer(const T* p) { return p; }
template <class T>
const T* rawPointer(const boost::shared_ptr<T>& p) { return p.get(); }
}  // namespace detail

template <class T>
bool Binder::encodeDynamicMember(const std::string& key, const T* member) {
  if (!m_encoder) return false;
  m_writtenKeys.push_back(key);
  if (member && m_jsonValue) (*m_jsonValue)[key] = member->getJsonValue4Bind();
  return true;
}

// The single dynamic-type members share their decoding: the value under the
// key (or the given JSON default) creates the object, errors get the key.
template <class T>
void Binder::bindDynamicTypeImp(const std::string& key, T*& member, const Json::Value* def) {
  if (!m_binderImp || encodeDynamicMember(key, detail::rawPointer(member))) return;
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  bindUnderNode(key, [&] {
    const Json::Value* present = findMember(key);
    Json::Value value = present ? *present : Json::Value();
    if (value.isNull() && def) value = *def;
    T* created = nullptr;
    decoder->bindDynamicType(value, created);
    member = created;
  });
}

template <class T>
void Binder::bindDynamicTypeImp(const std::string& key, boost::shared_ptr<T>& member, const Json::Value* def) {
  if (!m_binderImp || encodeDynamicMember(key, detail::rawPointer(member))) return;
  if (!m_decoder) return;
  T* created = nullptr;
  bindDynamicTypeImp(key, created, def);
  member.reset(created);
}

template <class T>
void Binder::bindDynamicTypeImp(const std::string& key, boost::shared_ptr<T>& member,
                                typename NonDeduced<boost::shared_ptr<T>>::type def) {
  if (!m_binderImp || encodeDynamicMember(key, detail::rawPointer(member))) return;
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  bindUnderNode(key, [&] {
    const Json::Value* present = findMember(key);
    if (!present || present->isNull()) {
      member = def;
      return;
    }
    T* created = nullptr;
    decoder->bindDynamicType(*present, created);
    member.reset(created);
  });
}

template <class E>
void Binder::bindDynamicTypeImp(const std::string& key, std::vector<E>& member, const Json::Value* def) {
  if (!m_binderImp) return;
  if (m_encoder) {
    m_writtenKeys.push_back(key);
    if (member.empty() || !m_jsonValue) return;
    Json::Value list(Json::arrayValue);
    for (auto& element : member) {
      if (element) list.append(element->getJsonValue4Bind());
    }
    (*m_jsonValue)[key] = list;
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  bindUnderNode(key, [&] {
    decoder->bindDynamicType(jsonOrNull(), key, member, def);
  });
}

template <class T>
void Binder::bindDynamicTypeImpWithoutKey(std::vector<boost::shared_ptr<T>>& member, const Json::Value* def) {
  if (!m_binderImp) return;
  if (m_encoder) {
    if (!m_jsonValue) return;
    for (auto& element : member) {
      if (element) m_jsonValue->append(element->getJsonValue4Bind());
    }
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  decoder->bindDynamicTypeWithoutKey(jsonOrNull(), member, def);
}

template <class T>
void Binder::bindForeginKey(const std::string& key, T& member, const typename NonDeduced<T>::type* def) {
  if (!m_binderImp) return;
  if (m_encoder) {
    Json::Value written;
    if (!detail::ForeignKeyCodec<T>::write(member, written)) return;
    m_writtenKeys.push_back(key);
    if (m_jsonValue) (*m_jsonValue)[key] = written;
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  decoder->bindForeginKey(jsonOrNull(), key, member, def);
}

}  // namespace objweave
