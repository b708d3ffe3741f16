#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/BindTraits.h"
#include "objweave/JsonDecodeBinder.h"
#include "objweave/KeyRecorder.h"

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include <exception>
#include <list>
#include <map>
#include <set>
#include <typeindex>
#include <vector>

namespace objweave {
namespace detail {

// What the key recorder calls a member of type T, and how it probes the
// records a member of that type holds when the JSON gives none (see
// KeyRecorder): a record is decoded from an empty object, a list probes one
// element under "[]", a map one value under "*".
template <class T, class Enable = void>
struct KeyProbe {
  static constexpr KeyRecorder::Kind kind = KeyRecorder::Kind::value;
  static void probe(JsonDecodeBinder*) {}
};

template <class R>
struct KeyProbe<R, std::enable_if_t<has_member_function_setBind<R>::value>> {
  static constexpr KeyRecorder::Kind kind = KeyRecorder::Kind::record;
  static void probe(JsonDecodeBinder* decoder) {
    const KeyRecorder::Probe entered{std::type_index(typeid(R))};
    if (!entered.entered()) return;
    try {
      R empty;
      const Json::Value nothing(Json::objectValue);
      JsonDecodeBinder::SetBindMemberFunctionCaller::call(nothing, &empty, decoder);
    } catch (const std::exception& error) {
      KeyRecorder::notePartlyProbed(error.what());
    }
  }
};

template <class R>
struct KeyProbe<boost::shared_ptr<R>, std::enable_if_t<has_member_function_setBind<R>::value>> : KeyProbe<R> {};
template <class R>
struct KeyProbe<R*, std::enable_if_t<has_member_function_setBind<R>::value>> : KeyProbe<R> {};

template <class E>
struct ElementsProbe {
  static constexpr KeyRecorder::Kind kind = KeyRecorder::Kind::list;
  static void probe(JsonDecodeBinder* decoder) {
    const KeyRecorder::Node element("[]");
    KeyProbe<E>::probe(decoder);
  }
};

template <class E>
struct KeyProbe<std::vector<E>> : ElementsProbe<E> {};
template <class E>
struct KeyProbe<std::list<E>> : ElementsProbe<E> {};
template <class E>
struct KeyProbe<std::set<E>> : ElementsProbe<E> {};

template <class K, class V>
struct KeyProbe<std::map<K, V>> {
  static constexpr KeyRecorder::Kind kind = KeyRecorder::Kind::map;
  static void probe(JsonDecodeBinder* decoder) {
    const KeyRecorder::Node member("*");
    KeyProbe<V>::probe(decoder);
  }
};

}  // namespace detail
}  // namespace objweave
