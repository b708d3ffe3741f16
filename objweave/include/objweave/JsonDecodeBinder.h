#pragma once

#include "objweave/BindTraits.h"
#include "objweave/BinderImpBase.h"

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace objweave {

// Reads JSON into objects. It decides how strict a whole pass is: strict
// decoding rejects every key that no binding function visited (a typo in a
// configuration must not be silently ignored); lenient decoding ignores such
// keys and drops list elements whose class is not registered, unless the
// owner makes it refuse unknown classes. A configuration is read that way:
// a dropped strategy or module changes what a run does, while an ignored key
// only leaves a setting at its default. Every nested binder shares the
// decoding binder, so the choice holds at every depth.
class JsonDecodeBinder : public BinderImpBase {
 public:
  JsonDecodeBinder() = default;

  JsonDecodeBinder* asDecoder() override { return this; }

  bool isLenient() const { return m_lenient; }
  void setLenient(bool lenient) { m_lenient = lenient; }

  // Set: a list element naming a class no register holds fails the decoding,
  // lenient or not, with the element's index in its key path (as the
  // element's other errors have). Clear (the default): a lenient decoding
  // drops such an element and a strict one fails under the list's key.
  bool refusesUnknownClasses() const { return m_refusesUnknownClasses; }
  void setRefusesUnknownClasses(bool refuses) { m_refusesUnknownClasses = refuses; }

  // Decodes one object through its setBind, then the unvisited-key check. A
  // value that is not an object, in which setBind looks up a key, fails as
  // "should be a object" with no node of its own: the caller adds the
  // record's key or position.
  struct SetBindMemberFunctionCaller {
    template <class T>
    static void call(const Json::Value& jsonValue, T* object, JsonDecodeBinder* decoder);
  };

  // Reads a value that travels as text through T's string converter.
  struct RunTimeBinderCaller {
    template <class T>
    static void call(const Json::Value& jsonValue, T* destination, JsonDecodeBinder* decoder);
  };

  // A JSON array into a list (cleared first) or a vector (replaced only when
  // the whole array was read).
  template <class E>
  void decode(const Json::Value& jsonValue, std::list<E>* out);
  template <class E>
  void decode(const Json::Value& jsonValue, std::vector<E>* out);
  // One element of a JSON array (its index `i`), read into `element`; a
  // failure's key path starts with "[i]", as in the two above.
  template <class E>
  void decodeElement(const Json::Value& jsonValue, Json::ArrayIndex i, E& element);
  // A JSON object into a map, adding to what the map holds.
  template <class K, class V>
  void decode(const Json::Value& jsonValue, std::map<K, V>* out);

  template <class T>
  void bindDynamicType(const Json::Value& value, T*& out);
  template <class T>
  void bindDynamicTypeWithoutKey(const Json::Value& value, std::vector<boost::shared_ptr<T>>& out,
                                 const Json::Value* def);

  template <class T>
  void bindForeginKey(const Json::Value& object, std::string_view key, T& member,
                      const typename NonDeduced<T>::type* def);
  template <class X>
  void bindForeginKey(const Json::Value& object, std::string_view key, std::vector<X*>& member,
                      const typename NonDeduced<std::vector<X*>>::type* def);
  // The same with the value under `key` already looked up (null: absent).
  template <class T>
  void bindFoundForeginKey(const Json::Value* found, std::string_view key, T& member,
                           const typename NonDeduced<T>::type* def);
  template <class X>
  void bindFoundForeginKey(const Json::Value* found, std::string_view key, std::vector<X*>& member,
                           const typename NonDeduced<std::vector<X*>>::type* def);

 private:
  template <class E>
  void appendDynamicElements(const Json::Value& array, std::vector<E>& out);

  bool m_lenient = false;
  bool m_refusesUnknownClasses = false;
};

}  // namespace objweave

#include "objweave/Binder.h"
