#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/Binder.h"
#include "objweave/BindTraits.h"
#include "objweave/JsonEncodeBinder.h"
#include "objweave/ObjWrapperT.h"

#include <json/value.h>

namespace objweave {

template <class T>
Json::Value ObjWrapperT<T>::getJsonValue4Bind() const {
  Json::Value settings;
  JsonEncodeBinder encoder;
  Binder binder(&encoder, &settings);
  if constexpr (has_type_Data4Bind<T>::value) {
    typename T::Data4Bind record = this->getData4Bind();
    record.setBind(&binder, false);
  } else {
    // Encoding only reads the members; setBind is not const because the same
    // function also decodes.
    const_cast<ObjWrapperT<T>*>(this)->setBind(&binder, false);
  }
  encoder.getBinder().setWrittenKeys(binder.getWrittenKeys());
  Json::Value result(Json::objectValue);
  result[m_objGenName] = settings;
  return result;
}

}  // namespace objweave
