#pragma once

// Implementation detail of objweave/Binder.h, which includes it after every declaration.

#include "objweave/BindTraits.h"
#include "objweave/JsonDecodeBinder.h"
#include "objweave/ObjFactory.h"
#include "objweave/ObjWrapperT.h"

#include <json/value.h>

#include <memory>
#include <string>

namespace objweave {
namespace detail {

// Builds the wrapper of a class in either form; if decoding throws, what was
// built so far is destroyed and the binder's exception goes on unchanged.
template <class T>
std::unique_ptr<ObjWrapperT<T>> buildDecodedWrapper(const Json::Value& settings, JsonDecodeBinder* decoder) {
  if constexpr (has_type_Data4Bind<T>::value) {
    typename T::Data4Bind record;
    JsonDecodeBinder::SetBindMemberFunctionCaller::call(settings, &record, decoder);
    return std::unique_ptr<ObjWrapperT<T>>(new ObjWrapperT<T>(record));
  } else {
    std::unique_ptr<ObjWrapperT<T>> object(new ObjWrapperT<T>());
    JsonDecodeBinder::SetBindMemberFunctionCaller::call(settings, object.get(), decoder);
    return object;
  }
}

}  // namespace detail

template <class T>
Object* ObjFactoryT<T>::createObj(const std::string& name, const Json::Value& settings,
                                  JsonDecodeBinder* decoder) const {
  std::unique_ptr<JsonDecodeBinder> ownDecoder;
  if (!decoder) {
    ownDecoder.reset(new JsonDecodeBinder());
    decoder = ownDecoder.get();
  }
  std::unique_ptr<ObjWrapperT<T>> object = detail::buildDecodedWrapper<T>(settings, decoder);
  Json::Value property(Json::objectValue);
  property["baseProperty"] = m_defaultSettings;
  property["originParameter"] = settings;
  object->m_objGenName = name;
  object->m_objProperty = property;
  return object.release();
}

template <class T>
std::string ObjFactoryT<T>::getTypeIdName() const {
  return typeid(ObjWrapperT<T>).name();
}

}  // namespace objweave
