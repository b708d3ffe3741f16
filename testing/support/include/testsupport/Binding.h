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
