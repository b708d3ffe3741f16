#pragma once

#include "objweave/BindTraits.h"

#include <json/value.h>

#include <string>
#include <type_traits>
#include <utility>

namespace objweave {

template <class T>
class ObjFactoryT;

template <class T, bool = has_type_Data4Bind<T>::value>
struct Data4BindOf {
  using type = void;
};
template <class T>
struct Data4BindOf<T, true> {
  using type = typename T::Data4Bind;
};

// What a factory really creates for a registered class T: T itself plus the
// name the configuration used and the record of how the object was made. It
// writes the object back as a one-member object under that name, so anything
// created from JSON can be created again from its own output.
//
// A class of the record form keeps the Data4Bind it was built from and shows
// it through `getData4Bind() const` (public or protected), which the wrapper
// copies to write the object back.
template <class T>
class ObjWrapperT : public T {
 public:
  ObjWrapperT() : T() {}

  // Builds T from its settings record (record form only).
  template <class D, class = std::enable_if_t<std::is_same<std::decay_t<D>, typename Data4BindOf<T>::type>::value>>
  explicit ObjWrapperT(D&& data) : T(std::forward<D>(data)) {}

  Json::Value getJsonValue4Bind() const override;
  std::string getObjGenName() const override { return m_objGenName; }
  Json::Value getObjProperty() const override { return m_objProperty; }

 private:
  friend class ObjFactoryT<T>;

  std::string m_objGenName;
  Json::Value m_objProperty;
};

}  // namespace objweave

#include "objweave/Binder.h"
