#pragma once

#include "objweave/BindTraits.h"

#include <json/value.h>

#include <string>
#include <utility>

namespace objweave {

class JsonDecodeBinder;
class Object;

// Creates the objects of one registered class. The default settings given at
// registration are only recorded with each object ("baseProperty"); the
// values of keys a configuration leaves out come from the class's own
// constructor, so there is one source of defaults.
class ObjFactory {
 public:
  explicit ObjFactory(Json::Value defaultSettings = Json::Value()) : m_defaultSettings(std::move(defaultSettings)) {}
  virtual ~ObjFactory() = default;

  // A new object owned by the caller, decoded from the settings; a null
  // decoder means a strict pass of its own without a class register.
  virtual Object* createObj(const std::string& name, const Json::Value& settings,
                            JsonDecodeBinder* decoder) const = 0;
  virtual std::string getTypeIdName() const = 0;

 protected:
  Json::Value m_defaultSettings;
};

// The factory of class T: makes an ObjWrapperT<T>, which remembers the name
// it was created under and writes itself back in the form it was read from.
template <class T>
class ObjFactoryT : public ObjFactory {
  static_assert(has_type_Data4Bind<T>::value || has_member_function_setBind<T>::value,
                "a registered class needs setBind(objweave::Binder*, bool) or a nested Data4Bind");

 public:
  explicit ObjFactoryT(Json::Value defaultSettings = Json::Value()) : ObjFactory(std::move(defaultSettings)) {}

  Object* createObj(const std::string& name, const Json::Value& settings, JsonDecodeBinder* decoder) const override;
  std::string getTypeIdName() const override;
};

}  // namespace objweave

#include "objweave/Binder.h"
