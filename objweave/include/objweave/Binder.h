#pragma once

// The one include for code that binds: the Binder, the binders it works on,
// class registers, factories and every kind of member it can bind.

#include "objweave/BindTraits.h"
#include "objweave/Object.h"
#include "objweave/ParseErrorException.h"

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include <set>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace objweave {

class BinderImpBase;
class JsonDecodeBinder;
class JsonEncodeBinder;

// The cursor a binding function (a class's setBind) talks to: one JSON object,
// one direction, one pass. Whether it reads or writes is decided by the kind
// of binder implementation behind it, never by setBind's flag. It remembers
// every key a decoding visited, so keys nobody binds can be rejected, and
// every key an encoding wrote.
class Binder {
 public:
  Binder(BinderImpBase* binderImp, Json::Value* jsonValue);

  BinderImpBase* getBinderImp() const { return m_binderImp; }
  Json::Value* getJsonValue() const { return m_jsonValue; }
  // The keys a strict decoding visited (a lenient one keeps none).
  const std::set<std::string>& getVisitedKeys() const { return m_visitedKeys; }
  const std::vector<std::string>& getWrittenKeys() const { return m_writtenKeys; }
  void setWrittenKeys(const std::vector<std::string>& keys) { m_writtenKeys = keys; }

  // Whether a key was looked up in a JSON value that is neither an object nor
  // null: such a lookup fails, and the fault is the value, not the key.
  bool lookedUpInNonObject() const;

  // Whether this binder decodes and finds nothing under `key` (no member or
  // a null one), so that binding it can only apply a default.
  bool decodesNothingAt(std::string_view key) const;

  // One member under a key; a null default makes the key required.
  template <class T>
  void bind(std::string_view key, T& member, const typename NonDeduced<T>::type* def);

  // An optional member: an empty pointer writes nothing, an absent key leaves
  // the pointer as it is. Its errors name the key, as every bind's do.
  template <class T>
  void bind(std::string_view key, boost::shared_ptr<T>& member);

  // A sequence that is the binder's whole JSON value.
  template <class E>
  void bind(std::vector<E>& member, const typename NonDeduced<std::vector<E>>::type* def);

  // Members whose class the JSON names (a one-member object).
  template <class T>
  void bindDynamicTypeImp(std::string_view key, T*& member, const Json::Value* def);
  template <class T>
  void bindDynamicTypeImp(std::string_view key, boost::shared_ptr<T>& member, const Json::Value* def);
  template <class T>
  void bindDynamicTypeImp(std::string_view key, boost::shared_ptr<T>& member,
                          typename NonDeduced<boost::shared_ptr<T>>::type def);
  template <class E>
  void bindDynamicTypeImp(std::string_view key, std::vector<E>& member, const Json::Value* def);
  template <class T>
  void bindDynamicTypeImpWithoutKey(std::vector<boost::shared_ptr<T>>& member, const Json::Value* def);

  // A reference, by identifier, to an object loaded elsewhere (X*,
  // boost::shared_ptr<X>, or std::vector<X*>).
  template <class T>
  void bindForeginKey(std::string_view key, T& member, const typename NonDeduced<T>::type* def);

 private:
  void visit(std::string_view key);
  const Json::Value* findMember(std::string_view key) const;
  template <class T>
  void readMember(std::string_view key, T& member, const typename NonDeduced<T>::type* def);
  template <class T>
  void bindNoted(std::string_view key, T& member, const typename NonDeduced<T>::type* def);
  const Json::Value& jsonOrNull() const;
  // The encoding side of a single dynamic-type member; false when this
  // binder does not encode.
  template <class T>
  bool encodeDynamicMember(std::string_view key, const T* member);

  // A decoding asks for every key its record could hold, most of them
  // absent, so the object's members are listed once and searched here
  // instead of through the JSON value's tree each time.
  // A member's first eight bytes, zero padded, are compared as one word
  // before its name is: most names a lookup passes differ there.
  struct Member {
    const char* key;
    unsigned length;
    std::uint64_t head;
    const Json::Value* value;
  };
  // One of 64 bits, picked by a name's head and length. The listed members'
  // bits together answer most lookups of an absent key without a look at
  // the members.
  static std::uint64_t signatureOf(std::uint64_t head, std::size_t length) {
    return std::uint64_t{1} << ((head * 0x9E3779B97F4A7C15ull + length) >> 58);
  }
  static constexpr int kListedMembers = 32;
  // -1 before the first lookup; -2 when the value is not listed (not a
  // decoding, not an object, or too many members), which then looks up
  // through the JSON value as before.
  void listMembers() const;
  // The first lookup of a binder, and every lookup of one that is not
  // listed: kept out of the short search every bound key goes through.
  const Json::Value* findMemberUnlisted(std::string_view key) const;
  const Json::Value* findListedMember(std::string_view key) const;

  BinderImpBase* m_binderImp;
  Json::Value* m_jsonValue;
  // m_binderImp by kind, cast once: binding asks for every key.
  JsonEncodeBinder* m_encoder;
  JsonDecodeBinder* m_decoder;
  std::set<std::string> m_visitedKeys;
  std::vector<std::string> m_writtenKeys;
  mutable int m_memberCount = -1;
  mutable Member m_members[kListedMembers];
  mutable std::uint64_t m_memberSignatures = 0;
};

}  // namespace objweave

#include "objweave/BinderImpBase.h"
#include "objweave/JsonDecodeBinder.h"
#include "objweave/JsonEncodeBinder.h"
#include "objweave/ObjFactory.h"
#include "objweave/ObjWrapperT.h"
#include "objweave/ClassRegisterBase.h"

#include "objweave/imp/ValueCodec.h"
#include "objweave/imp/ScalarCodec.h"
#include "objweave/imp/TimeCodec.h"
#include "objweave/imp/RecordCodec.h"
#include "objweave/imp/ContainerCodec.h"
#include "objweave/imp/MapCodec.h"
#include "objweave/imp/ForeignKeyCodec.h"
#include "objweave/imp/KeyProbe.h"
#include "objweave/imp/JsonDecodeBinderImp.h"
#include "objweave/imp/JsonEncodeBinderImp.h"
#include "objweave/imp/BinderImp.h"
#include "objweave/imp/ObjFactoryImp.h"
#include "objweave/imp/ObjWrapperTImp.h"
#include "objweave/imp/ClassRegisterBaseImp.h"

#include "objweave/ClassRegister.h"
