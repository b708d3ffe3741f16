/*
 * Moves class members between C++ objects and JSON through one set of bind calls, in the direction
 * set by the encoder or decoder found at construction. When encoding, a bind notes its key and
 * stores the written value in the JSON object. When decoding, it marks the key as visited, looks
 * it up, and then reads the value, takes a default or fails. Lookups share a member list that the
 * first one builds and later ones reuse. While the key recorder is on, decoding also notes keys
 * and probes what they could hold.
 */
#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/Binder.h"
#include "objweave/JsonDecodeBinder.h"
#include "objweave/JsonEncodeBinder.h"
#include "objweave/NameHead.h"
#include "objweave/KeyRecorder.h"
#include "objweave/imp/ForeignKeyCodec.h"
#include "objweave/imp/KeyProbe.h"
#include "objweave/imp/ValueCodec.h"

#include <boost/make_shared.hpp>
#include <json/value.h>

#include <cstring>
#include <string>
#include <vector>

namespace objweave {

// Both directions are resolved once here, so a bind only tests a pointer. With a null binderImp
// both stay null and the binds return without touching the member.
inline Binder::Binder(BinderImpBase* binderImp, Json::Value* jsonValue)
    : m_binderImp(binderImp),
      m_jsonValue(jsonValue),
      m_encoder(binderImp ? binderImp->asEncoder() : nullptr),
      m_decoder(binderImp ? binderImp->asDecoder() : nullptr) {}

// Only a strict decoding reads the visited keys back, to reject the others;
// a lenient one, which reads the large data files, skips the bookkeeping.
inline void Binder::visit(std::string_view key) {
  if (!m_decoder->isLenient()) m_visitedKeys.emplace(key);
}

// A decoding never changes the value it reads, so the listed members stay
// valid for the binder's life. The count is known, so the walk takes no end
// iterator and compares none.
inline void Binder::listMembers() const {
  // The count doubles as a state: -1 means no lookup has been made yet, -2 that the value is not
  // listed and is searched directly, and 0 or more that the list is ready. Setting -2 first makes
  // both early returns below leave the right state.
  m_memberCount = -2;
  if (!m_decoder || !m_jsonValue->isObject()) return;
  const Json::ArrayIndex size = m_jsonValue->size();
  if (size > static_cast<Json::ArrayIndex>(kListedMembers)) return;
  const int count = static_cast<int>(size);
  Json::Value::const_iterator it = m_jsonValue->begin();
  for (int i = 0; i < count; ++i, ++it) {
    Member& member = m_members[i];
    const char* keyEnd = nullptr;
    member.key = it.memberName(&keyEnd);
    member.length = static_cast<unsigned>(keyEnd - member.key);
    member.head = nameHead(member.key, member.length);
    member.value = &*it;
    // Collects the signatures of all listed names, so a lookup can rule out an absent key without
    // walking the list.
    m_memberSignatures |= signatureOf(member.head, member.length);
  }
  m_memberCount = count;
}

// Every bound key goes through the two below; inlined into the binding of
// each kind, a lookup no longer pays for a call that saves half the registers.
[[gnu::always_inline]] inline const Json::Value* Binder::findListedMember(std::string_view key) const {
  const std::size_t length = key.size();
  const std::uint64_t head = nameHead(key.data(), length);
  // A quick refusal: a listed name equal to the key has the same head and length, hence the same
  // signature. A shared bit proves nothing, so the loop still compares.
  if (!(m_memberSignatures & signatureOf(head, length))) return nullptr;
  for (int i = 0; i < m_memberCount; ++i) {
    const Member& member = m_members[i];
    if (member.length != length || member.head != head) continue;
    // Once length and head agree, names of up to eight bytes count as equal; longer ones still
    // need their tail compared. For a 12-byte key that is the last 4 bytes.
    if (length <= 8 || std::memcmp(member.key + 8, key.data() + 8, length - 8) == 0) return member.value;
  }
  return nullptr;
}

// The slow way in, taken while the count is negative. The first call builds the list; if that
// leaves -2, this and later lookups go to the JSON value's own find. Without a JSON value the
// count stays -1 and the key is simply absent.
[[gnu::noinline]] inline const Json::Value* Binder::findMemberUnlisted(std::string_view key) const {
  if (!m_jsonValue) return nullptr;
  if (m_memberCount == -1) listMembers();
  if (m_memberCount >= 0) return findListedMember(key);
  return m_jsonValue->find(key.data(), key.data() + key.size());
}

[[gnu::always_inline]] inline const Json::Value* Binder::findMember(std::string_view key) const {
  if (m_memberCount < 0) return findMemberUnlisted(key);
  return findListedMember(key);
}

// True only after a lookup was tried, since the count leaves -1 on the first one, and only when
// the value is neither an object nor null.
inline bool Binder::lookedUpInNonObject() const {
  return m_memberCount != -1 && m_jsonValue && !m_jsonValue->isObject() && !m_jsonValue->isNull();
}

// An absent key and a key holding null both count as nothing. Probes ask this before reading a
// required key, so that they can pass over it instead of failing.
inline bool Binder::decodesNothingAt(std::string_view key) const {
  if (!m_binderImp || !m_decoder) return false;
  // Looking into anything but an object (or nothing) fails; the binding of
  // the key meets that failure and reports it.
  if (m_jsonValue && !m_jsonValue->isObject() && !m_jsonValue->isNull()) return false;
  const Json::Value* present = findMember(key);
  return !present || present->isNull();
}

// The null value is static because callers receive a reference that must outlive the call.
inline const Json::Value& Binder::jsonOrNull() const {
  static const Json::Value null;
  return m_jsonValue ? *m_jsonValue : null;
}

// The default matters only when decoding; encoding writes the member even if it equals the
// default.
template <class T>
void Binder::bind(std::string_view key, T& member, const typename NonDeduced<T>::type* def) {
  if (!m_binderImp) return;
  if (auto* encoder = m_encoder) {
    m_writtenKeys.emplace_back(key);
    // Written into a local value first, so a write that throws leaves no half-filled entry in the
    // JSON object.
    Json::Value written;
    detail::ValueCodec<T>::write(member, written, encoder);
    if (m_jsonValue) (*m_jsonValue)[std::string(key)] = written;
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  // Marked before the lookup, so a key that is absent or fails to read still counts as known.
  visit(key);
  if (KeyRecorder::isOn()) [[unlikely]] {
    bindNoted(key, member, def);
    return;
  }
  bindUnderNode(key, [&] { readMember(key, member, def); });
}

// The order of the cases is the rule: a value that is not null is read; otherwise a default wins,
// even over an explicit null; without one, an explicit null is accepted for types that read null
// as empty; anything else is "not found".
template <class T>
[[gnu::always_inline]] inline void Binder::readMember(std::string_view key, T& member,
                                                      const typename NonDeduced<T>::type* def) {
  const Json::Value* present = findMember(key);
  if (present && !present->isNull()) {
    detail::ValueCodec<T>::read(*present, member, m_decoder);
    return;
  }
  if (def) {
    // A caller may pass the member itself as its default, meaning "keep the current value"; the
    // copy onto itself is then skipped.
    if (def != &member) member = *def;
    return;
  }
  // The member is not cleared here; it keeps what it held before.
  if (present && detail::NullReadsAsEmpty<T>::value) return;
  throw ParseErrorException("not found");
}

// The key recorder's way through bind: the key is noted, read under its
// node of the path, and what it could hold probed; a probe passes over a
// required key it does not find.
template <class T>
[[gnu::noinline]] void Binder::bindNoted(std::string_view key, T& member, const typename NonDeduced<T>::type* def) {
  KeyRecorder::note(key, detail::KeyProbe<T>::kind);
  // Lives until the end of the function, so the probe at the end still runs under this key's node.
  const KeyRecorder::Node node(key);
  bindUnderNode(key, [&] {
    if (!def && KeyRecorder::probing() && decodesNothingAt(key)) return;
    readMember(key, member, def);
  });
  detail::KeyProbe<T>::probe(m_decoder);
}

// An optional member: an empty pointer writes nothing and does not note its key, and an absent or
// null key leaves the member as it was instead of failing.
template <class T>
void Binder::bind(std::string_view key, boost::shared_ptr<T>& member) {
  if (!m_binderImp) return;
  if (auto* encoder = m_encoder) {
    if (!member) return;
    m_writtenKeys.emplace_back(key);
    Json::Value written;
    detail::ValueCodec<T>::write(*member, written, encoder);
    if (m_jsonValue) (*m_jsonValue)[std::string(key)] = written;
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  auto read = [&] {
    const Json::Value* present = findMember(key);
    if (!present || present->isNull()) return;
    // Reads into a new object and assigns it last. A failed read keeps the old pointer, and others
    // sharing the old object never see it change.
    boost::shared_ptr<T> fresh = boost::make_shared<T>();
    detail::ValueCodec<T>::read(*present, *fresh, decoder);
    member = fresh;
  };
  if (KeyRecorder::isOn()) [[unlikely]] {
    KeyRecorder::note(key, detail::KeyProbe<T>::kind);
    const KeyRecorder::Node node(key);
    bindUnderNode(key, read);
    detail::KeyProbe<T>::probe(decoder);
    return;
  }
  bindUnderNode(key, read);
}

// Binds the whole JSON value as the list, with no key: nothing is marked as visited or written,
// and encoding replaces the value outright.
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
    if (KeyRecorder::isOn()) [[unlikely]] detail::KeyProbe<std::vector<E>>::probe(decoder);
  } catch (const ParseErrorException&) {
    throw;
  } catch (const std::exception& error) {
    throw ParseErrorException(std::string(), error.what());
  }
}

namespace detail {
// Lets the raw and shared pointer overloads hand their member to encodeDynamicMember in the same
// way.
template <class T>
const T* rawPointer(const T* p) { return p; }
template <class T>
const T* rawPointer(const boost::shared_ptr<T>& p) { return p.get(); }
}  // namespace detail

// Returns true whenever the binder encodes, even if nothing was stored, so callers stop there. An
// empty pointer still has its key noted as written but gets no JSON entry, unlike an empty pointer
// in the plain shared_ptr bind.
template <class T>
bool Binder::encodeDynamicMember(std::string_view key, const T* member) {
  if (!m_encoder) return false;
  m_writtenKeys.emplace_back(key);
  if (member && m_jsonValue) (*m_jsonValue)[std::string(key)] = member->getJsonValue4Bind();
  return true;
}

// The single dynamic-type members share their decoding: the value under the
// key (or the given JSON default) creates the object, errors get the key.
template <class T>
void Binder::bindDynamicTypeImp(std::string_view key, T*& member, const Json::Value* def) {
  if (!m_binderImp || encodeDynamicMember(key, detail::rawPointer(member))) return;
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  if (KeyRecorder::isOn()) [[unlikely]] {
    KeyRecorder::note(key, KeyRecorder::Kind::dynamic);
    if (!def && KeyRecorder::probing() && decodesNothingAt(key)) return;
  }
  bindUnderNode(key, [&] {
    // Created through a local, so a failure leaves the member alone. On success the old pointer is
    // overwritten without deleting its object, which remains the caller's concern.
    T* created = nullptr;
    decoder->bindDynamicType(detail::foundOrDefault(findMember(key), def), created);
    member = created;
  });
}

template <class T>
void Binder::bindDynamicTypeImp(std::string_view key, boost::shared_ptr<T>& member, const Json::Value* def) {
  if (!m_binderImp || encodeDynamicMember(key, detail::rawPointer(member))) return;
  // Must come before the reset below: without a decoder nothing is created, and the reset would
  // empty the member.
  if (!m_decoder) return;
  T* created = nullptr;
  bindDynamicTypeImp(key, created, def);
  member.reset(created);
}

// Takes a ready object as the default. An absent or null key makes the member share it, even if it
// is empty, so no key is ever "not found" and probing needs no early return.
template <class T>
void Binder::bindDynamicTypeImp(std::string_view key, boost::shared_ptr<T>& member,
                                typename NonDeduced<boost::shared_ptr<T>>::type def) {
  if (!m_binderImp || encodeDynamicMember(key, detail::rawPointer(member))) return;
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  if (KeyRecorder::isOn()) [[unlikely]] KeyRecorder::note(key, KeyRecorder::Kind::dynamic);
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
void Binder::bindDynamicTypeImp(std::string_view key, std::vector<E>& member, const Json::Value* def) {
  if (!m_binderImp) return;
  if (m_encoder) {
    m_writtenKeys.emplace_back(key);
    // An empty vector notes its key but writes no entry. Null elements are skipped, so the list
    // can be shorter than the vector; a vector of nulls only gives an empty array.
    if (member.empty() || !m_jsonValue) return;
    Json::Value list(Json::arrayValue);
    for (auto& element : member) {
      if (element) list.append(element->getJsonValue4Bind());
    }
    (*m_jsonValue)[std::string(key)] = list;
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  if (KeyRecorder::isOn()) [[unlikely]] {
    KeyRecorder::note(key, KeyRecorder::Kind::dynamic);
    if (!def && KeyRecorder::probing() && decodesNothingAt(key)) return;
  }
  bindUnderNode(key, [&] {
    detail::decodeDynamicList(*decoder, detail::foundOrDefault(findMember(key), def), &key, member);
  });
}

// The JSON value itself is the list. Encoding appends to what it already holds rather than
// replacing it, and skips null elements; decoding passes a missing value on as JSON null.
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
  if (KeyRecorder::isOn()) [[unlikely]] {
    KeyRecorder::note(std::string_view(), KeyRecorder::Kind::dynamic);
    if (!def && KeyRecorder::probing() && (!m_jsonValue || m_jsonValue->isNull())) return;
  }
  decoder->bindDynamicTypeWithoutKey(jsonOrNull(), member, def);
}

template <class T>
void Binder::bindForeginKey(std::string_view key, T& member, const typename NonDeduced<T>::type* def) {
  if (!m_binderImp) return;
  if (m_encoder) {
    Json::Value written;
    // When the codec declines to write, the key is neither noted nor stored.
    if (!detail::ForeignKeyCodec<T>::write(member, written)) return;
    m_writtenKeys.emplace_back(key);
    if (m_jsonValue) (*m_jsonValue)[std::string(key)] = written;
    return;
  }
  JsonDecodeBinder* const decoder = m_decoder;
  if (!decoder) return;
  visit(key);
  if (KeyRecorder::isOn()) [[unlikely]] {
    KeyRecorder::note(key, KeyRecorder::Kind::value);
    if (!def && KeyRecorder::probing() && decodesNothingAt(key)) return;
  }
  // Looked up among the listed members, not through the JSON value's tree;
  // a value that is not an object fails under the key either way, and the
  // decoding of the record turns that into its own "should be a object".
  const Json::Value* found = nullptr;
  try {
    found = findMember(key);
  } catch (const std::exception& error) {
    throw ParseErrorException(std::string(key), error.what());
  }
  // A null pointer here means the key was absent; the default goes along with it, so the decoder
  // settles that case.
  decoder->bindFoundForeginKey(found, key, member, def);
}

}  // namespace objweave
