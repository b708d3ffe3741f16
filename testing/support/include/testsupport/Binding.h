#pragma once

#include "objweave/objweave.h"

#include <json/value.h>

namespace objweave {
class ClassRegisterBase;
}

namespace testsupport {

// Decodes one object the way a factory does: setBind, then the check for
// keys nobody bound.
template <class T>
void decodeInto(const Json::Value& json, T& object, bool lenient = false,
                objweave::ClassRegisterBase* classRegister = nullptr) {
  objweave::JsonDecodeBinder decoder;
  decoder.setLenient(lenient);
  decoder.setClassRegister(classRegister);
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(json, &object, &decoder);
}

// Decodes one object as "conf.json" is read: keys nothing binds are ignored,
// a class no register holds fails under its list index.
template <class T>
void decodeAsConfiguration(const Json::Value& json, T& object, objweave::ClassRegisterBase* classRegister = nullptr) {
  objweave::JsonDecodeBinder decoder;
  decoder.setLenient(true);
  decoder.setRefusesUnknownClasses(true);
  decoder.setClassRegister(classRegister);
  objweave::JsonDecodeBinder::SetBindMemberFunctionCaller::call(json, &object, &decoder);
}

// The JSON an object writes through its own setBind.
template <class T>
Json::Value encodeOf(T& object) {
  objweave::JsonEncodeBinder encoder;
  Json::Value json;
  objweave::Binder binder(&encoder, &json);
  object.setBind(&binder, false);
  return json;
}

}  // namespace testsupport
