#pragma once

#include "objweave/BinderImpBase.h"

#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace objweave {

class Binder;

// Writes objects into JSON. Encoding never fails on a member's value: every
// bound key is written, also those equal to their defaults, so a written
// configuration states every setting in force.
class JsonEncodeBinder : public BinderImpBase {
 public:
  JsonEncodeBinder();
  ~JsonEncodeBinder() override;

  JsonEncodeBinder* asEncoder() override { return this; }

  // Holds the written-key list of the object written last.
  Binder& getBinder() { return *m_binder; }

  // Writes the value through T's string converter as a JSON string.
  struct RunTimeBinderCaller {
    template <class T>
    static void call(T& value, JsonEncodeBinder* encoder, Json::Value* destination);
  };

  // The elements of a vector as a JSON array ([] when empty).
  template <class E>
  void encode(std::vector<E>& value, Json::Value* out);
  // A map as one JSON object keyed by the keys' text (null when empty).
  template <class K, class V>
  void encode(std::map<K, V>& value, Json::Value* out);

 private:
  std::unique_ptr<Binder> m_binder;
};

}  // namespace objweave

#include "objweave/Binder.h"
